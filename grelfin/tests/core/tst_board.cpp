// The board: mapping, the grid and its labels, zoom, moving and fitting the
// window, highlight and erase, and clearing the table.
#include "canvas.h"
#include "drawing.h"

#include <QPainter>
#include <QTest>

using grelfin::Drawing;
using grelfin::View;
Q_DECLARE_METATYPE(grelfin::View)

namespace {
const QRgb White = qRgb(255, 255, 255);
const QRgb Gray = qRgb(128, 128, 128);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Navy = qRgb(0, 0, 128);

void fill(Drawing &d, const QList<QStringList> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        d.table().setRow(r + 1, rows[r].value(0), rows[r].value(1), rows[r].value(2));
}

// the board as at start-up
void startUp(Drawing &d)
{
    d.ClearBoard();
    d.startupView();
    d.DrawGrid();
}

const QRect Board(0, 0, 385, 377);

View view(double xmin, double xmax, double ymin, double ymax, int step)
{
    View v;
    v.Xmin = xmin;
    v.Xmax = xmax;
    v.Ymin = ymin;
    v.Ymax = ymax;
    v.Step = int16_t(step);
    v.GridColumns = int16_t(xmax - xmin);
    v.GridRows = int32_t(ymax - ymin);
    return v;
}

bool hasColour(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

const QList<QStringList> ThreePoints = {{"1", "1", "+"}, {"5", "1", ""}, {"5", "4", ""}};
} // namespace

class tst_Board : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupGrid()
    {
        Drawing d;
        startUp(d);
        QCOMPARE(d.view.Step, int16_t(22));
        QCOMPARE(d.view.GridColumns, int16_t(16));
        QCOMPARE(d.view.GridRows, 16);
        const QImage &b = d.board();
        for (int i = 0; i <= 16; ++i) {
            const int at = 24 + 22 * i;
            const QRgb line = i == 8 ? Blue : Gray; // the value 0 is the axis
            QCOMPARE(b.pixel(at, 25), line);
            QCOMPARE(b.pixel(at, 375), line);
            QCOMPARE(b.pixel(25, at), line);
            QCOMPARE(b.pixel(375, at), line);
            if (i < 16)
                QCOMPARE(b.pixel(at + 11, 35), White); // between the lines
            // labels in navy: -8..8 along the top, 8..-8 down the left edge
            QVERIFY2(hasColour(b, QRect(at - 14, 2, 20, 12), Navy), qPrintable(QString::number(i)));
            QVERIFY(hasColour(b, QRect(0, at - 4, 22, 12), Navy));
        }
        QCOMPARE(b.pixel(24, 24), Gray); // corners: the lines run from 24 to 376
        QCOMPARE(b.pixel(376, 376), Gray);
        QCOMPARE(b.pixel(377, 24), White);
        QCOMPARE(b.pixel(380, 100), White); // nothing right of the grid
        QCOMPARE(b.pixel(100, 23), White);
        QCOMPARE(d.penPos(), QPoint(376, 376)); // end of the last horizontal line
    }

