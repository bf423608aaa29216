#pragma once

#include <QList>

#include <cstdint>

// How one question of a finished run was answered: kept with the record for
// the item analysis of the summary window.
struct AnswerMark
{
    int32_t question = 0; // 1 to the number of questions
    int variant = 0;      // 1 to 4; 0 when none was selected
    bool right = false;
};

using AnswerMarks = QList<AnswerMark>;
