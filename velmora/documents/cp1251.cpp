/*
 * Converts between Windows-1251 bytes and UTF-16 with tables built once from Qt's decoder. A
 * character that has no byte becomes '?' in encodeInto() and the functions built on it, while
 * encodeExact() and canEncode() answer false. In fromUnicode a 0 means that there is no byte, so
 * U+0000 is tested apart wherever that table is read.
 */
#include "cp1251.h"

#include <QStringDecoder>

namespace cp1251 {

static Tables buildTables()
{
    Tables t;
    QStringDecoder decoder("windows-1251");
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString text = decoder.decode(QByteArrayView(&byte, 1));
        const char16_t unit = text.size() == 1 ? text.at(0).unicode() : u'?';
        t.toUnicode[size_t(b)] = unit;
        const QString upper = QString(QChar(unit)).toUpper();
        // every Windows-1251 character has a one-unit upper case
        t.toUpperUnicode[size_t(b)] = upper.size() == 1 ? upper.at(0).unicode() : unit;
    }
    // Counting down lets the lowest byte win when several give the same unit, so '?' goes back to
    // 0x3F even if another byte fell back to it. Byte 0 is left out because 0 stands for no byte.
    for (int b = 255; b >= 1; --b) {
        t.fromUnicode[t.toUnicode[size_t(b)]] = uint8_t(b);
    }
    return t;
}

const Tables &tables()
{
    static const Tables t = buildTables();
    return t;
}

QString decode(QByteArrayView bytes)
{
    const auto &map = tables().toUnicode;
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    // ASCII and the Cyrillic block А..я map arithmetically, in a loop the
    // compiler vectorises; the few bytes 0x80..0xBF are put right afterwards
    const qsizetype n = bytes.size();
    unsigned char odd = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = src[i];
        // 0xC0 + 0x350 is 0x410, the letter А, and 0xFF gives 0x44F, я.
        dst[i] = char16_t(b + (b >= 0xC0 ? 0x350 : 0));
        odd |= (b & 0xC0) == 0x80 ? 1 : 0;
    }
    if (odd) {
        for (qsizetype i = 0; i < n; ++i) {
            if ((src[i] & 0xC0) == 0x80) {
                dst[i] = map[src[i]];
            }
        }
    }
    return out;
}

// dst needs room for text.size() bytes. The count returned is smaller when a surrogate pair
// shrinks to one '?': 'A', a pair and 'B' are four units but three bytes.
qsizetype encodeInto(char *dst, const QString &text)
{
    const auto &map = tables().fromUnicode;
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        const uint8_t b = map[u];
        if (b != 0 || u == 0) {
            dst[w++] = char(b);
            continue;
        }
        dst[w++] = '?';
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            ++i;
        }
    }
    return w;
}

// dst needs room for text.size() bytes and is written to even when the answer is false, so the
// caller has to discard it then.
bool encodeExact(char *dst, const QString &text)
{
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    // ASCII and А..я convert arithmetically in a loop the compiler vectorises;
    // anything else sends the text through the table
    bool other = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        const bool ascii = u < 0x80;
        // The subtraction wraps below 0x0410: Ё (0x0401) gives 0xFFF1, fails the test and sends
        // the text through the table.
        const bool cyrillic = char16_t(u - 0x0410) < 0x40;
        dst[i] = char(ascii ? u : u - 0x350);
        other |= !(ascii || cyrillic);
    }
    if (!other) {
        return true;
    }
    const auto &map = tables().fromUnicode;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        const uint8_t b = map[u];
        if (b == 0 && u != 0) {
            return false;
        }
        dst[i] = char(b);
    }
    return true;
}

void appendEncoded(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    out.resize(start + encodeInto(out.data() + start, text));
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    appendEncoded(out, text);
    return out;
}

bool canEncode(const QString &text)
{
    const auto &map = tables().fromUnicode;
    for (const QChar c : text) {
        if (map[c.unicode()] == 0 && c.unicode() != 0) {
            return false;
        }
    }
    return true;
}

} // namespace cp1251
