// The printed page: its step, the coordinate list, grid and picture.
#include "pointtable.h"
#include "printlayout.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace grelfin;
using namespace grelfin::printlayout;

namespace {

// An empty marker makes a plain row. Both "+" and "." make a marked one, which the list flags and
// prints in maroon.
struct Row
{
    double x, y;
    const char *marker;
};

// Table rows count from 1, so r starts there. coordinateText pads to one decimal, 5 becoming "
// 5.0", which is why the list texts expected further down carry leading blanks.
void fill(PointTable &table, const QList<Row> &rows)
{
    int r = 1;
    for (const Row &row : rows)
        table.setRow(r++, PointTable::coordinateText(row.x), PointTable::coordinateText(row.y),
                     QString::fromLatin1(row.marker));
}

View window(double xmin, double xmax, double ymin, double ymax)
{
    View v;
    v.Xmin = xmin;
    v.Xmax = xmax;
    v.Ymin = ymin;
    v.Ymax = ymax;
    return v;
}

// (1, 1), (5, 1), (5, 4) with the closing row fit to 0..5 by 0..4
const View fittedTriangle = [] {
    View v = window(0, 5, 0, 4);
    // This is a step for the screen board. pageView has to replace it with the page's own, 354 for
    // this window, or the positions checked below would shift.
    v.Step = 72;
    v.GridColumns = 5;
    v.GridRows = 4;
    return v;
}();

QImage render(const View &page, const PointTable &table, int n)
{
    QImage image(2480, 3508, QImage::Format_RGB32); // A4 at 300 dots per inch
    // QPainter turns point sizes into pixels by the image's dots per metre, which would otherwise
    // follow the screen and not the page.
    const int perMetre = qRound(Dpi / 0.0254);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    // A new QImage holds undefined pixels, and the tests look for plain white between the lines.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, page, table, n);
    return image;
}

// Counts exact matches, so blended edge pixels of smoothed text are left out. bottom() and right()
// of a QRect are the last pixels inside it, hence <= in both loops.
int pixelsOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Qt::gray is (160, 160, 164), so the grid's colour is spelled out.
const QColor gray(128, 128, 128);
const QColor white(Qt::white);

} // namespace

class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void pageStep_data();
    void pageStep();
    void flatWindowGivesNoPage_data();
    void flatWindowGivesNoPage();
    void coordinateList();
    void listColumnsOfTwenty();
    void startUpGridOnThePage();
    void pictureAndListOnThePage();
};

void TestPrintLayout::pageStep_data()
{
    QTest::addColumn<View>("board");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    QTest::newRow("start-up view") << window(-8, 8, -8, 8) << 110 << 16 << 16;
    // 1771 dots over 5 units give 354, over 4 units 442. The smaller step is taken so that both
    // directions fit.
    QTest::newRow("fitted (1,1),(5,1),(5,4)") << fittedTriangle << 354 << 5 << 4;
    // 1771 / 4.5 gives 393. The counts drop the fraction: 4.5 units make 4 columns, 3.5 units make
    // 3 rows.
    QTest::newRow("fractional edges") << window(-2.5, 2, -1.5, 2) << 393 << 4 << 3;
    QTest::newRow("tall window: height decides") << window(0, 1, 0, 10) << 177 << 1 << 10;
    // 1771 / 2000 truncates to 0. This still counts as a page, unlike a flat window, so callers
    // can meet a step of 0.
    QTest::newRow("wider than 1771 units: step 0") << window(0, 2000, 0, 1) << 0 << 2000 << 1;
    // 1771 / 0.01 is 177100, more than a 16-bit step can hold.
    QTest::newRow("tiny window: step held at 32767") << window(0, 0.01, 0, 0.01) << 32767 << 0 << 0;
}

void TestPrintLayout::pageStep()
{
    QFETCH(View, board);
    QFETCH(int, step);
    QFETCH(int, columns);
    QFETCH(int, rows);

    const std::optional<View> page = pageView(board);
    // QVERIFY leaves the function on failure, so an empty optional is not read below.
    QVERIFY(page);
    QCOMPARE(int(page->Step), step);
    QCOMPARE(int(page->GridColumns), columns);
    QCOMPARE(int(page->GridRows), rows);
    QCOMPARE(page->Xmin, board.Xmin);
    QCOMPARE(page->Ymax, board.Ymax);
}

void TestPrintLayout::flatWindowGivesNoPage_data()
{
    QTest::addColumn<View>("board");

    // Each direction is flat in one case and sound in the other, so a check of width alone or
    // height alone would fail here.
    QTest::newRow("zero width") << window(0, 0, 0, 3);
    QTest::newRow("zero height") << window(-1, 3, 2, 2);
}

void TestPrintLayout::flatWindowGivesNoPage()
{
    QFETCH(View, board);
    QVERIFY(!pageView(board));
}

void TestPrintLayout::coordinateList()
{
    PointTable table;
    fill(table, {{1, 1, "+"}, {5, 1, ""}, {5, 4, "."}});
    const View page = *pageView(fittedTriangle);
    const int16_t base = baseLineY(page, GridOrigin);
    QCOMPARE(int(base), 4 * 354 + 124);
    // The first entry sits 100 dots below the base line, 1540 + 100, and the next ones follow 60
    // dots apart.
    const QList<ListEntry> expected = {{QPoint(50, 1640), QStringLiteral("(  1.0;  1.0)"), true},
                                       {QPoint(50, 1700), QStringLiteral("(  5.0;  1.0)"), false},
                                       {QPoint(50, 1760), QStringLiteral("(  5.0;  4.0)"), true}};
    // Inside this slot the plain name would find the slot itself, so the call names the namespace.
    QCOMPARE(printlayout::coordinateList(table, 3, base), expected);
}

