// PointTable: the table of points, rows 1 to 255, as a model for the view.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>

namespace grelfin {

// The point table: rows 1..255 of three text cells (X, Y, marker); row 0 holds
// the column titles. As a model it shows rows 1..255 as model rows 0..254 and
// the titles as the horizontal header, so a view edits the cells in place.
//
// Texts become numbers only through cellValue(); the table never rejects what
// the user types.
class PointTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int Rows = 255; // point rows, numbered 1..Rows
    static constexpr int Columns = 3;
    enum Column { ColumnX = 0, ColumnY = 1, ColumnMarker = 2 };

    explicit PointTable(QObject *parent = nullptr);

    // Text of a cell; row 0 gives the titles, rows past 255 count as empty.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // Sets the three cells of one row at once.
    void setRow(int row, const QString &x, const QString &y, const QString &marker);
    // Empties every cell of rows from..to (clamped to 1..255).
    void clearRows(int from, int to);

    double value(int row, int column) const { return cellValue(cell(row, column)); }
    double x(int row) const { return value(row, ColumnX); }
    double y(int row) const { return value(row, ColumnY); }
    QString marker(int row) const { return cell(row, ColumnMarker); }

    // N: the rows before the first row whose X cell is empty (0..255).
    int CountPoints() const;

    static QString title(int column);

    // The decimal-literal rule: leading blanks, an optional sign, digits with an
    // optional "." or "," part, an optional exponent, whatever the locale.
    // Text that is not such a literal takes the value of its longest leading part
    // that is one ("2,5" is 2.5, "1.2.3" is 1.2, "x" is 0); empty text is 0, and so
    // is a literal too large for a double.
    static double cellValue(const QString &text);
    // A coordinate as the program writes it: one decimal, right-aligned in five
    // characters, never cut ("  2.5", " -0.5", "-100.0").
    static QString coordinateText(double value);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // A cell was changed by typing in a view (not by the program itself).
    void cellEdited(int row, int column);

private:
    std::array<std::array<QString, Columns>, Rows + 1> m_cells; // [0] unused: titles are fixed
};

} // namespace grelfin
