// RunOrder: the order in which a run shows the questions and their variants.
#pragma once

#include <QList>

#include <array>
#include <cstdint>

class QRandomGenerator;

// The order of one run: at position k (1 to count) the file's question
// questions[k - 1] is shown, and in its shown slot j (1 to 4) the file's
// variant variants[k - 1][j - 1]. Empty lists keep the file's own order; a
// position past the lists (a count grown during the run) shows its own
// question with its variants in place.
struct RunOrder
{
    QList<int32_t> questions;
    QList<std::array<uint8_t, 4>> variants;

    // A fresh order for count questions; each list stays empty when its option is off.
    static RunOrder make(int32_t count, bool shuffleQuestions, bool shuffleVariants,
                         QRandomGenerator &random);

    int32_t fileQuestion(int32_t position) const;
    // The file's variant (1 to 4) shown in slot (1 to 4) at position; 0 stays 0.
    int fileVariant(int32_t position, int slot) const;
    bool isFileOrder() const { return questions.isEmpty() && variants.isEmpty(); }

    // A permutation of 1..n for questions, of 1..4 for each variant entry.
    bool isValid() const;
    friend bool operator==(const RunOrder &, const RunOrder &) = default;
};
