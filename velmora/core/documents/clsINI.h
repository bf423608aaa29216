// clsINI: the INI document that test files are read into and written from.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QIODevice;

// One INI-style text file in memory: ordered sections of ordered key/value
// pairs, bound to a file path. Names match by their Unicode upper case, the
// first match wins, and duplicates read from a file are kept.
//
// The whole design:
// - Bytes: the file as read (Windows-1251), then every text set later,
//   appended and never moved within. Names and values are spans of it; the
//   rare text the code page cannot hold is kept whole in a list, and its
//   span says so.
// - Load: the file is read in pieces, and the lines of each piece are taken
//   apart (memchr) while they are still in the cache; a line becomes a span
//   or two and its key is hashed there, nothing is copied.
// - Index: one hash table per section over its keys and one over the
//   sections, keyed by the upper-cased name and pointing at the position of
//   the first item of that name, so duplicates stay unseen, as the rules
//   say. A cell is 8 bytes: position and a few bits of the hash, and where
//   the name's bytes are, so that a lookup fetches the name and the item at
//   once rather than one after the other. The sections' table is made once
//   a file is read; a section's key table when a lookup or an edit first
//   comes to it, from the hashes kept with the entries, so that a load makes
//   none it may never use. Grown by doubling as items are added. A removed
//   key's cell goes and the later positions move down; where the table left
//   a duplicate out, it is remade instead, as that duplicate may come to
//   light.
// - Lookup: upper-case and hash the name asked for, probe, compare.
// - Edit: texts go to the end of the bytes, entries to the end of their
//   section; one probe finds a duplicate or the cell for the new key. A
//   writer that knows its keys are new appends them without the probe. A
//   new key and its value are stored as their whole line, "key=value" CR LF.
// - Write: a key and value whose bytes are already their line as written
//   (as read from a file, or added together) are copied as that line, and
//   lines that follow one another in the bytes as one run; the rest piece by
//   piece. Through a buffer of 128 KB, which stays in the cache; UpdateFile
//   saves atomically (QSaveFile).
class clsINI
{
public:
    clsINI() = default;

    // The text of exactly one NUL character: what lookups return for a
    // section, key or position that does not exist.
    static const QString &Missing();
    static bool isMissing(const QString &text) { return text.size() == 1 && text.at(0).isNull(); }

    // Binds the document to a path, empties it and loads the file there if
    // it is a regular file. Anything else (no file, a folder, a FIFO, a
    // device) leaves it empty without waiting; open and read failures are
    // silent. The path stays stored.
    void setFileName(const QString &path);
    QString FileName() const { return m_path; }
    // Binds an empty document to a path without reading the file there: for
    // a document that is to replace that file whole.
    void bindEmpty(const QString &path);

    // Loads from an open device, or from bytes, instead of the path (the
    // path is left as is).
    void load(QIODevice *device);
    void loadBytes(const QByteArray &bytes);

    QString Value(const QString &section, const QString &valueName) const;
    void setValue(const QString &section, const QString &valueName, const QString &value);

    bool AddSection(const QString &section);
    bool AddValue(const QString &section, const QString &valueName, const QString &value);
    // Adds a key that the caller knows the section does not hold yet (a
    // writer filling a section it has just made), without looking for it;
    // the section's key table is made again at its next lookup. Were the key
    // there after all, the first one would still win.
    void appendValue(const QString &section, QStringView valueName, QStringView value);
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

    // Empties the document without touching the path.
    void clear();

private:
    // A text: len bytes of m_bytes at off, or, with len kPooled, m_pool[off].
    struct Span
    {
        static constexpr uint32_t kPooled = UINT32_MAX;
        uint32_t off = 0;
        uint32_t len = 0;
    };
    struct Entry
    {
        Span key;
        Span value;
        uint32_t hash; // of the key, kept so that the table grows without reading names
    };
    struct Named
    {
        Span name;
        uint32_t hash;
    };
    // Open addressing, linear probing. A cell's code is 0 when empty,
    // otherwise the hash's bits above the table's size, then position + 1 in
    // the low bits; beside it the offset of the item's name, so that a lookup
    // reads the name and the item at once instead of one after the other.
    struct Cell
    {
        uint32_t code = 0;
        uint32_t name = 0; // Span::off of the item's name
    };
    struct Index
    {
        std::vector<Cell> cells;
        uint32_t bits = 0;    // cells.size() is 1 << bits
        bool skipped = false; // a duplicate name was left out
    };
    struct Section
    {
        Span name;
        uint32_t hash;
        std::vector<Entry> entries;
        mutable Index keys; // empty until first needed
    };
    struct Name; // a name asked for, upper-cased and hashed

    qsizetype parseLines(qsizetype from, qsizetype to, bool final);
    void indexAll();
    Span store(QStringView text);
    Entry storeLine(QStringView key, QStringView value, uint32_t hash);
    bool isLine(const Entry &entry) const;
    QString text(Span span) const;
    uint32_t hashOf(Span span) const;
    bool matches(uint32_t off, uint32_t len, const Name &name) const;
    bool sameName(Span a, Span b) const;
    int32_t findSection(const Name &name) const;
    int32_t findKey(const Section &section, const Name &name) const;
    const Index &keysOf(const Section &section) const;
    Section &sectionFor(const QString &name);
    uint32_t keySlot(Section &section, const Name &key);
    template <typename NameAt>
    void reindex(Index &index, size_t count, size_t room, NameAt nameAt) const;
    template <typename NameAt> void unindex(Index &index, int32_t pos, NameAt nameAt);

    QByteArray m_bytes;
    QStringList m_pool;
    std::vector<Section> m_sections;
    Index m_sectionIndex;
    QString m_path;
    QString m_error;
};
