/*
 * Gives each code point a number whose order is the alphabetical order, then compares the lists of
 * numbers. The texts themselves are looked at only when the lists tie.
 */
#include "textorder.h"

#include <algorithm>

namespace textorder {

QList<uint> weights(QStringView text)
{
    // The order of these names is the sort order of the groups.
    enum Group : uint { Space = 1, Sign, Digit, Cyrillic, Latin, Other };
    QList<uint> weights;
    weights.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        c = QChar::toCaseFolded(c);
        // By its code U+0451 "ё" would land after "я" (U+044F).
        if (c == U'ё') {
            c = U'е';
        }
        Group group = Other;
        if (QChar::isSpace(c)) {
            group = Space;
        } else if (QChar::isDigit(c)) {
            group = Digit;
        } else if (!QChar::isLetter(c)) {
            group = Sign;
        } else if (QChar::script(c) == QChar::Script_Cyrillic) {
            group = Cyrillic;
        } else if (QChar::script(c) == QChar::Script_Latin) {
            group = Latin;
            // "é" decomposes to "e" and an accent, and "e" is kept; "ł" has no decomposition, so
            // it keeps its code and follows "z".
            if (c > 0x7f) {
                const QString base = QChar::decomposition(c);
                if (!base.isEmpty() && base.at(0).isLetter()) {
                    c = QChar::toCaseFolded(base.at(0).unicode());
                }
            }
        }
        // A code point fits in 21 bits, so the group above bit 24 decides first: "я" (4, 0x44F)
        // stays below "a" (5, 0x61).
        weights.append(group << 24 | uint(c));
    }
    return weights;
}

int compare(const QList<uint> &weightsA, const QString &a, const QList<uint> &weightsB,
            const QString &b)
{
    // the letters first; an accent or "ё" only between texts alike in them;
    // then code order, so that texts equal but for case keep one order
    const auto byWeight = std::lexicographical_compare_three_way(weightsA.begin(), weightsA.end(),
                                                                 weightsB.begin(), weightsB.end());
    if (byWeight != 0) {
        return byWeight < 0 ? -1 : 1;
    }
    // "елка" and "ёлка" have equal weights and are told apart here.
    if (const int folded = a.toCaseFolded().compare(b.toCaseFolded()); folded != 0) {
        return folded;
    }
    return a.compare(b);
}

bool before(const QString &a, const QString &b)
{
    return compare(weights(a), a, weights(b), b) < 0;
}

} // namespace textorder
