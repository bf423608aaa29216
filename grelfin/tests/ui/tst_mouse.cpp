// Mouse entry through the main window: strokes, the rubber line and the modes.
#include "Form1.h"
#include "mouseentry.h"
#include "prompt.h"
#include "startfolder.h"

#include <QDirIterator>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace Prompt = grelfin::Prompt;

namespace {

// Board pixel of a grid node in the start-up view (step 22, window -8..8).
QPoint node(int x, int y)
{
    // The y term is subtracted because widget pixels grow downward: node(0, 0) gives (200, 200)
    // and node(1, 1) gives (222, 178). It holds only until the view is zoomed or moved.
    return QPoint(24 + (x + 8) * 22, 376 - (y + 8) * 22);
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so every case
// starts with a new form in its own folder.
class TestMouse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Prompt::setTestMode(true); }
    void init();
    void cleanup();
    void strokeAddsRowsInBoardMode();
    void rubberLineFollowsAndStaysAsStroke();
    void tableModeIgnoresTheMouse_data();
    void tableModeIgnoresTheMouse();
    void keyInTableDuringStrokeEndsIt();
    void commandKeyDuringStrokeEndsIt_data();
    void commandKeyDuringStrokeEndsIt();
    void overflowIsTold();

private:
    // Looked up by object name at every call, since the form is rebuilt for each case and a kept
    // pointer would dangle.
    QWidget *board() const { return m_form->findChild<QWidget *>(QStringLiteral("Image1")); }
    QStringList rows() const;
    void stroke(QPoint from, QPoint to);

    // Declared before the form so that the form is destroyed first even when cleanup() has not
    // run.
    std::unique_ptr<QTemporaryDir> m_start;
    std::unique_ptr<Form1> m_form;
};

