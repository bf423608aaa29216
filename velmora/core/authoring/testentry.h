// The entry checks and messages the new-test wizard and the test editor share.
#pragma once

#include "documents/testfile.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Rules shared by the new-test wizard and the test editor: the subject list,
// the header checks and the checks of the texts a test file can carry.
namespace testentry {

inline const QString kMsgMissing = QStringLiteral("Вы должны обязательно ввести все данные");
inline const QString kMsgTooMany = QStringLiteral("Количество вопросов не должно превышать 90000");
inline const QString kMsgNotWhole =
    QStringLiteral("Количество вопросов должно быть целым числом от 1 до 90000");

// Field names used in the messages about characters a test file cannot hold.
inline const QString kFieldTitle = QStringLiteral("Название теста");
inline const QString kFieldTopic = QStringLiteral("Тематика теста");
inline const QString kFieldAuthor = QStringLiteral("Автор теста");
inline const QString kFieldQuestion = QStringLiteral("Вопрос");
QString VariantField(int v); // "Вариант ответа v", v = 1..4

// The twelve subjects of the topic box, in the order they are added.
const QStringList &Subjects();

struct Header
{
    QString title;
    QString topic;
    QString countText; // as typed
    QString author;
};

// "" when the header can be taken; otherwise the message to show. The count
// must be one a test run accepts (testfile::countValue); text made only of
// spaces counts as filled in.
[[nodiscard]] QString CheckHeader(const Header &header);

// The number of questions of a header that passed CheckHeader.
int32_t Count(const QString &countText);
// The test a header begins: its four fields and Count() empty questions
// (none for a count that is not valid), for the wizard or the editor to fill.
testfile::Content ContentOf(const Header &header);

// "" when text can be written to a test file as it stands; otherwise a
// message naming the field and the character: ";" would start a comment when
// the file is read, a line break would split the value, and characters
// outside Windows-1251 cannot be stored. Closing blanks and text of blanks
// alone are taken as they are.
[[nodiscard]] QString CheckText(const QString &field, const QString &text);

// The question box is multi-line, the file holds one line per value: the
// lines are joined with one blank, empty lines dropped.
QString JoinLines(const QString &text);

// Joins the question's lines and checks every text and, unless the question
// is blank altogether, that the variant marked correct is one a test run
// shows; "" or the message.
[[nodiscard]] QString PrepareQuestion(testfile::Question &question);

// Whether a variant's text is empty once read back from a file (blanks
// alone): a test run hides such a variant.
bool ShowsEmpty(const QString &variant);

// Whether a stored variant number reads as a number at all (blanks, an
// optional sign, then at least one digit), as the platform's conversion sees it.
bool ReadsAsNumber(const QString &text);

// Whether a stored variant number names one of the four variants as a test
// run scores it: the whole text, blanks aside, is the number 1, 2, 3 or 4
// ("04" and "4.0" too; "7", "0", "-1", "4.5" and "2x" are not).
bool NamesAVariant(const QString &text);

} // namespace testentry
