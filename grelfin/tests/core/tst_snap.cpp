// Mouse entry in the core: snapping, strokes and the rubber line.
#include "boardpaint.h"
#include "drawing.h"
#include "mouseentry.h"

#include <QtTest>

using namespace grelfin;

namespace {

// The board as at start-up: window -8..8, step 22, grid drawn.
void startUp(Drawing &drawing)
{
    // Tests that compare boards run this on a second Drawing too, so both must start from the same
    // pixels.
    drawing.ClearBoard();
    drawing.startupView();
    drawing.DrawGrid();
}

// Board pixel of a grid node in the start-up view.
QPoint node(double x, double y)
{
    // Pixel y grows downwards and table y upwards, so y is taken off the bottom line, 24 + 16 * 22
    // = 376. Node (1, 1) is 24 + 198 = 222 across and 376 - 198 = 178 down.
    return QPoint(int(24 + (x + 8) * 22), int(376 - (y + 8) * 22));
}

struct Mouse
{
    // What a press stores must still be there for the move and the release, although each handler
    // call gets a new Stroke. The handlers therefore write through the Stroke into these fields,
    // and the Mouse has to outlive it.
    bool Dragging = false;
    QPoint Anchor, RubberEnd;
    Stroke stroke() { return {Dragging, Anchor, RubberEnd}; }
};

// One press, drag and release; returns the messages said, in order.
QStringList strokeOn(Drawing &drawing, Mouse &mouse, QPoint from, QPoint to)
{
    QStringList said;
    const QString down = MouseDown(drawing, mouse.stroke(), from);
    // A move halfway leaves a rubber line that the next move has to erase, so each stroke also
    // exercises the redraw.
    MouseMove(drawing, mouse.stroke(), (from + to) / 2);
    MouseMove(drawing, mouse.stroke(), to);
    const QString up = MouseUp(drawing, mouse.stroke(), to);
    // An empty string means that nothing was said, so a stroke without trouble returns an empty
    // list.
    for (const QString &text : {down, up})
        if (!text.isEmpty())
            said << text;
    return said;
}

QStringList rows(const Drawing &drawing)
{
    QStringList texts;
    // Reading stops at the first row with an empty X cell, so rows behind a gap would not be
    // listed. The bound is tested first, which keeps cell() within the table when it is full.
    for (int r = 1; r <= PointTable::Rows && !drawing.table().cell(r, 0).isEmpty(); ++r)
        texts << drawing.table().cell(r, 0) + '|' + drawing.table().cell(r, 1) + '|' +
                     drawing.table().cell(r, 2);
    return texts;
}

View view(double xmin, double ymin, double ymax, int step)
{
    View v;
    v.Xmin = xmin;
    // The width is fixed at 16 because the cases vary the left edge, the heights and the step.
    v.Xmax = xmin + 16;
    v.Ymin = ymin;
    v.Ymax = ymax;
    v.Step = int16_t(step);
    return v;
}

} // namespace

// The tests that draw build their own Drawing and Mouse, so no slot depends on what another left
// behind. Qt Test runs a slot once for each row of the _data slot that shares its name.
class TestSnap : public QObject
{
    Q_OBJECT

private slots:
    void snapPoint_data();
    void snapPoint();
    void strokes_data();
    void strokes();
    void overflowAt255();
    void zeroStepIgnoresTheStroke();
    void tableModeChangesNothing();
    void tableModeDuringStrokeEndsIt();
    void rubberLineLeavesBoardUnchanged();
    void releaseLeavesRedStroke();
    void secondPressLeavesNoRubberLine();
};

