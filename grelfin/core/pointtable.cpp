/*
 * Stores the points as texts and serves them by table row and column to the program and by model
 * index to Qt views. Model row 0 is table row 1, so rows are shifted by one between the two.
 * Single cells are written through setCell, which emits dataChanged only for a real change;
 * setData goes through it too and then emits cellEdited to mark an edit from a view. Numbers are
 * worked out from the texts by cellValue when asked for, so the typed text is kept as it is.
 */
#include "pointtable.h"

#include <charconv>
#include <cmath>

namespace grelfin {

PointTable::PointTable(QObject *parent) : QAbstractTableModel(parent) {}

QString PointTable::title(int column)
{
    switch (column) {
    case ColumnX:
        return QStringLiteral("   X");
    case ColumnY:
        return QStringLiteral("   Y");
    default:
        return QString();
    }
}

QString PointTable::cell(int row, int column) const
{
    if (column < 0 || column >= Columns) {
        return QString();
    }
    if (row == 0) {
        return title(column);
    }
    if (row < 1 || row > Rows) {
        return QString();
    }
    return m_cells[row][column];
}

void PointTable::setCell(int row, int column, const QString &text)
{
    if (row < 1 || row > Rows || column < 0 || column >= Columns) {
        return;
    }
    // An unchanged text emits nothing, so writing the same value again does not disturb the views.
    if (m_cells[row][column] == text) {
        return;
    }
    m_cells[row][column] = text;
    const QModelIndex at = index(row - 1, column);
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void PointTable::setRow(int row, const QString &x, const QString &y, const QString &marker)
{
    setCell(row, ColumnX, x);
    setCell(row, ColumnY, y);
    setCell(row, ColumnMarker, marker);
}

void PointTable::clearRows(int from, int to)
{
    // clearRows(0, 300) empties rows 1 to 255; a range wholly outside the table, or a reversed
    // one, changes nothing and emits nothing.
    from = std::max(from, 1);
    to = std::min(to, int(Rows));
    if (from > to) {
        return;
    }
    for (int r = from; r <= to; ++r) {
        for (QString &text : m_cells[r]) {
            text.clear();
        }
    }
    // One signal covers the whole block, where setCell would send one for each cell.
    Q_EMIT dataChanged(index(from - 1, 0), index(to - 1, Columns - 1),
                       {Qt::DisplayRole, Qt::EditRole});
}

int PointTable::CountPoints() const
{
    int n = 0;
    // The bound is tested first, so the row read is at most 255. With X filled in rows 1, 2 and 4
    // the count is 2; a cell holding just a blank still counts as filled.
    while (n < Rows && !m_cells[n + 1][ColumnX].isEmpty()) {
        ++n;
    }
    return n;
}

// Copies the leading number into a plain ASCII string and converts that, so the locale has no say.
// "-2,5e1x" yields the literal "2.5e1", and the sign is put back at the end: -25.
double PointTable::cellValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < size && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accepts ASCII digits only, so the casts to char below lose nothing. The bound check lets
    // callers pass a position at the end.
    auto isDigit = [&](qsizetype at) {
        return at < size && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };

    // Collect the longest literal prefix as plain ASCII for from_chars.
    std::string literal;
    qsizetype j = i;
    while (isDigit(j)) {
        literal += char(text.at(j++).unicode());
    }
    bool mantissaDigits = !literal.empty();
    // a pupil's decimal comma reads as the point
    if (j < size && (text.at(j) == QLatin1Char('.') || text.at(j) == QLatin1Char(','))) {
        std::string fraction;
        qsizetype k = j + 1;
        while (isDigit(k)) {
            fraction += char(text.at(k++).unicode());
        }
        // Digits on one side of the point are enough: "5." and ",5" are numbers, a lone "," is
        // not.
        if (mantissaDigits || !fraction.empty()) {
            literal += '.';
            literal += fraction;
            mantissaDigits = true;
            j = k;
        }
    }
    if (!mantissaDigits) {
        return 0.0;
    }
    if (j < size && (text.at(j) == QLatin1Char('e') || text.at(j) == QLatin1Char('E'))) {
        qsizetype k = j + 1;
        // Held apart until a digit follows, so "2e" and "2e+" still read as 2.
        std::string exponent = "e";
        if (k < size && (text.at(k) == QLatin1Char('+') || text.at(k) == QLatin1Char('-'))) {
            exponent += char(text.at(k++).unicode());
        }
        if (isDigit(k)) {
            while (isDigit(k)) {
                exponent += char(text.at(k++).unicode());
            }
            literal += exponent;
        }
    }

    double value = 0.0;
    const auto [end, error] =
        std::from_chars(literal.data(), literal.data() + literal.size(), value);
    Q_UNUSED(end);
    // A value out of range, such as "1e999", is reported as an error and becomes 0.
    if (error != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

QString PointTable::coordinateText(double value)
{
    return QString::asprintf("%5.1f", value);
}

int PointTable::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : Rows;
}

int PointTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant PointTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const QString &text = m_cells[index.row() + 1][index.column()];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return text;
    }
    // the narrow columns cut long values; the hint shows the whole text
    if (role == Qt::ToolTipRole && !text.isEmpty()) {
        return text;
    }
    return QVariant();
}

bool PointTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    const int row = index.row() + 1;
    const QString text = value.toString();
    // Accepting the same text returns true, but without cellEdited, as nothing was changed.
    if (m_cells[row][index.column()] == text) {
        return true;
    }
    // The text is stored before cellEdited goes out, so its listeners read the new value.
    setCell(row, index.column(), text);
    Q_EMIT cellEdited(row, index.column());
    return true;
}

QVariant PointTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return QVariant();
    }
    if (orientation == Qt::Horizontal) {
        return title(section);
    }
    return section + 1;
}

Qt::ItemFlags PointTable::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

} // namespace grelfin
