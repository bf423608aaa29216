// The worksheet's pages: the list, the grid window and true-size squares.
#include "pointtable.h"
#include "worksheet.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtTest>

using namespace grelfin;
using namespace grelfin::worksheet;

namespace {

// Coordinates stay within 0 to 6 and 0 to 4, so the points fit the windows used below. Rows 1, 5,
// 9 and so on are marked, so the first row starts a line.
void fillRows(PointTable &table, int n)
{
    for (int r = 1; r <= n; ++r)
        table.setRow(r, PointTable::coordinateText(r % 7), PointTable::coordinateText(r % 5),
                     r % 4 == 1 ? QStringLiteral("+") : QString());
}

QImage renderPage(const Layout &layout, int page, const PointTable &table, int n, int dpi)
{
    // Both sides are worked out from millimetres: at 300 dpi 210 mm give 2480 pixels and 297 mm
    // give 3508.
    QImage image(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
    const int perMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, dpi, dpi, layout, page, table, n, QStringLiteral("house"));
    return image;
}

// Centres of the grid lines (gray, or maroon for 0) that a pixel row crosses.
QList<double> gridLinesAlong(const QImage &image, int y)
{
    QList<double> found;
    // With last at -10 a line in pixel column 0 is already more than 3 away and opens a new run,
    // while first at -1 says that there is no run to close yet.
    int first = -1, last = -10;
    for (int x = 0; x <= image.width(); ++x) {
        const QColor c = x < image.width() ? image.pixelColor(x, y) : QColor(Qt::white);
        const bool line = c == QColor(128, 128, 128) || c == QColor(128, 0, 0);
        // Line pixels at most 3 apart belong to the same line, so a thick line counts once. Pixels
        // 118 to 120 give one centre, 119.
        if (line && x - last > 3) {
            if (first >= 0)
                found << (first + last) / 2.0;
            first = x;
        }
        if (line)
            last = x;
    }
    // A run is closed when the next one opens, so the last line has to be added after the loop.
    if (first >= 0)
        found << (first + last) / 2.0;
    return found;
}

} // namespace

class TestWorksheet : public QObject
{
    Q_OBJECT

private slots:
    void gridCoversTheWindowAndAMargin_data()
    {
        QTest::addColumn<QList<double>>("window"); // xmin, xmax, ymin, ymax
        QTest::addColumn<QList<int>>("grid");
        // The margin is one unit on each side, even where the edge is already whole: 0 to 5
        // becomes -1 to 6.
        QTest::newRow("whole edges") << QList<double>{0, 5, 0, 4} << QList<int>{-1, 6, -1, 5};
        // Edges go outwards to whole units before the margin is added: -2.5 to -3 to -4, and 3.5
        // to 4 to 5.
        QTest::newRow("fractional edges")
            << QList<double>{-2.5, 3.5, 0, 8.5} << QList<int>{-4, 5, -1, 10};
        // typed values beyond int: held where no sheet can take the grid
        QTest::newRow("typed 1e300")
            << QList<double>{-1e300, 1e300, 0, 1} << QList<int>{-1000001, 1000001, -1, 2};
    }
    void gridCoversTheWindowAndAMargin()
    {
        QFETCH(QList<double>, window);
        QFETCH(QList<int>, grid);
        QCOMPARE(gridWindow(window[0], window[1], window[2], window[3]),
                 (GridWindow{grid[0], grid[1], grid[2], grid[3]}));
    }