void TestSnap::snapPoint_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPointF>("snapped");

    const View start = view(-8, -8, 8, 22);
    // (35 - 24) / 22 is 0.5 units right of the left edge at -8.
    QTest::newRow("x 35: -7.5") << start << QPoint(35, 376) << QPointF(-7.5, -8);
    // Snapping rounds to half units: 6 / 22 gives -7.73, which is -15.45 halves, rounded to -15.
    // One pixel to the left, -15.55 halves round to -16.
    QTest::newRow("x 30: -7.73 to -7.5") << start << QPoint(30, 376) << QPointF(-7.5, -8);
    QTest::newRow("x 29: -7.77 to -8.0") << start << QPoint(29, 376) << QPointF(-8, -8);
    QTest::newRow("node (1, 1)") << start << node(1, 1) << QPointF(1, 1);
    QTest::newRow("y between nodes") << start << QPoint(200, 189) << QPointF(0, 0.5);
    // Points outside the window are not held at its edge: 24 pixels left of it is -9.09, snapped
    // to -9.
    QTest::newRow("left of the grid") << start << QPoint(0, 0) << QPointF(-9, 9);
    // The bottom line is at 24 + 4 * 4 = 40. One pixel of 4 is 0.25 units or 0.5 halves, and a tie
    // goes to the even 0.
    QTest::newRow("half of a half to even, down")
        << view(0, 0, 4, 4) << QPoint(25, 40) << QPointF(0, 0);
    // Three pixels are 0.75 units or 1.5 halves, and here the even neighbour is 2, so x becomes 1.
    // Rounding ties always up or always down would fail one of the two cases.
    QTest::newRow("half of a half to even, up")
        << view(0, 0, 4, 4) << QPoint(27, 38) << QPointF(1, 0.5);
    // 20000 units are 40000 halves, which as a 16-bit number is 40000 - 65536 = -25536, or -12768
    // units.
    QTest::newRow("16-bit wrap of the half units")
        << view(20000, 0, 4, 1) << QPoint(24, 28) << QPointF(-12768, 0);
}

void TestSnap::snapPoint()
{
    QFETCH(View, view);
    QFETCH(QPoint, pixel);
    QFETCH(QPointF, snapped);
    const std::optional<QPointF> point = SnapPoint(view, pixel.x(), pixel.y());
    QVERIFY(point);
    QCOMPARE(*point, snapped);
}

void TestSnap::strokes_data()
{
    QTest::addColumn<QList<QLine>>("strokes"); // in table units
    QTest::addColumn<QStringList>("table");

    QTest::newRow("(1,1) to (4,1)")
        << QList<QLine>{QLine(1, 1, 4, 1)} << QStringList{"  1.0|  1.0|+", "  4.0|  1.0|"};
    // A press on the last point adds no row, so two strokes give three rows and the pen stays
    // down.
    QTest::newRow("second stroke at the last point continues")
        << QList<QLine>{QLine(1, 1, 4, 1), QLine(4, 1, 4, 3)}
        << QStringList{"  1.0|  1.0|+", "  4.0|  1.0|", "  4.0|  3.0|"};
    QTest::newRow("second stroke elsewhere starts anew")
        << QList<QLine>{QLine(1, 1, 4, 1), QLine(-2, -3, -5, 0)}
        << QStringList{"  1.0|  1.0|+", "  4.0|  1.0|", " -2.0| -3.0|+", " -5.0|  0.0|"};
    QTest::newRow("click: two equal rows")
        << QList<QLine>{QLine(2, 2, 2, 2)} << QStringList{"  2.0|  2.0|+", "  2.0|  2.0|"};
    // The press adds nothing here but the release still does, hence the repeated row.
    QTest::newRow("click at the last point: one row")
        << QList<QLine>{QLine(1, 1, 4, 1), QLine(4, 1, 4, 1)}
        << QStringList{"  1.0|  1.0|+", "  4.0|  1.0|", "  4.0|  1.0|"};
    // The last point of a fresh drawing equals (0, 0), so this press counts as a continuation: the
    // start gets no row, and the end no "+".
    QTest::newRow("first press at (0, 0) continues")
        << QList<QLine>{QLine(0, 0, 3, 2)} << QStringList{"  3.0|  2.0|"};
}

void TestSnap::strokes()
{
    QFETCH(QList<QLine>, strokes);
    QFETCH(QStringList, table);

    Drawing drawing;
    startUp(drawing);
    // The spy is attached after startUp, so changes of the label during the setup are not counted.
    QSignalSpy label(&drawing, &Drawing::countLabelChanged);
    Mouse mouse;
    // Drawing and Mouse are kept between the strokes, since whether a press continues depends on
    // the point the stroke before it ended at.
    for (const QLine &s : strokes)
        QCOMPARE(strokeOn(drawing, mouse, node(s.x1(), s.y1()), node(s.x2(), s.y2())),
                 QStringList());
    QCOMPARE(rows(drawing), table);
    QCOMPARE(int(drawing.FirstEmptyRow), table.size() + 1);
    QCOMPARE(int(drawing.NextRow), table.size() + 1);
    QCOMPARE(drawing.countLabel(), Drawing::countText(int(table.size())));
    QVERIFY(!label.isEmpty());
    QVERIFY(drawing.Modified);
    QVERIFY(!mouse.Dragging);
    const QLine last = strokes.last();
    // The last point is kept in table units, not in pixels.
    QCOMPARE(drawing.LastPointX, double(last.x2()));
    QCOMPARE(drawing.LastPointY, double(last.y2()));
}

