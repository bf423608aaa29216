// Module testr: the current test run, and what the test and result windows
// show of it.
#pragma once

#include "answermark.h"
#include "documents/clsINI.h"
#include "runorder.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// What the test window shows for one question.
struct QuestionView
{
    QString question;                // text of the box "question"
    std::array<QString, 4> captions; // var1 to var4
    std::array<bool, 4> visible{};   // an empty variant text hides its button
    QString caption;                 // window caption
};

// What the result window shows.
struct ResultView
{
    // the run's values behind the captions, as stored with the result
    QString username;
    QString testTitle;
    QString testTopic;
    int32_t rightCount = 0;
    QString usedTime;
    QString questionCount;
    AnswerMarks answers;
    QString recordKey; // empty: the store makes one

    QString Namer;
    QString tema;
    QString Author;
    QString Kolvo;
    QString Prav;
    QString Time;
    QString resultat;
    QString comment;
    int16_t score = 0;
    int band = 0; // 1 to 8; 0 shows no comment and no picture
};

// What showing the next question of a run led to; the test window only shows it.
struct RunStep
{
    enum class Kind {
        Question,    // question rr is to be shown (view)
        Finished,    // the last question has been answered: the result follows
        CountBroken, // the count in the file cannot run (any more): message says why
        Unreadable,  // the file could not be read and no copy of it was read before
    };
    Kind kind = Kind::Question;
    int32_t rr = 0;
    QuestionView view;
    QString message;
    // The file could not be read: the question came from the copy read last.
    bool fromLastCopy = false;
};

// The one current test run: reads the questions from the test file, one at a
// time and afresh from disk, and counts the correct answers.
class QRandomGenerator;

class testr
{
public:
    explicit testr(const QString &testPath = QString());
    testr(const testr &) = delete;
    testr &operator=(const testr &) = delete;

    // The path of the test to run.
    QString b1;

    // Run state
    clsINI testDoc;
    QString questionCount; // "Kolvo" as written, e.g. "012"
    int32_t rightCount = 0;
    int32_t questionNo = 0;
    QString testTitle;
    QString testAuthor;
    QString testTopic;
    QString usedTime;
    AnswerMarks answers; // one mark per CheckAnswer, in order

    // The order of the run, made by Start from the options below (the file's
    // order when both are off); questionNo and answers keep the file's numbers.
    RunOrder order;
    bool shuffleQuestions = false;
    bool shuffleVariants = false;
    QRandomGenerator *random = nullptr; // nullptr: the system's generator

    // Question 1 of a new run, or why the test cannot start.
    RunStep Start();
    // Goes on with a run cut off after the given answers, in the given order:
    // the question after the last answer, or Finished when endCount (the
    // count the run ended with) is set; or why it cannot go on.
    RunStep Resume(const AnswerMarks &given, const RunOrder &runOrder, const QString &endCount);
    // Scores question rr (on screen) with the variant selected in its shown
    // slot (1 to 4, 0 for none) and says what follows: the next question, the end of the run, or
    // the end of a run whose file changed its count under it. A count that
    // now ends with question rr ends the run; one below rr stops it.
    RunStep Next(int32_t rr, int selected);

    // Loads the file again and returns the question shown at position rr. A file that
    // cannot be read leaves the copy read last, and the question comes from it.
    QuestionView ShowQuestion(int32_t rr);
    // Caption of the window right after its load: "№1" without a blank.
    QString FirstCaption() const;
    // One point when selected (the file's variant 1 to 4; 0 for none) is the
    // correct variant of question questionNo. An absent or unusable correct value earns nothing.
    void CheckAnswer(int selected);

    // The number of questions, when questionCount is a number whose value is
    // whole and from 1 to 90000 ("012", "3.0" and "1e1" are); a run with any
    // other count cannot end and is refused, as is one whose count runs past
    // the questions the file holds.
    std::optional<int32_t> questionTotal() const { return countValue(questionCount); }
    // Whether question rr is the last one (or beyond it).
    bool IsLast(int32_t rr) const;

    // The count the run ended with, once it has ended.
    QString endCount() const { return m_endCount; }

    // Loads the file again (or keeps the copy read last) and builds the
    // result of the run, scored on the count the run ended with.
    ResultView BuildResult(const QString &username, const QString &hl);

    // Empty when the name typed into the sign-in will do; otherwise the message.
    [[nodiscard]] static QString SignInProblem(const QString &name);

    // Empty when the test file at path can be run; otherwise why not, in Russian.
    [[nodiscard]] static QString CheckTestFile(const QString &path);
    // Says how the count in the file went wrong during a run, when question
    // shown was to come next.
    QString BrokenCountMessage(int32_t shown) const;

    // testfile::countValue, the rule the editor checks too.
    static std::optional<int32_t> countValue(const QString &kolvo);
    // 1 to 4, or 0 when the text is absent or not one of these numbers.
    static int correctVariant(const QString &value);

private:
    // Reads the file at b1 into testDoc; "" or the system's reason, with
    // testDoc as it was, when the file cannot be read.
    [[nodiscard]] QString reload();
    // Question rr from testDoc as it stands.
    QuestionView present(int32_t rr);
    // Why a count cannot start a run (the refusal before a run).
    static QString refusal(const QString &path, const QString &count);
    // The first question from 1 to total that testDoc does not hold (no text
    // and no variant), 0 when it holds them all.
    int32_t firstMissingQuestion(int32_t total) const;

    bool m_lastFromCopy = false; // the last ShowQuestion could not read the file
    int32_t m_endTotal = 0;      // the count the run ended with
    QString m_endCount;          // and its text
};
