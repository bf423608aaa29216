#pragma once

#include "answermark.h"
#include "clsINI.h"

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

// The one current test run: reads the questions from the test file, one at a
// time and afresh from disk, and counts the correct answers.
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

    // Loads the file again and returns question rr for display.
    QuestionView ShowQuestion(int32_t rr);
    // Caption of the window right after its load: "№1" without a blank.
    QString FirstCaption() const;
    // One point when selected (1 to 4; 0 for none) is the correct variant of
    // question questionNo. An absent or unusable correct value earns nothing.
    void CheckAnswer(int selected);

    // The number of questions, when questionCount is a whole number from 1
    // to 90000; a run with any other count cannot end and is refused.
    std::optional<int32_t> questionTotal() const { return countValue(questionCount); }
    // Whether question rr is the last one (or beyond it).
    bool IsLast(int32_t rr) const;

    // Loads the file again and builds the result of the run.
    ResultView BuildResult(const QString &username, const QString &hl);

    // Empty when the name typed into the sign-in will do; otherwise the message.
    static QString SignInProblem(const QString &name);

    // Empty when the test file at path can be run; otherwise why not, in Russian.
    static QString CheckTestFile(const QString &path);
    // Said when the count in the file went bad during a run.
    QString BrokenCountMessage() const;

    static std::optional<int32_t> countValue(const QString &kolvo);
    // 1 to 4, or 0 when the text is absent or not one of these numbers.
    static int correctVariant(const QString &value);

private:
    int32_t m_lastGoodTotal = 0; // the count of the last question shown with a good one
};
