// Questions read from another system's file, and how they fit a test.
#pragma once

#include "documents/testfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// What the importers share: a question as the file holds it, the fitting of
// it to a test, the list of what was taken and refused, and the limits that
// keep a hostile file within bounded memory and time.
namespace exchange {

// A file read whole is at most this large; so is all a zip unpacks to.
inline constexpr qint64 kMaxFileBytes = qint64(256) << 20;
inline constexpr qint64 kMaxUnpackedBytes = qint64(256) << 20;
// Elements nested deeper than this end the reading of an XML file.
inline constexpr int kMaxXmlDepth = 64;
// Questions read from one file, taken and refused together: a test holds no more.
inline constexpr int32_t kMaxRead = testfile::kMaxQuestions;

// A question as the file holds it, before it is fitted to a test.
struct Source
{
    QString where; // "строка 5", "вопрос 3", "элемент items/q1.xml"
    QString text;
    QStringList variants;
    QList<int> right;     // 0-based positions of the right variants
    bool partial = false; // a variant gives part of the score
    QString otherType;    // the kind of question when it is not one of choice
    QString problem;      // a reason found while reading (a picture, say)
};

// One line of the preview: a question read, taken when reason is empty.
struct Entry
{
    QString where;
    QString text;
    QString reason;
};

struct Imported
{
    std::vector<testfile::Question> questions; // taken, in the file's order
    std::vector<Entry> entries;                // every question read, in the file's order
    QString title;                             // what the file suggests, may be empty
    QString topic;
    QStringList notes; // what was read and is no question, such as a header row

    qsizetype refused() const { return qsizetype(entries.size() - questions.size()); }
};

// "" when source fits a test as the wizard would write it, else why not.
// On success *question holds it: the question's lines joined as the
// wizard joins them, texts trimmed, the variants in their order.
[[nodiscard]] QString Fit(const Source &source, testfile::Question *question);

// Fits source and lists it in *into. "" or, past kMaxRead questions, the
// message that ends the reading.
[[nodiscard]] QString Add(Imported *into, const Source &source);

// The message for a file with too many questions.
QString TooManyMessage();
// "строка %1, столбец %2: %3" for a reader's error.
QString AtLine(qint64 line, qint64 column, const QString &what);

// Whitespace runs (also line breaks and no-break spaces) become one blank,
// ends trimmed: texts from markup and from cells.
QString Simplified(const QString &text);
// Whitespace runs that hold a line break become one blank, others stay as
// they are, ends trimmed: texts of XML elements indented across lines.
QString Collapsed(const QString &text);

} // namespace exchange
