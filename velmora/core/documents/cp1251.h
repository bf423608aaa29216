#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Windows-1251, the single-byte code page of test files. The tables come from
// QStringDecoder("windows-1251") once; after that every conversion is a table
// lookup per character.
namespace cp1251 {

struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    std::array<char16_t, 256> toUpperUnicode{}; // Unicode upper case of each byte's character
    std::array<uint8_t, 65536> fromUnicode{};   // 0 where the character has no byte (but U+0000)
};

namespace detail {
// Fills the tables; called once, by tables().
const Tables &buildTables();
} // namespace detail
// Built on first use; inline, as every conversion asks for them.
inline const Tables &tables()
{
    static const Tables &t = detail::buildTables();
    return t;
}

QString decode(QByteArrayView bytes);

// Characters that Windows-1251 cannot hold are written as "?", one per
// character (a surrogate pair counts as one).
QByteArray encode(const QString &text);
void appendEncoded(QByteArray &out, const QString &text);
// Writes exactly text.size() bytes to dst; false (dst partly written) if a
// character has no Windows-1251 byte.
bool encodeExact(char *dst, const QString &text);
// Writes at most text.size() bytes to dst; returns how many.
qsizetype encodeInto(char *dst, const QString &text);

// True when every character of text has a Windows-1251 byte.
bool canEncode(const QString &text);

} // namespace cp1251
