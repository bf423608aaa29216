// The point table: cell values, texts, counting and edits through the model.
#include "pointtable.h"

#include <QLocale>
#include <QTest>

using grelfin::PointTable;

// Table rows count from 1, with row 0 holding the titles, while the model's rows count from 0. The
// tests use both numberings, so table.index(0, 1) and cell(1, ColumnY) are the same cell.
class tst_PointTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Russian writes decimals with a comma. With it as the default locale, the tests show that
    // values are still printed with a point and that both signs are read.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian)); }

    // Leading blanks are skipped, then the longest start of the text that forms a number is used.
    // "1,2,3" gives 1.2 and "4e+" gives 4, as an exponent without digits is left off. Text with no
    // number at the start gives 0, and so does "1e999", which is too large for a double.
    void cellValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("single blank") << " " << 0.0;
        QTest::newRow("integer") << "12" << 12.0;
        QTest::newRow("leading blanks") << "   2.5" << 2.5;
        QTest::newRow("loaded form negative") << " -0.5" << -0.5;
        QTest::newRow("plus sign") << "+3" << 3.0;
        QTest::newRow("exponent") << "1.5E2" << 150.0;
        QTest::newRow("exponent lower, signed") << "25e-1" << 2.5;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("point last") << "5." << 5.0;
        // a pupil's decimal comma
        QTest::newRow("decimal comma") << "2,5" << 2.5;
        QTest::newRow("negative decimal comma") << " -0,75" << -0.75;
        // not decimal literals: the longest leading literal counts
        QTest::newRow("second comma ends it") << "1,2,3" << 1.2;
        QTest::newRow("two points") << "1.2.3" << 1.2;
        QTest::newRow("trailing blank") << "3 " << 3.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("exponent without digits") << "4e+" << 4.0;
        QTest::newRow("too large") << "1e999" << 0.0;
    }
    void cellValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(PointTable::cellValue(text), value);
    }

    // One decimal, padded with blanks on the left to 5 characters: 2.5 gives "  2.5". Longer
    // values keep all their characters, as "16383.5" does.
    void coordinateText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5") << 2.5 << "  2.5";
        QTest::newRow("-0.5") << -0.5 << " -0.5";
        QTest::newRow("zero") << 0.0 << "  0.0";
        QTest::newRow("-12.5") << -12.5 << "-12.5";
        QTest::newRow("-100 not cut") << -100.0 << "-100.0";
        QTest::newRow("16383.5") << 16383.5 << "16383.5";
    }
    void coordinateText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PointTable::coordinateText(value), text);
    }

    // Counting stops at the first row whose X is empty, so points after a gap do not count: 1, 2,
    // gap, 4, 5 gives 2. A single blank is not empty and does count, although its value is 0.
    void countPoints_data()
    {
        QTest::addColumn<QStringList>("xCells");
        QTest::addColumn<int>("count");
        QTest::newRow("empty table") << QStringList() << 0;
        QTest::newRow("three rows") << QStringList{"1", "2", "3"} << 3;
        QTest::newRow("gap in the middle") << QStringList{"1", "2", "", "4", "5"} << 2;
        QTest::newRow("blank X is a point") << QStringList{" ", "2"} << 2;
        QTest::newRow("empty first row") << QStringList{"", "2"} << 0;
    }
    void countPoints()
    {
        QFETCH(QStringList, xCells);
        QFETCH(int, count);
        PointTable table;
        for (int i = 0; i < xCells.size(); ++i)
            table.setCell(i + 1, PointTable::ColumnX, xCells.at(i));
        QCOMPARE(table.CountPoints(), count);
    }

    void fullTableAndRowsOutside()
    {
        PointTable table;
        for (int r = 1; r <= PointTable::Rows; ++r)
            table.setRow(r, QString::number(r), "1", QString());
        QCOMPARE(table.CountPoints(), 255);
        // the closing row of a full table counts as three empty cells
        QCOMPARE(table.cell(256, PointTable::ColumnY), QString());
        // Row 256 lies outside the table, but reading it must work: code that looks at the row
        // after the last point gets there when all 255 rows are filled.
        QCOMPARE(table.y(256), 0.0);
        // row 0 holds the titles, whose values are 0
        QCOMPARE(table.cell(0, PointTable::ColumnX), QString("   X"));
        QCOMPARE(table.cell(0, PointTable::ColumnY), QString("   Y"));
        QCOMPARE(table.x(0), 0.0);
        // Both ends are included, so only row 1 is left, and the titles in row 0 stay.
        table.clearRows(2, 255);
        QCOMPARE(table.CountPoints(), 1);
        QCOMPARE(table.cell(0, PointTable::ColumnX), QString("   X"));
    }

    void editsThroughTheModel()
    {
        PointTable table;
        int edits = 0;
        // Counts the signals. Only a change of text through setData() may raise the count, so of
        // the three writes below just the first does.
        connect(&table, &PointTable::cellEdited, this, [&edits] { ++edits; });
        QVERIFY(table.setData(table.index(0, 1), "7"));
        QCOMPARE(table.cell(1, PointTable::ColumnY), QString("7"));
        table.setData(table.index(0, 1), "7");      // unchanged text is no edit
        table.setCell(2, PointTable::ColumnX, "1"); // the program's own writes are not edits
        QCOMPARE(edits, 1);
        QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), QString("   X"));
    }

    void hintShowsTheWholeValue()
    {
        // the 33-pixel column cuts "-16384.0"; its hint does not
        PointTable table;
        table.setRow(1, "-16384.0", "", "+");
        QCOMPARE(table.data(table.index(0, 0), Qt::ToolTipRole).toString(), QString("-16384.0"));
        QCOMPARE(table.data(table.index(0, 2), Qt::ToolTipRole).toString(), QString("+"));
        // An invalid value, not an empty string, is what the model gives for a cell without text.
        QVERIFY(!table.data(table.index(0, 1), Qt::ToolTipRole).isValid()); // no hint when empty
    }
};

// The table is tested as a bare model with no view, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(tst_PointTable)
#include "tst_pointtable.moc"
