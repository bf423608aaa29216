// ResultRecord and ResultsStore: a finished run and where it is stored.
#pragma once

#include "taking/answermark.h"

#include <QString>

#include <cstdint>

// One finished run, as the result window showed it; the seven fields of the
// results table in their order.
struct ResultRecord
{
    QString pupilName;      // "Фамилия и имя"
    QString testTitle;      // "Название теста"
    QString testTopic;      // "Тематика теста"
    int32_t rightCount = 0; // "Количество правельных ответов"
    QString usedTime;       // "Время", minutes:seconds:ticks
    QString questionCount;  // "Число вопросов", as written in the test file
    QString result;         // "Результат", the result window's caption
    // Made once on the pupil's computer (a UUID); it follows the record into
    // every store, so a record sent twice is stored once. Empty until a store
    // receives it.
    QString key;

    AnswerMarks answers; // per question, kept beside the record where the store can
};

// Where finished runs go. The result window calls append() when it closes.
class ResultsStore
{
public:
    virtual ~ResultsStore() = default;
    // Stores one record whole or not at all. Returns an empty text on
    // success, otherwise a message for the user in Russian (which says when
    // the record is kept on this computer to be stored later).
    [[nodiscard]] virtual QString append(const ResultRecord &record) = 0;
    // Whether the last record appended waits on this computer, kept safe,
    // rather than lost: its message is information then, not an error.
    virtual bool keptPending() const { return false; }
};