    void labelText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "  0";
        QTest::newRow("-8") << -8.0 << " -8";
        QTest::newRow("-12") << -12.0 << "-12";
        QTest::newRow("100") << 100.0 << "100";
        QTest::newRow("-100 not cut") << -100.0 << "-100";
        // lines off the whole numbers name their own value: rounded to whole
        // numbers, -4.5, -3.5, -2.5, -1.5 read "-4 -4 -2 -2"
        QTest::newRow("half below") << -4.5 << "-4.5";
        QTest::newRow("next half") << -3.5 << "-3.5";
        QTest::newRow("half above 0") << 0.5 << "0.5";
        QTest::newRow("typed tenths") << 2.6 << "2.6";
        QTest::newRow("hundredths, halves to even") << -2.25 << "-2.2";
        QTest::newRow("no minus zero") << -0.04 << "0.0";
        QTest::newRow("huge whole") << 1e20 << "1e+20";
    }
    void labelText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(grelfin::labelText(value), text);
    }

    // Which lines carry a label and what it reads, measured as if every
    // character were 6 pixels wide and a line of text 12 high.
    void gridLabels_data()
    {
        QTest::addColumn<View>("view");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::newRow("start-up") << View() << "-8 -7 -6 -5 -4 -3 -2 -1 0 1 2 3 4 5 6 7 8"
                                  << "8 7 6 5 4 3 2 1 0 -1 -2 -3 -4 -5 -6 -7 -8";
        // the fit of (-4.5, 2), (3, -3.5), (1, 4.5): step 44
        QTest::newRow("fitted to half units")
            << view(-4.5, 3, -3.5, 4.5, 44) << "-4.5 -3.5 -2.5 -1.5 -0.5 0.5 1.5 2.5"
            << "4.5 3.5 2.5 1.5 0.5 -0.5 -1.5 -2.5 -3.5";
        // "-14.5" and a gap need 33 pixels: every 5th of lines 13 apart
        QTest::newRow("dense half units")
            << view(-14.5, 13, -3.5, 9.5, 13) << "-14.5 -9.5 -4.5 0.5 5.5 10.5"
            << "9.5 8.5 7.5 6.5 5.5 4.5 3.5 2.5 1.5 0.5 -0.5 -1.5 -2.5 -3.5";
        // a window whose height is not whole: the lines stand for Ymin + 8 - d
        QTest::newRow("height not whole") << view(0, 8, 0, 8.5, 41) << "0 1 2 3 4 5 6 7 8"
                                          << "8 7 6 5 4 3 2 1 0";
        QTest::newRow("dense whole units")
            << view(-20, 20, -20, 20, 8) << "-20 -15 -10 -5 0 5 10 15 20"
            << "20 18 16 14 12 10 8 6 4 2 0 -2 -4 -6 -8 -10 -12 -14 -16 -18 -20";
        // every line in one place: one label, not 17 over each other
        QTest::newRow("step 0") << view(-8, 8, -8, 8, 0) << "0"
                                << "0";
    }
    void gridLabels()
    {
        QFETCH(View, view);
        QFETCH(QString, top);
        QFETCH(QString, left);
        const grelfin::PaintStyle style = grelfin::PaintStyle::board();
        const grelfin::GridLabels labels = grelfin::gridLabels(
            view, style, [](const QString &text) { return 6 * int(text.size()); }, 12, Board);
        QStringList texts;
        for (const grelfin::GridLabel &label : labels.top) {
            texts.append(label.text.trimmed());
            // above its line, 14 pixels to the left of it
            if (label.line * view.Step + 10 + 6 * label.text.size() <= 385)
                QCOMPARE(label.at, QPoint(label.line * view.Step + 10, 2));
            QCOMPARE(label.text.trimmed().toDouble(), view.Xmin + label.line);
        }
        QCOMPARE(texts.join(' '), top);
        texts.clear();
        for (const grelfin::GridLabel &label : labels.left) {
            texts.append(label.text.trimmed());
            if (label.line * view.Step + 20 + 12 <= 377) // not at the board's bottom edge
                QCOMPARE(label.at, QPoint(0, label.line * view.Step + 20));
            QCOMPARE(label.text.trimmed().toDouble(), grelfin::topLineValue(view) - label.line);
        }
        QCOMPARE(texts.join(' '), left);
    }

    void labelsMeasuredOnTheSurfaceOnly()
    {
        // after a clear the grid runs on to 129 columns, far off the board:
        // "-4.5" and a gap fit twice 14 pixels, the unseen "100.5" would not
        View v = view(-4.5, 3, -3.5, 4.5, 14);
        v.GridColumns = 385;
        const auto width = [](const QString &text) { return 6 * int(text.size()); };
        const auto firstThree = [&](int visibleRight) {
            const auto labels = grelfin::gridLabels(v, grelfin::PaintStyle::board(), width, 12,
                                                    QRect(0, 0, visibleRight, 377));
            QStringList texts;
            for (int i = 0; i < 3; ++i)
                texts.append(labels.top.at(i).text.trimmed());
            return texts.join(' ');
        };
        QCOMPARE(firstThree(385), QStringLiteral("-3.5 -1.5 0.5"));
        QCOMPARE(firstThree(1 << 20), QStringLiteral("-4.5 0.5 5.5"));
    }

    void edgeLabelsStayWhole()
    {
        // the window moved far left: the lines of -10.5 and of -4 are the
        // board's last column and row; after a clear the grid runs on below
        View v = view(-18.5, -10.5, -4, 4, 44);
        v.GridRows = 377;
        const auto labels = grelfin::gridLabels(
            v, grelfin::PaintStyle::board(),
            [](const QString &text) { return 6 * int(text.size()); }, 12, Board);
        QCOMPARE(labels.top.last().text, QStringLiteral("-10.5"));
        QCOMPARE(labels.top.last().at, QPoint(385 - 30, 2));
        QCOMPARE(labels.left.at(7).at, QPoint(0, 7 * 44 + 20));
        QCOMPARE(labels.left.at(8).text, QStringLiteral(" -4"));
        QCOMPARE(labels.left.at(8).at, QPoint(0, 377 - 12));
        // lines below the board keep their places, out of sight
        QCOMPARE(labels.left.at(9).at, QPoint(0, 9 * 44 + 20));
    }

    void mapping_data()
    {
        QTest::addColumn<double>("xmin");
        QTest::addColumn<double>("ymin");
        QTest::addColumn<double>("ymax");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("py");
        QTest::newRow("start-up origin") << -8.0 << -8.0 << 8.0 << 22 << 0.0 << 0.0 << 200 << 200;
        QTest::newRow("halves to even") << 0.0 << 0.0 << 4.0 << 1 << 0.5 << 1.5 << 24 << 26;
        QTest::newRow("fractional window") << -2.5 << -0.5 << 3.0 << 10 << 0.0 << 0.0 << 49 << 49;
        // Trunc(3.5 - -0.5) = 4: the base line is the whole part of the height
        QTest::newRow("height cut toward zero")
            << 0.0 << -0.5 << 3.0 << 10 << 0.0 << -0.5 << 24 << 54;
        // 16-bit pixel arithmetic wraps around
        QTest::newRow("x wraps") << 0.0 << 0.0 << 1.0 << 20000 << 2.0 << 0.0 << -25512 << 20024;
        QTest::newRow("base line wraps")
            << 0.0 << 0.0 << 2000.0 << 20 << 0.0 << 0.0 << 24 << -25512;
    }
    void mapping()
    {
        QFETCH(double, xmin);
        QFETCH(double, ymin);
        QFETCH(double, ymax);
        QFETCH(int, step);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, px);
        QFETCH(int, py);
        View v;
        v.Xmin = xmin;
        v.Xmax = xmin + 10;
        v.Ymin = ymin;
        v.Ymax = ymax;
        v.Step = int16_t(step);
        QCOMPARE(int(grelfin::pixelX(v, x)), px);
        QCOMPARE(int(grelfin::pixelY(v, y, grelfin::baseLineY(v))), py);
    }

    void fitWindow_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<double>>("window");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("gridRows");
        QTest::newRow("three points") << ThreePoints << QList<double>{0, 5, 0, 4} << 72 << 5 << 4;
        QTest::newRow("right of the axis still from 0")
            << QList<QStringList>{{"2", "3", "+"}, {"4", "5", ""}} << QList<double>{0, 4, 0, 5}
            << 70 << 4 << 5;
        // widened to whole squares from Xmin and Ymin: every point on the grid
        QTest::newRow("fractional edges")
            << QList<QStringList>{{"-2.5", "1", "+"}, {"3", "-1.5", ""}}
            << QList<double>{-2.5, 3.5, -1.5, 1.5} << 60 << 6 << 3;
        QTest::newRow("height of house.kpt")
            << QList<QStringList>{{"8", "8.5", "+"}} << QList<double>{0, 8, 0, 9} << 39 << 8 << 9;
        QTest::newRow("closing row Y counts") << QList<QStringList>{{"1", "1", "+"}, {"", "-3"}}
                                              << QList<double>{0, 1, -3, 1} << 88 << 1 << 4;
        QTest::newRow("too wide gives step 0")
            << QList<QStringList>{{"400", "1", ""}} << QList<double>{0, 400, 0, 1} << 0 << 400 << 1;
        QTest::newRow("tiny window gets one square") << QList<QStringList>{{"0.001", "0.001", ""}}
                                                     << QList<double>{0, 1, 0, 1} << 353 << 1 << 1;
    }
    void fitWindow()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<double>, window);
        QFETCH(int, step);
        QFETCH(int, columns);
        QFETCH(int, gridRows);
        Drawing d;
        fill(d, rows);
        QCOMPARE(d.FitWindow(), Drawing::FitResult::Fitted);
        QCOMPARE((QList<double>{d.view.Xmin, d.view.Xmax, d.view.Ymin, d.view.Ymax}), window);
        QCOMPARE(int(d.view.Step), step);
        QCOMPARE(int(d.view.GridColumns), columns);
        QCOMPARE(d.view.GridRows, gridRows);
        QCOMPARE(int(d.FirstEmptyRow), rows.size() + 1 - (rows.last().value(0).isEmpty() ? 1 : 0));
    }

    void fitWithoutWidthKeepsWindow_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<Drawing::FitResult>("result");
        QTest::addColumn<bool>("blank"); // the command stopped after clearing the board
        QTest::newRow("all on y = 0") << QList<QStringList>{{"1", "0", "+"}, {"3", "0", ""}}
                                      << Drawing::FitResult::ZeroSize << true;
        QTest::newRow("all X are 0") << QList<QStringList>{{"0", "1", "+"}, {"0", "3", ""}}
                                     << Drawing::FitResult::ZeroSize << true;
        QTest::newRow("no points") << QList<QStringList>{} << Drawing::FitResult::NoPoints << false;
    }
    void fitWithoutWidthKeepsWindow()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(Drawing::FitResult, result);
        QFETCH(bool, blank);
        Drawing d;
        startUp(d);
        d.FitWindow();
        fill(d, rows);
        d.BoardMode = false;
        QCOMPARE(d.DrawCommand(), result);
        QCOMPARE((QList<double>{d.view.Xmin, d.view.Xmax, d.view.Ymin, d.view.Ymax}),
                 (QList<double>{-8, 8, -8, 8}));
        QCOMPARE(d.view.Step, int16_t(22));
        // a failed fit leaves the board blank with the extent of a cleared board
        QCOMPARE(d.view.GridColumns, int16_t(blank ? Drawing::BoardWidth : 16));
        QCOMPARE(d.board().pixel(200, 100), blank ? qRgb(255, 255, 255) : Blue);
        QCOMPARE(d.countLabel(), Drawing::countText(rows.size()));
    }

    void fitMarksNewRowsModified()
    {
        Drawing d;
        fill(d, ThreePoints);
        d.FitWindow();
        QVERIFY(d.Modified); // typed rows found by a fit
        d.Modified = false;
        d.FitWindow();
        QVERIFY(!d.Modified);
        d.Modified = false;
        QCOMPARE(d.RedrawFitted(), Drawing::FitResult::Fitted);
        QVERIFY(!d.Modified);
    }

    void zoom_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("after");
        QTest::newRow("in from start-up") << 22 << true << 44;
        QTest::newRow("in keeps 0") << 0 << true << 0;
        QTest::newRow("in stops before 16 bits") << 16384 << true << 16384;
        QTest::newRow("out at 8") << 8 << false << 4;
        QTest::newRow("out at 7 does nothing") << 7 << false << 7;
        QTest::newRow("out cuts toward zero") << 45 << false << 22;
    }
    void zoom()
    {
        QFETCH(int, before);
        QFETCH(bool, in);
        QFETCH(int, after);
        Drawing d;
        startUp(d);
        d.view.Step = int16_t(before);
        if (in)
            d.ZoomIn();
        else
            d.ZoomOut();
        QCOMPARE(int(d.view.Step), after);
    }

    void zoomInStopsBeforePixelsOverflow()
    {
        Drawing d;
        startUp(d);
        fill(d, {{"1000", "1", "+"}});
        d.FirstEmptyRow = 2;
        int steps = 0;
        while (d.ZoomIn())
            ++steps;
        // (1000 + 8) x 22 x 2^steps + 24 must still be a 16-bit value
        QCOMPARE(steps, 0);
        QCOMPARE(d.view.Step, int16_t(22));
        d.table().setRow(1, "1", "1", "+");
        while (d.ZoomIn())
            ++steps;
        // the base line 16 x 22 x 128 + 24 would not fit
        QCOMPARE(int(d.view.Step), 22 * 64);
        QCOMPARE(steps, 6);
    }

    void zoomInFillsBoard()
    {
        Drawing d;
        startUp(d);
        d.ZoomIn();
        // after the clear the grid covers the whole board; labels from -8 on
        QCOMPARE(d.board().pixel(24 + 8 * 44, 100), Blue);
        QCOMPARE(d.board().pixel(24 + 44 * 8, 376), Blue);
        QCOMPARE(d.board().pixel(384, 24 + 44 * 8), Blue);
        QCOMPARE(d.board().pixel(24 + 7 * 44 + 22, 100), White);
    }

    void moveWindow_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QPoint>("axisAt");
        QTest::newRow("right") << 1 << 0 << QPoint(24 + 7 * 22, 100);
        QTest::newRow("left") << -1 << 0 << QPoint(24 + 9 * 22, 100);
        QTest::newRow("up") << 0 << 1 << QPoint(100, 24 + 9 * 22);
        QTest::newRow("down") << 0 << -1 << QPoint(100, 24 + 7 * 22);
    }
    void moveWindow()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(QPoint, axisAt);
        Drawing d;
        startUp(d);
        d.MoveWindow(dx, dy);
        QCOMPARE(d.view.Xmin, -8.0 + dx);
        QCOMPARE(d.view.Xmax, 8.0 + dx);
        QCOMPARE(d.view.Ymin, -8.0 + dy);
        QCOMPARE(d.view.Ymax, 8.0 + dy);
        // no points: the grid is drawn again over the old one, the lines stay put
        QCOMPARE(d.board().pixel(axisAt), Blue);
        QCOMPARE(d.board().pixel(dx ? QPoint(200, 211) : QPoint(211, 200)), Gray);
    }

    void polylineAndSquare()
    {
        Drawing d;
        startUp(d);
        fill(d, ThreePoints);
        d.BoardMode = false;
        QCOMPARE(d.DrawCommand(), Drawing::FitResult::Fitted);
        const QImage &b = d.board();
        // (1, 1) -> (96, 240), (5, 1) -> (384, 240), (5, 4) -> (384, 24)
        QCOMPARE(b.pixel(240, 240), Navy);
        QCOMPARE(b.pixel(240, 241), Navy);
        QCOMPARE(b.pixel(383, 130), Navy);
        QCOMPARE(b.pixel(60, 240), Gray); // nothing leads to the "+" point
        QCOMPARE(b.pixel(250, 244), White);

        // a "." point, here the first one: a small square around it
        Drawing dot;
        startUp(dot);
        fill(dot, {{"2", "2", "."}});
        dot.FirstEmptyRow = 2;
        dot.DrawPicture();
        const QPoint at(24 + 10 * 22, 376 - 10 * 22); // (244, 156)
        QCOMPARE(dot.board().pixel(at), White);
        QCOMPARE(dot.board().pixel(at + QPoint(-3, 0)), Navy);
        QCOMPARE(dot.board().pixel(at + QPoint(3, 0)), Navy);
        QCOMPARE(dot.board().pixel(at + QPoint(0, -3)), Navy);
        QCOMPARE(dot.board().pixel(at + QPoint(0, 3)), Navy);
        QCOMPARE(dot.board().pixel(at + QPoint(6, 6)), White);
    }

    void firstLineStartsAtGridCorner()
    {
        Drawing d;
        startUp(d);
        fill(d, {{"0", "0", ""}});
        d.FirstEmptyRow = 2;
        d.DrawPicture();
        // from (376, 376) to the origin (200, 200)
        QCOMPARE(d.board().pixel(288, 288), Navy);
    }

    void highlightAndErase()
    {
        Drawing d;
        startUp(d);
        fill(d, ThreePoints);
        d.BoardMode = false;
        d.DrawCommand();
        const QImage before = d.board().copy();

        d.HighlightSegment(2); // (1, 1) -> (5, 1)
        QVERIFY(d.HighlightShown);
        QCOMPARE(d.board().pixel(240, 240), qRgb(255, 0, 128)); // red XOR navy
        QCOMPARE(d.board().pixel(200, 200), before.pixel(200, 200));

        d.HighlightSegment(3); // the previous one is removed first
        QCOMPARE(d.board().pixel(240, 240), before.pixel(240, 240));
        QVERIFY(d.board().pixel(383, 130) != before.pixel(383, 130));

        d.HighlightSegment(1); // a "+" row: nothing leads to it
        QVERIFY(!d.HighlightShown);
        QCOMPARE(d.board(), before);
    }

    void highlightFromOrigin()
    {
        Drawing d;
        startUp(d);
        fill(d, {{"4", "0", ""}, {"4", "4", ""}});
        d.BoardMode = false;
        d.DrawCommand(); // window 0..4 x 0..4, step 88
        const QImage before = d.board().copy();
        d.HighlightSegment(1);
        // from the origin (24, 376) to (4, 0) at (376, 376)
        QVERIFY(d.board().pixel(200, 376) != before.pixel(200, 376));
        d.HighlightSegment(1);
        d.HighlightSegment(2);
        d.HighlightSegment(2);
        QVERIFY(d.HighlightShown);
        d.DrawPicture();
        QVERIFY(!d.HighlightShown);
        QCOMPARE(d.board(), before);
    }

    void clearTableRestoresStartup()
    {
        Drawing d;
        startUp(d);
        const QImage startup = d.board().copy();
        fill(d, ThreePoints);
        d.BoardMode = false;
        d.DrawCommand();
        d.Modified = true;
        d.BaseName = "house";
        d.NextRow = 9;
        d.ClearTable();
        QCOMPARE(d.CountPoints(), 0);
        QCOMPARE(d.table().cell(0, 0), QString("   X"));
        QCOMPARE(d.board(), startup);
        QCOMPARE(int(d.NextRow), 1);
        QCOMPARE(int(d.FirstEmptyRow), 1);
        QCOMPARE(d.countLabel(), QString("   0 строк"));
        QCOMPARE(d.caption(), QString("Рисуем по координатам. Файл Безымянный"));
        QVERIFY(d.Modified); // clearing leaves these alone
        QCOMPARE(d.BaseName, QString("house"));
        QCOMPARE(d.PictureName, QString()); // the sheets' and files' title
    }

    // house.kpt is 8 by 8.5: each point sits on the crossing of the lines
    // labelled with its coordinates, and no part of the picture leaves the
    // squared area, also when the window is moved under it
    void houseOnItsLabelledLines()
    {
        Drawing d;
        d.ClearBoard();
        QCOMPARE(d.loadFrom(GRELFIN_START_DATA "/pict/house.kpt"), QString());
        const grelfin::PaintStyle style = grelfin::PaintStyle::board();
        const auto labelLine = [&](const QList<grelfin::GridLabel> &labels, const QString &text) {
            for (const grelfin::GridLabel &label : labels)
                if (label.text.trimmed() == text)
                    return label.line * d.view.Step + style.margin;
            return -1;
        };
        const grelfin::GridLabels labels = grelfin::gridLabels(
            d.view, style, [](const QString &text) { return 6 * int(text.size()); }, 12, Board);
        const int x1 = labelLine(labels.top, "1"), x7 = labelLine(labels.top, "7");
        const int y1 = labelLine(labels.left, "1"), y5 = labelLine(labels.left, "5");
        QVERIFY(x1 > 0 && x7 > 0 && y1 > 0 && y5 > 0);
        // the walls x = 1 and x = 7 and the floor y = 1 run along those lines
        const int half = d.view.Step / 2;
        QCOMPARE(d.board().pixel(x1, y1 - half), Navy);
        QCOMPARE(d.board().pixel(x7, y5 + half), Navy);
        QCOMPARE(d.board().pixel(x1 + half, y1), Navy);
        QCOMPARE(d.board().pixel(x1 - half, y1), Gray);         // left of the house: only the line
        QCOMPARE(d.board().pixel(x1 + half, y5 - half), White); // inside, above the roof's foot

        for (int move = 0; move < 2; ++move) {
            if (move == 1)
                d.MoveWindow(0, -1); // the chimney's top goes above the top line
            QImage grid(d.board().size(), d.board().format());
            grid.setDotsPerMeterX(d.board().dotsPerMeterX());
            grid.setDotsPerMeterY(d.board().dotsPerMeterY());
            grid.fill(Qt::white);
            {
                QPainter painter(&grid);
                grelfin::Canvas canvas(painter);
                grelfin::paintGrid(canvas, d.view, style);
            }
            const QRect area = grelfin::pictureArea(d.view, style);
            for (int y = 0; y < grid.height(); ++y)
                for (int x = 0; x < grid.width(); ++x)
                    if (!area.contains(x, y) && grid.pixel(x, y) != d.board().pixel(x, y))
                        QFAIL(qPrintable(QString("picture at (%1, %2) after %3 moves, "
                                                 "outside the grid")
                                             .arg(x)
                                             .arg(y)
                                             .arg(move)));
            QVERIFY(area.top() >= 20 && area.left() >= 20); // the label strips stay clear
        }
        // the highlight of the chimney's side, now running above the grid,
        // stays off the labels too, and erasing it restores the board
        const QImage moved = d.board().copy();
        d.HighlightSegment(19); // (5.5, 7) -> (5.5, 8.5)
        QVERIFY(d.board() != moved);
        const QRect area = grelfin::pictureArea(d.view, style);
        for (int y = 0; y < moved.height(); ++y)
            for (int x = 0; x < moved.width(); ++x)
                if (!area.contains(x, y) && moved.pixel(x, y) != d.board().pixel(x, y))
                    QFAIL(qPrintable(QString("highlight at (%1, %2)").arg(x).arg(y)));
        d.HighlightSegment(18); // a "+" row: the shown one is erased
        QCOMPARE(d.board(), moved);
    }
};

QTEST_MAIN(tst_Board)
#include "tst_board.moc"
