// Item analysis: how each question of a test went across the runs shown.
#pragma once

#include "taking/answermark.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// How each question of one test went across the runs shown: how many got it
// right, which variants were chosen, and whether it tells pupils who know the
// topic from those who do not.
namespace itemanalysis {

// Below this discrimination index a question is worth a look.
inline constexpr double kWeakIndex = 0.2;
// Below this share of right answers the class does not know the question.
inline constexpr double kLowFacility = 0.5;

struct Item
{
    int32_t question = 0;
    int answered = 0;            // runs that answered it
    int right = 0;               // of these, right
    std::array<int, 5> chosen{}; // by variant 1 to 4; [0]: none selected
    int correct = 0;             // the variant that scored, 0 when no run chose it
    int likeliestWrong = 0;      // the wrong variant chosen most, 0 when none
    std::optional<double> facility;
    // The correlation of the question's score with the score on the rest of
    // the test; empty when either does not vary.
    std::optional<double> discrimination;
    bool worthALook = false; // index near zero or negative
};

// One entry per run, its answers; the items in question order.
QList<Item> Analyse(const QList<AnswerMarks> &runs);

// What the summary points out about a question.
struct Concerns
{
    bool weakIndex = false;        // tells those who know the topic poorly from the others
    bool classDoesNotKnow = false; // fewer than half of the runs got it right
    int strongerWrong = 0;         // a wrong variant chosen by more runs than got it right, else 0
};
Concerns ConcernsOf(const Item &item);
// The concerns as the summary lists them, "; " between; "" when none.
QString Describe(const Concerns &concerns);

struct QuestionText
{
    QString text;
    std::array<QString, 4> variants;
};

// The texts of the given questions from the test file at path; questions the
// file does not hold are absent.
QHash<int32_t, QuestionText> ReadTexts(const QString &path, const QList<int32_t> &questions);

} // namespace itemanalysis
