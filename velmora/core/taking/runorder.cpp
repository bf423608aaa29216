/*
 * Draws the order of a run once and then translates positions on screen into the file's numbers.
 * The lookups hand back the number they were given when a list is empty or too short, so their
 * callers need no branch for an unshuffled run. They do not check the stored values; isValid()
 * does that separately.
 */
#include "runorder.h"

#include <QRandomGenerator>

#include <numeric>

RunOrder RunOrder::make(int32_t count, bool shuffleQuestions, bool shuffleVariants,
                        QRandomGenerator &random)
{
    RunOrder order;
    if (count < 1) {
        return order;
    }
    if (shuffleQuestions) {
        order.questions.resize(count);
        std::iota(order.questions.begin(), order.questions.end(), 1);
        // Fisher-Yates: every order equally likely
        for (int32_t i = count - 1; i > 0; --i) {
            // bounded(i + 1) can return i itself, so an entry may stay in place; without that,
            // some orders could never come up.
            std::swap(order.questions[i], order.questions[qsizetype(random.bounded(i + 1))]);
        }
    }
    if (shuffleVariants) {
        order.variants.resize(count);
        for (std::array<uint8_t, 4> &places : order.variants) {
            places = {1, 2, 3, 4};
            for (int i = 3; i > 0; --i) {
                std::swap(places[size_t(i)], places[size_t(random.bounded(i + 1))]);
            }
        }
    }
    return order;
}

int32_t RunOrder::fileQuestion(int32_t position) const
{
    if (position >= 1 && position <= questions.size()) {
        return questions[position - 1];
    }
    return position;
}

int RunOrder::fileVariant(int32_t position, int slot) const
{
    if (slot < 1 || slot > 4 || position < 1 || position > variants.size()) {
        // Slot 0 (nothing chosen) leaves here unchanged. Otherwise, with the entry {3, 1, 4, 2},
        // slot 2 gives variant 1.
        return slot;
    }
    return variants[position - 1][size_t(slot - 1)];
}

bool RunOrder::isValid() const
{
    QList<bool> seen(questions.size() + 1, false);
    for (const int32_t q : questions) {
        if (q < 1 || q > questions.size() || seen[q]) {
            return false;
        }
        seen[q] = true;
    }
    for (const std::array<uint8_t, 4> &places : variants) {
        int mask = 0;
        for (const uint8_t v : places) {
            if (v >= 1 && v <= 4) {
                mask |= 1 << v;
            }
        }
        // Four values fill bits 1 to 4 only if none repeats or is out of range: {1, 2, 2, 4} gives
        // 0b10110.
        if (mask != 0b11110) {
            return false;
        }
    }
    return true;
}
