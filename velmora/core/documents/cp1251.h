// Windows-1251 text: decoding, encoding and the tables behind them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// Windows-1251, the single-byte code page of test files, by tables made once
// from the code page's own chart (no system codec, so it is the same on every
// platform): every conversion is one table lookup per character.
namespace cp1251 {

struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    // Unicode upper case of each byte's character; one unit for all of them,
    // even where it leaves the code page (µ becomes Greek Μ)
    std::array<char16_t, 256> upper{};
    std::array<uint8_t, 65536> fromUnicode{}; // 0 where a character has no byte (but U+0000)
};
const Tables &makeTables();
// Made on first use; inline, as every conversion and name comparison asks.
inline const Tables &tables()
{
    static const Tables &made = makeTables();
    return made;
}

QString decode(QByteArrayView bytes);

// Characters that Windows-1251 cannot hold are written as "?", one per
// character (a surrogate pair counts as one).
QByteArray encode(QStringView text);
// Writes exactly text.size() bytes to dst; false (dst partly written) if a
// character has no Windows-1251 byte.
bool encodeExact(char *dst, QStringView text);
// True when every character of text has a Windows-1251 byte.
bool canEncode(QStringView text);

} // namespace cp1251
