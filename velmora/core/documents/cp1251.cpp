#include "cp1251.h"

#include <QStringDecoder>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cp1251 {

const Tables &detail::buildTables()
{
    static Tables t;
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
    for (int b = 255; b >= 1; --b) {
        t.fromUnicode[t.toUnicode[size_t(b)]] = uint8_t(b);
    }
    return t;
}

#if defined(__SSE2__)
namespace {
// Sixteen bytes of ASCII or А..я to their characters; false (nothing
// written) if one of them is in 0x80..0xBF and needs the table.
inline bool decode16(const unsigned char *src, char16_t *dst)
{
    const __m128i high2 = _mm_set1_epi8(char(0xC0));
    const __m128i top = _mm_set1_epi8(char(0x80));
    const __m128i shift = _mm_set1_epi16(0x350);
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i bits = _mm_and_si128(v, high2);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bits, top)) != 0) {
        return false;
    }
    const __m128i cyrillic = _mm_cmpeq_epi8(bits, high2);
    const __m128i loAdd = _mm_and_si128(_mm_unpacklo_epi8(cyrillic, cyrillic), shift);
    const __m128i hiAdd = _mm_and_si128(_mm_unpackhi_epi8(cyrillic, cyrillic), shift);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                     _mm_add_epi16(_mm_unpacklo_epi8(v, zero), loAdd));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8),
                     _mm_add_epi16(_mm_unpackhi_epi8(v, zero), hiAdd));
    return true;
}
} // namespace
#endif

QString decode(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QString out(n, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    // ASCII and the Cyrillic block А..я (0xC0..0xFF) map arithmetically; the
    // few bytes 0x80..0xBF go through the table
    const auto &map = tables().toUnicode;
    const auto one = [&map](unsigned char b) {
        return b < 0x80 ? char16_t(b) : b >= 0xC0 ? char16_t(b + 0x350) : map[b];
    };
#if defined(__SSE2__)
    if (n >= 16) {
        // a block with one of those bytes goes through the table alone
        qsizetype i = 0;
        for (; i + 16 <= n; i += 16) {
            if (!decode16(src + i, dst + i)) {
                for (qsizetype k = i; k < i + 16; ++k) {
                    dst[k] = one(src[k]);
                }
            }
        }
        // the last sixteen bytes again, overlapping what is done
        if (i < n && !decode16(src + n - 16, dst + n - 16)) {
            for (qsizetype k = i; k < n; ++k) {
                dst[k] = one(src[k]);
            }
        }
        return out;
    }
    if (n > 0) {
        unsigned char in[16] = {};
        char16_t wide[16];
        std::memcpy(in, src, size_t(n));
        if (decode16(in, wide)) {
            std::memcpy(dst, wide, size_t(n) * 2);
            return out;
        }
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        dst[i] = one(src[i]);
    }
    return out;
}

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

#if defined(__SSE2__)
namespace {
// Eight units of ASCII or А..я to their bytes, as the low byte of each
// lane; false if one of them is another character.
inline bool encodeVector(__m128i v, __m128i &bytes)
{
    const __m128i bias = _mm_set1_epi16(short(0x8000)); // unsigned compares via signed ones
    const __m128i ascii =
        _mm_cmplt_epi16(_mm_xor_si128(v, bias), _mm_set1_epi16(short(0x80 ^ 0x8000)));
    const __m128i cyr =
        _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(v, _mm_set1_epi16(0x410)), bias),
                        _mm_set1_epi16(short(0x40 ^ 0x8000)));
    if (_mm_movemask_epi8(_mm_or_si128(ascii, cyr)) != 0xFFFF) {
        return false;
    }
    bytes = _mm_sub_epi16(v, _mm_andnot_si128(ascii, _mm_set1_epi16(0x350)));
    return true;
}

// Eight units to their bytes; false (nothing written) if one of them needs
// the table.
inline bool encode8(const char16_t *src, char *dst)
{
    __m128i bytes;
    if (!encodeVector(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)), bytes)) {
        return false;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(bytes, bytes));
    return true;
}

// Sixteen units at once, the same way.
inline bool encode16(const char16_t *src, char *dst)
{
    __m128i low;
    __m128i high;
    if (!encodeVector(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)), low) ||
        !encodeVector(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 8)), high)) {
        return false;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(low, high));
    return true;
}
} // namespace
#endif

bool encodeExact(char *dst, const QString &text)
{
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    // ASCII and А..я convert arithmetically, sixteen or eight at a time where
    // SSE2 is there; anything else goes through the table, one unit at a time
    // (false if it has no byte)
    const auto one = [](char16_t u, char *out) {
        const uint8_t b = tables().fromUnicode[u];
        *out = char(b);
        return b != 0 || u == 0;
    };
#if defined(__SSE2__)
    if (n >= 8) {
        // a block with another character goes through the table alone
        const auto table = [&](qsizetype from, qsizetype to) {
            for (qsizetype k = from; k < to; ++k) {
                if (!one(src[k], dst + k)) {
                    return false;
                }
            }
            return true;
        };
        qsizetype i = 0;
        for (; i + 16 <= n; i += 16) {
            if (!encode16(src + i, dst + i) && !table(i, i + 16)) {
                return false;
            }
        }
        for (; i + 8 <= n; i += 8) {
            if (!encode8(src + i, dst + i) && !table(i, i + 8)) {
                return false;
            }
        }
        // the last eight units again, overlapping what is done
        return i == n || encode8(src + n - 8, dst + n - 8) || table(i, n);
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            dst[i] = char(u);
        } else if (char16_t(u - 0x0410) < 0x40) {
            dst[i] = char(u - 0x350);
        } else if (!one(u, dst + i)) {
            return false;
        }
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
