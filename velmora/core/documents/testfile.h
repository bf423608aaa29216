// The ".vlm" test file: section and key names, number reading and the writer.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class clsINI;

// What one ".vlm" test file carries, its key rules and its writer.
namespace testfile {

inline constexpr int32_t kMaxQuestions = 90000;

inline const QString kMain = QStringLiteral("Main");
inline const QString kQuestions = QStringLiteral("Questions");
inline const QString kVariants = QStringLiteral("Variants");
inline const QString kPravVariants = QStringLiteral("PravVariants");
inline const QString kAuthor = QStringLiteral("Author");
inline const QString kTema = QStringLiteral("Tema");
inline const QString kKolvo = QStringLiteral("Kolvo");
inline const QString kTitle = QStringLiteral("Title");

// "Question" n
QString questionKey(int32_t n);
// "Variant" v "(" n ")", v = 1..4
QString variantKey(int v, int32_t n);
// "Variant(" n ")"
QString correctKey(int32_t n);

struct Question
{
    QString text;
    std::array<QString, 4> variants; // variant 1 to 4; any may be empty
    int correct = 1;                 // 1 to 4
};

struct Content
{
    QString title;
    QString topic;
    QString author;
    QString countText; // as typed; leading zeros stay
    std::vector<Question> questions;
};

// Adds the four test sections with all keys to doc, which must not hold them
// yet. Does not write the file.
void addContent(clsINI &doc, const Content &content);

// addContent, then UpdateFile. "" when written, else the system's reason
// (doc.errorString()); the old file then stays whole.
[[nodiscard]] QString writeContent(clsINI &doc, const Content &content);

// The platform's text-to-number reading of a count or a variant number:
// leading blanks skipped, then an optional sign and decimal digits; the
// digits read so far make the number ("02" is 2, "2x" is 2, "x" is 0).
// *whole is set to true only when the text is nothing but such a number.
int64_t leadingNumber(const QString &text, bool *whole = nullptr);

// The one rule for the count of questions, for the editor and the runner
// alike: its numeric value as the platform's number reading gives it ("012"
// is 12, "3.0" is 3, "1e1" is 10), whole and from 1 to kMaxQuestions. A
// missing key, text that is no number, a fraction or a value out of range
// gives nothing.
std::optional<int32_t> countValue(const QString &kolvo);
// Whether text reads as a finite number above kMaxQuestions: too many
// questions rather than a malformed count.
bool countTooLarge(const QString &kolvo);

} // namespace testfile