void TestPrintLayout::listColumnsOfTwenty()
{
    PointTable table;
    for (int r = 1; r <= 45; ++r)
        table.setRow(r, QString::number(r % 5), QStringLiteral("2"), QString());
    table.setCell(7, PointTable::ColumnX, QStringLiteral(" 3,5")); // typed text as it stands
    const QList<ListEntry> list = printlayout::coordinateList(table, 45, 1000);
    QCOMPARE(list.size(), 45);
    QMap<int, int> perColumn;
    for (const ListEntry &e : list)
        ++perColumn[e.at.x()];
    // Columns are 250 dots apart and hold 20 entries, so 45 entries split into 20, 20 and 5.
    QCOMPARE(perColumn, (QMap<int, int>{{50, 20}, {300, 20}, {550, 5}}));
    QCOMPARE(list.at(19).at, QPoint(50, 1100 + 19 * 60));
    QCOMPARE(list.at(20).at, QPoint(300, 1100));
    // Index 44 is 2 * 20 + 4: third column, fifth place.
    QCOMPARE(list.at(44).at, QPoint(550, 1100 + 4 * 60));
    QCOMPARE(list.at(6).text, QStringLiteral("( 3,5;2)"));
}

void TestPrintLayout::startUpGridOnThePage()
{
    PointTable table;
    const QImage image = render(*pageView(window(-8, 8, -8, 8)), table, 0);

    // 17 lines each way, 110 dots apart, from (124, 124) to (1884, 1884)
    for (int i = 0; i <= 16; ++i) {
        const int at = 124 + i * 110;
        const QColor expected = i == 8 ? maroon() : gray;
        // 1055 lies between the lines at 1004 and 1114, so a sample here meets just the line under
        // test and no crossing one.
        QCOMPARE(image.pixelColor(at, 1000 + 55), expected);
        QCOMPARE(image.pixelColor(1000 + 55, at), expected);
    }
    QCOMPARE(image.pixelColor(124, 124), gray);
    QCOMPARE(image.pixelColor(1884, 1884), gray);
    // Six dots past the last line at 1884, to show that the grid lines do not run over.
    QCOMPARE(image.pixelColor(1890, 1000), white);
    QCOMPARE(image.pixelColor(1000, 1890), white);
    QCOMPARE(image.pixelColor(1000 + 55, 1000 + 55), white);
    // labels: navy, X above the grid from (110, 75), Y left of it from (80, 120)
    QVERIFY(pixelsOf(image, QRect(110, 75, 40, 45), navy()) > 10);
    // Glyph shapes depend on the installed font, so the test asks for some navy pixels and not for
    // an exact number.
    QVERIFY(pixelsOf(image, QRect(80, 120, 40, 36), navy()) > 10);
    // no list
    QCOMPARE(pixelsOf(image, QRect(0, 1950, 2480, 400), navy()), 0);
}

void TestPrintLayout::pictureAndListOnThePage()
{
    PointTable table;
    fill(table, {{1, 1, "+"}, {5, 1, ""}, {5, 4, "."}});
    const QImage image = render(*pageView(fittedTriangle), table, 3);

    // the 0 lines are the left and bottom edges here
    QCOMPARE(image.pixelColor(124, 800), maroon());
    QCOMPARE(image.pixelColor(300, 1540), maroon());
    // x = 1 lies at 124 + 354 = 478, and 300 is between the rows at 124 and 478.
    QCOMPARE(image.pixelColor(124 + 354, 300), gray);
    // a 7-dot navy line along y = 1 from (478, 1186) to (1894, 1186)
    for (int dy = -3; dy <= 3; ++dy)
        QCOMPARE(image.pixelColor(1000, 1186 + dy), navy());
    QCOMPARE(image.pixelColor(1000, 1186 + 5), white);
    // 1183 is inside the line's 7 dots but off the gray grid line at 1186, so a line that began
    // too early would show as navy.
    QCOMPARE(image.pixelColor(470, 1183), white); // the line starts at the point
    // the square of the "." point at (1894, 124): white inside, navy outline
    QCOMPARE(image.pixelColor(1894, 124), white);
    // The outline runs 7 dots from the centre, clear of the 3 dots the picture's line covers on
    // either side.
    QCOMPARE(image.pixelColor(1894 - 7, 124), navy());
    // the list below the grid: the marked rows maroon, the plain one navy
    const QRect first(50, 1640, 300, 55), second(50, 1700, 300, 55), third(50, 1760, 300, 55);
    QVERIFY(pixelsOf(image, first, maroon()) > 50);
    // Zero navy here shows that the whole row, brackets included, takes the marker's colour.
    QCOMPARE(pixelsOf(image, first, navy()), 0);
    QVERIFY(pixelsOf(image, second, navy()) > 50);
    QCOMPARE(pixelsOf(image, second, maroon()), 0);
    QVERIFY(pixelsOf(image, third, maroon()) > 50);
    // nothing in a second list column
    QCOMPARE(pixelsOf(image, QRect(400, 1640, 300, 180), navy()), 0);
}

QTEST_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
