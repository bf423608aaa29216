// The segment check: segments of rows, comparison and the board's differences.
#include "drawing.h"
#include "kptfile.h"
#include "pointtable.h"
#include "segmentcheck.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace grelfin;
using namespace grelfin::segmentcheck;

namespace {

// A small house: the walls and roof as one line, the door as a second one.
const QList<Row> house = {
    {0, 0, "+"}, {4, 0, ""}, {4, 3, ""}, {2, 5, ""}, {0, 3, ""}, {0, 0, ""}, // 5 lines
    {1, 0, "+"}, {1, 2, ""}, {2, 2, ""}, {2, 0, ""},                         // 3 lines
};

QList<Row> reversedRows(const QList<Row> &rows)
{
    // each line drawn from its other end: the pen lifts move to the new first points
    QList<Row> out;
    qsizetype end = rows.size();
    for (qsizetype start = rows.size() - 1; start >= 0; --start) {
        if (rows[start].marker.isEmpty())
            continue;
        for (qsizetype i = end - 1; i >= start; --i)
            out.append({rows[i].x, rows[i].y, i == end - 1 ? QStringLiteral("+") : QString()});
        end = start;
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<grelfin::segmentcheck::Row>)

class TestSegmentCheck : public QObject
{
    Q_OBJECT

private slots:
    void compares_data()
    {
        QTest::addColumn<QList<Row>>("pupil");
        QTest::addColumn<int>("matched");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("surplus");

        QTest::newRow("itself") << house << 8 << 8 << 0;
        QTest::newRow("reversed") << reversedRows(house) << 8 << 8 << 0;
        QList<Row> reordered = house.mid(6) + house.mid(0, 6);
        QTest::newRow("lines in another order") << reordered << 8 << 8 << 0;
        QList<Row> moved = house;
        moved[3] = {2, 6, ""}; // the roof's top: both roof lines differ
        QTest::newRow("one point moved") << moved << 6 << 8 << 2;
        QList<Row> changed = house;
        changed[9] = {2, 0, "+"};   // the door's last line left out
        changed.append({4, 3, ""}); // and a line from (2, 0) to (4, 3) added
        QTest::newRow("one missing, one extra") << changed << 7 << 8 << 1;
        QList<Row> lifted = house;
        lifted.insert(3, {4, 3, "+"}); // the pen lifted at (4, 3) and put down there again
        QTest::newRow("pen lift that draws the same") << lifted << 8 << 8 << 0;
        QList<Row> split = house;
        split[3].marker = QStringLiteral("."); // "." lifts the pen as well: (4, 3)-(2, 5) is gone
        QTest::newRow("pen lift in another place") << split << 7 << 8 << 0;
        QList<Row> dashed = house;
        dashed[6].marker = QStringLiteral("-"); // "-" lifts the pen as "+" does
        QTest::newRow("pen lift by another marker") << dashed << 8 << 8 << 0;
        QList<Row> joined = house;
        joined[6].marker.clear(); // no pen lift before the door: one line too many
        QTest::newRow("pen lift missing") << joined << 8 << 8 << 1;
        QList<Row> twice = house + house.mid(6);
        QTest::newRow("a line drawn twice") << twice << 8 << 8 << 0;
        QTest::newRow("empty table") << QList<Row>() << 0 << 8 << 0;
    }
    void compares()
    {
        QFETCH(QList<Row>, pupil);
        QFETCH(int, matched);
        QFETCH(int, expected);
        QFETCH(int, surplus);
        const Result result = compare(segments(house), segments(pupil));
        QCOMPARE(result.matched(), matched);
        QCOMPARE(result.expected(), expected);
        QCOMPARE(result.surplus(), surplus);
        QCOMPARE(summary(result), QStringLiteral("Совпало отрезков: %1 из %2, лишних: %3")
                                      .arg(matched)
                                      .arg(expected)
                                      .arg(surplus));
    }

    void segmentsOfRows()
    {
        // the first row draws nothing even unmarked; a point joined to itself is no line
        const QList<Row> rows = {{1, 1, ""}, {3, 1, ""}, {3, 1, ""}, {1, 1, ""}};
        QCOMPARE(segments(rows), QList<Segment>({segment({1, 1}, {3, 1})}));
        QCOMPARE(segment({3, 1}, {1, 1}), segment({1, 1}, {3, 1}));
    }

    void tableRowsUseCellValues()
    {
        PointTable table;
        table.setRow(1, "  2.5", "-1", "+");
        table.setRow(2, "3", "", "");
        const QList<Row> rows = tableRows(table, 2);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].x, 2.5);
        QCOMPARE(rows[0].y, -1.0);
        QCOMPARE(rows[0].marker, QString("+"));
        QCOMPARE(rows[1].y, 0.0);
    }

