// The alphabetical order of titles, names and subjects shown in lists.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A rule of our own, so that every system sorts alike without the system's
// collation: spaces, then other signs, digits, Cyrillic, Latin, the rest;
// letter case ignored, "ё" beside "е", a Latin letter's accent dropped. Texts
// alike in those letters go by case-folded code order, then by code order,
// so that no two different texts sort equal.
namespace textorder {

// The letters' weights; texts whose weights differ sort by them alone.
QList<uint> weights(QStringView text);

// Whether a sorts before b.
bool before(const QString &a, const QString &b);

// Below, at or above 0 as a sorts before, equal to or after b, with the
// weights made beforehand (a sort of many texts makes them once per text
// rather than once per comparison).
int compare(const QList<uint> &weightsA, const QString &a, const QList<uint> &weightsB,
            const QString &b);

} // namespace textorder
