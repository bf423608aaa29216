// Grading: the score of a run, its band and the band's comment.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The score of a run and the eight bands of the result window.
namespace grading {

// Trunc((100 / questions) * right), in double precision and in this order,
// so 97 of 97 gives 99. Empty when questions is below 1 or the value does
// not fit a 16-bit whole number.
std::optional<int16_t> Score(int64_t questions, int64_t right);

// Band 1 to 8 for a score from 0 to 100; 0 for any other score.
int Band(int16_t score);

// The comment of band 1 to 8; empty for 0.
QString Comment(int band);

// "Работа выполнена на " + score + "%"
QString ResultCaption(int16_t score);

} // namespace grading
