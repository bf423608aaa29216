/*
 * Converts between bytes and UTF-16 through lookup arrays that makeTables fills once and the other
 * functions only read. Zero in fromUnicode means both "no byte" and the byte of U+0000, so the
 * encoders and canEncode test the character as well.
 */
#include "cp1251.h"
#include "cp1251chart.h"

namespace cp1251 {

const Tables &makeTables()
{
    static const Tables t = [] {
        Tables made;
        for (int b = 0; b < 256; ++b) {
            const char16_t unit = cp1251chart::unit(uint8_t(b));
            // Qt's own character data, no codec
            const char16_t upper = QChar::toUpper(unit);
            made.toUnicode[size_t(b)] = unit;
            made.upper[size_t(b)] = upper;
        }
        // Going down lets the lowest byte win if two share a character. Byte 0 needs no entry, as
        // the array starts out zeroed.
        for (int b = 255; b >= 1; --b) {
            made.fromUnicode[made.toUnicode[size_t(b)]] = uint8_t(b);
        }
        return made;
    }();
    return t;
}
QString decode(QByteArrayView bytes)
{
    const auto &map = tables().toUnicode;
    QString out(bytes.size(), Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(out.data());
    // Unsigned, since a byte above 127 read as a signed char would give a negative index.
    const auto *src = reinterpret_cast<const uint8_t *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        dst[i] = map[src[i]];
    }
    return out;
}

bool encodeExact(char *dst, QStringView text)
{
    const auto &map = tables().fromUnicode;
    bool ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const uint8_t b = map[u];
        // A failure is remembered while the loop runs on; the character without a byte leaves 0 in
        // dst.
        ok &= b != 0 || u == 0;
        dst[i] = char(b);
    }
    return ok;
}

QByteArray encode(QStringView text)
{
    const auto &map = tables().fromUnicode;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const uint8_t b = map[u];
        if (b != 0 || u == 0) {
            out += char(b);
            continue;
        }
        out += '?';
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Steps over the low half, so that the pair yields one "?" and not two.
            ++i;
        }
    }
    return out;
}

bool canEncode(QStringView text)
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
