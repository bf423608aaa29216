#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// One INI-style text file in memory: ordered sections of ordered key/value
// pairs, bound to a file path. Names are compared by their Unicode upper case
// and the first match wins; duplicates read from a file are kept.
//
// Text read from the file stays as Windows-1251 bytes in one buffer and is
// decoded when asked for, so a 90000-question test loads in milliseconds.
// Every section keeps an index of its key names (made as a file is read, or
// on first use for a section made in memory), so lookups and the duplicate
// checks of AddValue/AddSection cost O(1).
class clsINI
{
public:
    clsINI();
    ~clsINI();
    clsINI(const clsINI &) = delete;
    clsINI &operator=(const clsINI &) = delete;

    // The text of exactly one NUL character: what lookups return for a
    // section, key or position that does not exist.
    static const QString &Missing();
    static bool isMissing(const QString &text) { return text.size() == 1 && text.at(0).isNull(); }

    // Binds the document to a path, empties it and loads the file there if
    // one exists. Open or read failures are silent; the path stays stored.
    void setFileName(const QString &path);
    QString FileName() const { return m_path; }
    // Binds an empty document to a path without reading the file there: for
    // a document that is to replace that file whole.
    void bindEmpty(const QString &path);

    // Loads from an open device instead of a path (the path is left as is).
    void load(QIODevice *device);
    void loadBytes(const QByteArray &bytes);

    QString Value(const QString &section, const QString &valueName) const;
    void setValue(const QString &section, const QString &valueName, const QString &value);

    // Appends a key and its value at the end of the section (made if
    // missing) as one more line of the file would: no earlier key of that
    // name is looked for, so a duplicate stays, as one read from a file
    // does. For writers whose keys are new by construction; a big section
    // filled this way is indexed on its first lookup.
    void AppendLine(const QString &section, const QString &valueName, const QString &value);

    bool AddSection(const QString &section);
    bool AddValue(const QString &section, const QString &valueName, const QString &value);
    bool RemoveSection(const QString &section);
    bool RemoveValue(const QString &section, const QString &valueName);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &valueName) const;
    int32_t SectionsCount() const;
    int32_t ValuesCount(const QString &section) const;
    QString SectionName(int32_t index) const;
    QString ValueName(const QString &section, int32_t index) const;

    // Writes the whole document to the path, atomically: either the new file
    // is complete or the old one is left untouched. False with an empty
    // errorString() when no path is bound; false with the reason when the
    // file could not be written.
    [[nodiscard]] bool UpdateFile();
    QString errorString() const { return m_error; }

    // The file form of the document: Windows-1251, CR LF, as UpdateFile writes it.
    QByteArray toBytes() const;
    // Writes toBytes() to a device; false if the device refused any byte.
    [[nodiscard]] bool write(QIODevice *device) const;

    // Makes room for about this many more bytes of text, ahead of many additions.
    void reserve(qsizetype bytes);
    // Makes room for this many more keys in a section, if it exists.
    void reserveValues(const QString &section, qsizetype count);

    // Empties the document without touching the path.
    void clear();

private:
    template <typename Sink> bool produce(qsizetype chunk, Sink &&sink) const;

    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_path;
    QString m_error;
};