void TestSnap::overflowAt255()
{
    Drawing drawing;
    startUp(drawing);
    for (int r = 1; r <= 254; ++r)
        drawing.table().setRow(r, QStringLiteral("1"), QStringLiteral("1"), QString());
    // The rows went straight into the table, so the test moves both counters itself.
    drawing.FirstEmptyRow = 255;
    drawing.NextRow = 255;
    Mouse mouse;

    // the press fills row 255; the release finds the table full
    QCOMPARE(strokeOn(drawing, mouse, node(2, 2), node(3, 3)), QStringList{overflowMessage()});
    QCOMPARE(drawing.table().cell(255, 0), QStringLiteral("  2.0"));
    QCOMPARE(drawing.table().cell(255, 2), QStringLiteral("+"));
    // This counter goes on to 256 where NextRow wraps, so it is the one that can tell a full table
    // from an empty one.
    QCOMPARE(int(drawing.FirstEmptyRow), 256);
    QCOMPARE(int(drawing.NextRow), 0); // 8-bit, wrapped
    QCOMPARE(drawing.countLabel(), QStringLiteral(" 255 строк"));
    // the release still records its point and the change
    QCOMPARE(drawing.LastPointX, 3.0);
    QVERIFY(drawing.Modified);

    // QImage shares its pixels until one copy is painted on, so this one keeps the board as it is
    // now.
    const QImage before = drawing.board();
    // With the table full both the press and the release report it, so the message comes twice.
    QCOMPARE(strokeOn(drawing, mouse, node(5, 5), node(6, 6)),
             (QStringList{overflowMessage(), overflowMessage()}));
    QVERIFY(!mouse.Dragging);
    QCOMPARE(drawing.board(), before); // no stroke follows a refused press
    QCOMPARE(int(drawing.FirstEmptyRow), 256);
    QCOMPARE(drawing.table().cell(255, 0), QStringLiteral("  2.0"));
    // NextRow has wrapped to 0, which is the title row. A refused stroke written there would
    // overwrite the heading.
    QCOMPARE(drawing.table().cell(0, 0), PointTable::title(0));
}

void TestSnap::zeroStepIgnoresTheStroke()
{
    Drawing drawing;
    startUp(drawing);
    drawing.view.Step = 0; // a window wider than 361 units
    const QImage before = drawing.board();
    Mouse mouse;
    // The press reports the missing step and starts no drag, so the release has nothing to add and
    // stays silent.
    QCOMPARE(strokeOn(drawing, mouse, QPoint(50, 50), QPoint(90, 90)),
             QStringList{noStepMessage()});
    QVERIFY(!mouse.Dragging);
    QCOMPARE(rows(drawing), QStringList());
    QCOMPARE(int(drawing.FirstEmptyRow), 1);
    QVERIFY(!drawing.Modified);
    QCOMPARE(drawing.board(), before);
}

void TestSnap::tableModeChangesNothing()
{
    Drawing drawing;
    startUp(drawing);
    drawing.BoardMode = false;
    const QImage before = drawing.board();
    Mouse mouse;
    QCOMPARE(strokeOn(drawing, mouse, node(1, 1), node(4, 1)), QStringList());
    QVERIFY(!mouse.Dragging);
    QCOMPARE(rows(drawing), QStringList());
    QCOMPARE(int(drawing.FirstEmptyRow), 1);
    QVERIFY(!drawing.Modified);
    QCOMPARE(drawing.board(), before);
}