void TestMouse::init()
{
    m_start = std::make_unique<QTemporaryDir>();
    QVERIFY(copyStartFolder(m_start->path()));
    // The folder must be filled and current before Form1 is constructed, so that relative paths
    // used during start-up resolve inside it.
    QVERIFY(QDir::setCurrent(m_start->path()));
    // Cleared before the form exists, so the prompt counts checked later also include anything
    // shown during construction.
    Prompt::clearRecord();
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMouse::cleanup()
{
    m_form.reset();
    Prompt::clearRecord();
    QVERIFY(QDir::setCurrent(QDir::tempPath())); // Windows keeps a current folder
    m_start.reset();
}

// Gives each row as "first|second|third", stopping at the first row whose first cell is empty;
// rows after such a gap are not reported.
QStringList TestMouse::rows() const
{
    const QAbstractItemModel *model =
        m_form->findChild<QTableView *>(QStringLiteral("StringGrid1"))->model();
    QStringList texts;
    for (int r = 0; r < model->rowCount() && !model->index(r, 0).data().toString().isEmpty(); ++r)
        texts << model->index(r, 0).data().toString() + '|' + model->index(r, 1).data().toString() +
                     '|' + model->index(r, 2).data().toString();
    return texts;
}

// Sends the midpoint as an extra move. From node(1, 1) to node(4, 1) it is (255, 178), between two
// nodes, and the expected rows show that it must not be stored.
void TestMouse::stroke(QPoint from, QPoint to)
{
    QTest::mousePress(board(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(board(), (from + to) / 2);
    QTest::mouseMove(board(), to);
    QTest::mouseRelease(board(), Qt::LeftButton, Qt::NoModifier, to);
}

void TestMouse::strokeAddsRowsInBoardMode()
{
    stroke(node(1, 1), node(4, 1));
    // The "+" marks the row that starts a stroke; the row that ends it has an empty third cell.
    QCOMPARE(rows(), (QStringList{"  1.0|  1.0|+", "  4.0|  1.0|"}));
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("   2 строк"));
    QVERIFY(m_form->drawing().Modified);

    // pressed at the end of the last stroke: only its end is added
    stroke(node(4, 1), node(4, 3));
    QCOMPARE(rows(), (QStringList{"  1.0|  1.0|+", "  4.0|  1.0|", "  4.0|  3.0|"}));
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("   3 строк"));
    QCOMPARE(Prompt::shown().size(), 0);
}

void TestMouse::rubberLineFollowsAndStaysAsStroke()
{
    const QImage before = m_form->drawing().board();
    // Both ends lie on the pixel diagonal, (90, 90) to (310, 310), so the line crosses the origin
    // at (200, 200). The probed pixel is (201, 199), just beside its centre.
    const QPoint from = node(-5, 5), to = node(5, -5);
    QTest::mousePress(board(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(board(), to);
    QVERIFY(m_form->drawing().board() != before);
    // moved elsewhere: the rubber line through the origin is gone again
    QTest::mouseMove(board(), node(-3, 3));
    QCOMPARE(m_form->drawing().board().pixelColor(node(0, 0) + QPoint(1, -1)),
             before.pixelColor(node(0, 0) + QPoint(1, -1)));
    // The last move was to node(-3, 3), so the stroke reaches the origin only if its end is taken
    // from the release position.
    QTest::mouseRelease(board(), Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(m_form->drawing().board().pixelColor(node(0, 0) + QPoint(1, -1)), QColor(255, 0, 0));
    // the board widget shows the bitmap
    const QImage shown = board()->grab().toImage();
    QCOMPARE(shown.pixelColor(node(0, 0) + QPoint(1, -1)), QColor(255, 0, 0));
}

void TestMouse::tableModeIgnoresTheMouse_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mode picture") << "Image2";
    QTest::newRow("table click") << "StringGrid1";
}

void TestMouse::tableModeIgnoresTheMouse()
{
    QFETCH(QString, how);
    // Table mode is reached in two ways: a real click on the button, or a direct call of the
    // grid's click handler.
    if (how == QLatin1String("Image2"))
        QTest::mouseClick(m_form->findChild<QToolButton *>(how), Qt::LeftButton);
    else
        m_form->StringGrid1Click();
    QVERIFY(!m_form->drawing().BoardMode);
    const QImage before = m_form->drawing().board();
    stroke(node(1, 1), node(4, 1));
    QCOMPARE(rows(), QStringList());
    QCOMPARE(m_form->drawing().board(), before);
    QVERIFY(!m_form->drawing().Modified);
    // The int conversion gives QCOMPARE two operands of the same type.
    QCOMPARE(int(m_form->drawing().FirstEmptyRow), 1);
}

void TestMouse::keyInTableDuringStrokeEndsIt()
{
    const QImage before = m_form->drawing().board();
    QTest::mousePress(board(), Qt::LeftButton, Qt::NoModifier, node(1, 1));
    QTest::mouseMove(board(), node(4, 3));
    // the table keeps the focus while the board is pressed: Down moves its cell
    QTest::keyClick(m_form->findChild<QTableView *>(QStringLiteral("StringGrid1")), Qt::Key_Down);
    QVERIFY(!m_form->drawing().BoardMode);
    // The stroke is already over here, so neither this release nor the move after it may add a row
    // or draw. Only the starting row remains.
    QTest::mouseRelease(board(), Qt::LeftButton, Qt::NoModifier, node(4, 3));
    QTest::mouseMove(board(), node(-3, -3));
    QCOMPARE(m_form->drawing().board(), before);
    QCOMPARE(rows(), QStringList{"  1.0|  1.0|+"});
}

void TestMouse::commandKeyDuringStrokeEndsIt_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F4 draw") << int(Qt::Key_F4);
    QTest::newRow("F5 zoom in") << int(Qt::Key_F5);
    QTest::newRow("F6 zoom out") << int(Qt::Key_F6);
}

void TestMouse::commandKeyDuringStrokeEndsIt()
{
    // a key that redraws the board while the button is held: the stroke ends
    // there, and later moves leave the redrawn board alone
    QFETCH(int, key);
    QTest::mousePress(board(), Qt::LeftButton, Qt::NoModifier, node(1, 1));
    QTest::mouseMove(board(), node(4, 3));
    QVERIFY(m_form->FormKeyDown(key));
    QCoreApplication::processEvents(); // the key's command runs queued
    // Taken after the queued command has run; an earlier copy would differ from the final board
    // because of the redraw itself.
    const QImage redrawn = m_form->drawing().board();
    QTest::mouseMove(board(), node(-3, -3));
    QTest::mouseMove(board(), node(5, -2));
    QCOMPARE(m_form->drawing().board(), redrawn);
}

void TestMouse::overflowIsTold()
{
    grelfin::Drawing &drawing = m_form->drawing();
    for (int r = 1; r <= 255; ++r)
        drawing.table().setRow(r, QStringLiteral("1"), QStringLiteral("1"), QString());
    // The rows were written straight into the table, so the counter is set by hand to match: 255
    // filled rows make 256 the first empty one.
    drawing.FirstEmptyRow = 256;
    drawing.NextRow = 0;
    stroke(node(2, 2), node(3, 3));
    const QList<Prompt::Shown> shown = Prompt::shown();
    // One stroke brings two points, and two messages are expected for it.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().text, QStringLiteral("Переполнение.."));
    QCOMPARE(shown.first().icon, Prompt::Icon::Information);
    // Still "1": the refused points must not overwrite the last row or advance the counter.
    QCOMPARE(drawing.table().cell(255, 0), QStringLiteral("1"));
    QCOMPARE(int(drawing.FirstEmptyRow), 256);
}

// Supplies main() with the application object that widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMouse)
#include "tst_mouse.moc"