    void referenceFromFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("house.kpt");
        // (0, 0) "+", (4, 0), (4, 2.5) ".", trailer
        QCOMPARE(kpt::save(path, {{0, 0, 1}, {8, 0, 0}, {8, 5, 2}, {0, 0, 0}}), QString());
        QList<Row> rows;
        QCOMPARE(loadReference(path, &rows), QString());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].x, 4.0);
        QCOMPARE(rows[2].y, 2.5);
        QCOMPARE(rows[2].marker, QString("."));
        QCOMPARE(segments(rows).size(), 1);

        // a file cut inside a point is refused, not half compared
        QFile cut(dir.filePath("cut.kpt"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(QByteArray("\x02\x00\x04\x00\x01\x00\x07\x00", 8));
        cut.close();
        QVERIFY(loadReference(cut.fileName(), &rows).contains("cut.kpt"));
        QVERIFY(rows.isEmpty());
        QVERIFY(!loadReference(dir.filePath("none.kpt"), &rows).isEmpty());
    }

    // the check's window is the board's fit of the same points, in the
    // board's own 16- and 32-bit conversions, also for far typed values
    void checkWindowIsTheBoardsFit_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("half units") << QList<QStringList>{{"1", "1", "+"}, {"7", "8.5", ""}};
        QTest::newRow("typed 1e300") << QList<QStringList>{{"1", "1", "+"}, {"3", "1e300", ""}};
        QTest::newRow("typed -1e300")
            << QList<QStringList>{{"-1e300", "2", "+"}, {"3", "-1e300", ""}};
    }
    void checkWindowIsTheBoardsFit()
    {
        QFETCH(QList<QStringList>, rows);
        Drawing d;
        for (int r = 0; r < rows.size(); ++r)
            d.table().setRow(r + 1, rows[r][0], rows[r][1], rows[r][2]);
        QCOMPARE(d.FitWindow(), Drawing::FitResult::Fitted);
        const QList<Segment> own = segments(tableRows(d.table(), d.CountPoints()));
        const View check = checkView(compare(own, own), 385, 377, 24);
        QCOMPARE(check.Xmin, d.view.Xmin);
        QCOMPARE(check.Xmax, d.view.Xmax);
        QCOMPARE(check.Ymin, d.view.Ymin);
        QCOMPARE(check.Ymax, d.view.Ymax);
        QCOMPARE(check.Step, d.view.Step);
        QCOMPARE(check.GridColumns, d.view.GridColumns);
        QCOMPARE(check.GridRows, d.view.GridRows);
    }

    void boardShowsTheDifferences()
    {
        const QList<Row> pupil = {{0, 0, "+"}, {4, 0, ""}, {4, 4, ""}}; // (4,0)-(4,4) is extra
        const QList<Row> reference = {{0, 0, "+"}, {4, 0, ""}, {0, 4, "+"}, {4, 4, ""}};
        const Result result = compare(segments(reference), segments(pupil));
        const View view = checkView(result, 385, 377, 24);
        QCOMPARE(view.Xmin, 0.0);
        QCOMPARE(view.Xmax, 4.0);
        QCOMPARE(int(view.Step), 88); // min(361 / 4, 353 / 4)

        QImage board(385, 377, QImage::Format_RGB32);
        board.fill(Qt::black);
        QPainter painter(&board);
        paintCheck(painter, view, result, 385, 377);
        painter.end();
        const int16_t base = baseLineY(view, 24);
        const auto at = [&](double x, double y) {
            return board.pixelColor(pixelX(view, x, 24), pixelY(view, y, base));
        };
        QCOMPARE(at(2, 0), QColor(0, 0, 128)); // matching: the picture's colour
        QCOMPARE(at(4, 2), extraColour());
        // missing, dashed: green along the line, and gaps of the ground between
        int green = 0, gaps = 0;
        for (double x = 0.5; x <= 3.5; x += 1.0 / 88) {
            const QColor c = at(x, 4);
            green += c == missingColour();
            gaps += c == QColor(Qt::white) || c == QColor(128, 128, 128);
        }
        QVERIFY2(green > 60 && gaps > 30, qPrintable(QStringLiteral("%1 %2").arg(green).arg(gaps)));
        QCOMPARE(board.pixelColor(0, 376), QColor(Qt::white)); // cleared first
    }
};

QTEST_MAIN(TestSegmentCheck)
#include "tst_segmentcheck.moc"