    void unitIsAWholeNumberOfMillimetres_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("mm");
        QTest::newRow("small: 10 mm") << 10 << 12 << 10;
        // Lengths are in tenths of a millimetre, so a 10 mm square is 100 and this division gives
        // the most columns that fit.
        QTest::newRow("widest at 10 mm") << MaxGridWidth / 100 << 5 << 10;
        QTest::newRow("one more column: 5 mm") << MaxGridWidth / 100 + 1 << 5 << 5;
        // The width would allow 10 mm here; the height alone forces the smaller square.
        QTest::newRow("too high for 10 mm") << 5 << MaxGridHeight / 100 + 1 << 5;
        QTest::newRow("too wide for 5 mm") << MaxGridWidth / 50 + 1 << 5 << 4;
        QTest::newRow("1 mm") << MaxGridWidth / 10 << 10 << 1;
        // 0 says that not even 1 mm squares fit, so it must not be used as a size.
        QTest::newRow("too wide for any") << MaxGridWidth / 10 + 1 << 10 << 0;
    }
    void unitIsAWholeNumberOfMillimetres()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, mm);
        QCOMPARE(unitMillimetres(columns, rows), mm);
    }

    void listTakesEveryRowInOrder_data()
    {
        QTest::addColumn<QList<double>>("window");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("pages"); // answer page included
        QTest::addColumn<int>("onFirstPage");
        // 10 x 10 squares at 10 mm: room below for 20 rows of 8 columns, twice
        QTest::newRow("21 points") << QList<double>{0, 8, 0, 8.5} << 21 << 2 << 21;
        QTest::newRow("200 points, small grid") << QList<double>{0, 8, 0, 8} << 200 << 2 << 200;
        // 216 entries fit under the grid and the other 39 go to a page of their own, which makes
        // three with the answer page.
        QTest::newRow("full table, small grid") << QList<double>{0, 8, 0, 8} << 255 << 3 << 216;
        // a grid as high as the page: the list starts on the next page
        QTest::newRow("full table, high grid") << QList<double>{0, 10, 0, 23} << 255 << 3 << 0;
        // Without points there is still a task page with the grid and an answer page.
        QTest::newRow("no points") << QList<double>{0, 1, 0, 1} << 0 << 2 << 0;
    }
    void listTakesEveryRowInOrder()
    {
        QFETCH(QList<double>, window);
        QFETCH(int, n);
        QFETCH(int, pages);
        QFETCH(int, onFirstPage);
        const Layout sheet = layout(window[0], window[1], window[2], window[3], n, 180);
        QCOMPARE(sheet.unitMm, 10);
        QCOMPARE(sheet.pages.size(), pages);
        QCOMPARE(sheet.pages.first().kind, Page::Task);
        QCOMPARE(sheet.pages.last().kind, Page::Answer);
        QVERIFY(sheet.pages.last().entries.isEmpty());
        QCOMPARE(sheet.pages.first().entries.size(), onFirstPage);

        const int gridBottom = sheet.corner.y() + sheet.grid.GridRows * sheet.grid.Step;
        // next runs on across the pages, so a row that is skipped, repeated or out of order at a
        // page break fails as well.
        int next = 1;
        for (const Page &page : sheet.pages) {
            QSet<QPoint> places;
            for (qsizetype i = 0; i < page.entries.size(); ++i) {
                const ListPlace &place = page.entries[i];
                QCOMPARE(place.row, next++);
                // The set drops equal positions, so two entries printed over each other leave it
                // smaller than the list.
                places.insert(place.at);
                // inside the page, below the grid on the first page
                QVERIFY(place.at.x() >= Border && place.at.x() + 180 <= PageWidth - Border);
                // The last row may reach into the bottom border by up to half a row pitch.
                QVERIFY(place.at.y() + ListRowPitch <= PageHeight - Border + ListRowPitch / 2);
                if (page.kind == Page::Task)
                    QVERIFY(place.at.y() >= gridBottom + ListGap);
                // down a column first, at most 20 to a column
                if (i > 0 && page.entries[i - 1].at.x() == place.at.x() &&
                    page.entries[i - 1].at.y() < place.at.y())
                    QCOMPARE(place.at.y() - page.entries[i - 1].at.y(), ListRowPitch);
            }
            QCOMPARE(places.size(), page.entries.size()); // no two in one place
        }
        // Catches rows lost at the very end, which the loop cannot notice: 21 points must leave
        // next at 22.
        QCOMPARE(next, n + 1);
    }

    void wideEntriesTakeWiderColumns()
    {
        const Layout narrow = layout(0, 8, 0, 8, 100, 180);
        const Layout wide = layout(0, 8, 0, 8, 100, 500);
        // Entry 20 is the first of the second column, so its distance from the border is the
        // column pitch. A width of 180 falls back on the minimum.
        QCOMPARE(narrow.pages.first().entries.at(20).at.x() - Border, ListMinColumnPitch);
        QCOMPARE(wide.pages.first().entries.at(20).at.x() - Border, 500 + ListColumnGap);
    }

    void gridSquareIsTrueAtAnyResolution_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("300 dpi") << 300;
        QTest::newRow("600 dpi") << 600;
    }
    void gridSquareIsTrueAtAnyResolution()
    {
        QFETCH(int, dpi);
        PointTable table;
        fillRows(table, 3);
        // The layout is made without the resolution; dpi comes in when the page is rendered, so
        // one layout must print true at both.
        const Layout sheet = layout(0, 8, 0, 8.5, 3, entryWidth(table, 3)); // 11 lines at 10 mm
        const QImage page = renderPage(sheet, 0, table, 3, dpi);
        const double perMm = dpi / 25.4;
        // a pixel row through the middle of the grid's first square
        const QList<double> lines = gridLinesAlong(page, qRound((GridTop + 50) / 10.0 * perMm));
        QCOMPARE(lines.size(), 11);
        QVERIFY(qAbs(lines.first() - GridLeft / 10.0 * perMm) <= 1.5);
        // Distances are measured from the first line and not from the neighbour, so small errors
        // add up and show. At 600 dpi a square is 236.22 pixels; a step rounded to 236 would be
        // 2.2 pixels short at the eleventh line.
        for (qsizetype i = 1; i < lines.size(); ++i)
            QVERIFY2(qAbs(lines[i] - lines.first() - i * 10 * perMm) <= 1.5,
                     qPrintable(QString::number(lines[i] - lines.first())));
        // the task page holds no picture, the answer page does
        const auto navyIn = [&](const QImage &image) {
            const QRect inside(qRound(GridLeft / 10.0 * perMm), qRound(GridTop / 10.0 * perMm),
                               qRound(100 * perMm), qRound(100 * perMm));
            int count = 0;
            // Looking at each second pixel both ways reads a quarter of them, which is enough to
            // tell a picture from none.
            for (int y = inside.top(); y <= inside.bottom(); y += 2)
                for (int x = inside.left(); x <= inside.right(); x += 2)
                    count += image.pixelColor(x, y) == QColor(0, 0, 128);
            return count;
        };
        // Just the inside of the grid is searched, so text printed elsewhere on the page does not
        // matter.
        QCOMPARE(navyIn(page), 0);
        // Three points fit under the grid of the first page, so page 1 is already the answer page.
        QVERIFY(navyIn(renderPage(sheet, 1, table, 3, dpi)) > 100);
    }
};

QTEST_MAIN(TestWorksheet)
#include "tst_worksheet.moc"