void TestSnap::tableModeDuringStrokeEndsIt()
{
    Drawing drawing;
    startUp(drawing);
    const QImage before = drawing.board();
    Mouse mouse;
    QCOMPARE(MouseDown(drawing, mouse.stroke(), node(1, 1)), QString());
    MouseMove(drawing, mouse.stroke(), node(4, 3));
    drawing.BoardMode = false; // the table took over while the button was down
    QCOMPARE(MouseUp(drawing, mouse.stroke(), node(4, 3)), QString());
    QVERIFY(!mouse.Dragging);
    QCOMPARE(drawing.board(), before); // the rubber line is gone
    // The press had already stored its row, and ending the stroke early does not take it back.
    QCOMPARE(rows(drawing), QStringList{"  1.0|  1.0|+"});
    // Storing the press's row does not set Modified; a completed release does.
    QVERIFY(!drawing.Modified);
    // moves of the released mouse draw nothing
    MouseMove(drawing, mouse.stroke(), node(-3, -3));
    QCOMPARE(drawing.board(), before);
}

void TestSnap::rubberLineLeavesBoardUnchanged()
{
    Drawing drawing;
    startUp(drawing);
    const QImage before = drawing.board();
    Mouse mouse;
    QCOMPARE(MouseDown(drawing, mouse.stroke(), QPoint(100, 100)), QString());
    QCOMPARE(drawing.board(), before); // the press draws nothing
    for (const QPoint to : {QPoint(150, 120), QPoint(300, 40), QPoint(101, 350)}) {
        MouseMove(drawing, mouse.stroke(), to);
        const QPoint middle = (QPoint(100, 100) + to) / 2;
        // Comparing with the first board, not the one after the previous move, works because each
        // move first erases the line before it.
        QVERIFY(drawing.board().pixelColor(middle) != before.pixelColor(middle));
    }
    // erasing the last rubber line by hand gives back the board as it was
    DrawRubberLine(drawing.board(), mouse.Anchor, mouse.RubberEnd, true);
    // With true as the last argument the line inverts the pixels, so drawing it again between the
    // same ends restores them.
    QCOMPARE(drawing.board(), before);
}

void TestSnap::releaseLeavesRedStroke()
{
    Drawing drawing;
    startUp(drawing);
    Mouse mouse;
    // the last move is not at the release: no inverted pixels may stay behind
    QCOMPARE(MouseDown(drawing, mouse.stroke(), QPoint(60, 300)), QString());
    MouseMove(drawing, mouse.stroke(), QPoint(60, 100));
    QCOMPARE(MouseUp(drawing, mouse.stroke(), QPoint(300, 300)), QString());

    Drawing expected;
    startUp(expected);
    // The stroke is drawn between the raw pixels, not between the snapped points that go into the
    // table.
    DrawRubberLine(expected.board(), QPoint(60, 300), QPoint(300, 300), false);
    QCOMPARE(drawing.board(), expected.board());
    const QImage &board = drawing.board();
    // The line is three pixels thick, 299 to 301. The grid lines nearby are at 288 and 310, so the
    // white sample at 303 is plain ground.
    QCOMPARE(board.pixelColor(150, 299), QColor(255, 0, 0));
    QCOMPARE(board.pixelColor(150, 300), QColor(255, 0, 0));
    QCOMPARE(board.pixelColor(150, 301), QColor(255, 0, 0));
    QCOMPARE(board.pixelColor(150, 303), QColor(Qt::white));
}

void TestSnap::secondPressLeavesNoRubberLine()
{
    Drawing drawing;
    startUp(drawing);
    Mouse mouse;
    QCOMPARE(MouseDown(drawing, mouse.stroke(), node(-5, -5)), QString());
    MouseMove(drawing, mouse.stroke(), node(5, -5));
    // another button goes down before the first comes up
    QCOMPARE(MouseDown(drawing, mouse.stroke(), node(-5, 5)), QString());
    MouseMove(drawing, mouse.stroke(), node(5, 5));
    QCOMPARE(MouseUp(drawing, mouse.stroke(), node(5, 5)), QString());

    Drawing expected;
    startUp(expected);
    DrawRubberLine(expected.board(), node(-5, 5), node(5, 5), false);
    QCOMPARE(drawing.board(), expected.board());
    // The first press keeps its row although its stroke was never finished, and the second press
    // starts anew with its own "+".
    QCOMPARE(rows(drawing), (QStringList{" -5.0| -5.0|+", " -5.0|  5.0|+", "  5.0|  5.0|"}));
}

QTEST_MAIN(TestSnap)
#include "tst_snap.moc"
