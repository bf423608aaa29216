/*
 * Finds long unbroken runs in a text and shortens texts, counting in UTF-16 units.
 */
#include "textview.h"

namespace textview {

bool hasLongRun(const QString &text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongRun) {
            return true;
        }
    }
    return false;
}

QString bounded(const QString &text, qsizetype limit)
{
    if (text.size() <= limit) {
        return text;
    }
    qsizetype cut = limit;
    // Cutting between the halves of a pair would leave a broken character, so the result may be
    // one unit shorter.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut) + u'…';
}

} // namespace textview
