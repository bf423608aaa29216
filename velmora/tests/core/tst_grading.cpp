// Score, bands, comments and the pictures of the result window.
#include "taking/grading.h"
#include "taking/resultpictures.h"

#include <QFont>
#include <QPainter>
#include <QSet>
#include <QTest>

// Checks what a pupil is shown at the end of a test, from the number of right answers to the drawn
// window parts. Score turns two counts into a percentage, Band turns that into a number from 1 to
// 8, and Comment takes the band; 0 stands for a score outside the bands and has no comment. The
// pictures are checked by reading pixels at chosen points and counting colours, not against stored
// images, so small changes of drawing pass while a lost feature does not.
class tst_grading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void score_data();
    void score();
    void scoreWithoutQuestions();
    void outsideBands_data();
    void outsideBands();
    void commentsOfBands_data();
    void commentsOfBands();
    void facesAreYellowRoundAndOutlined();
    void facesDiffer();
    void faceFeatures_data();
    void faceFeatures();
    void headingIsOffsetByOnePixel();
};

void tst_grading::score_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("band");

    QTest::newRow("0 of 5") << 5 << 0 << 0 << 1;
    // The rows stand on both sides of the band edges: 9 and 10, 25 and 26, 40 and 41, 60 and 61,
    // 75 and 76, 90 and 91, 99 and 100. Moving an edge by one fails at least one of them.
    QTest::newRow("9 of 100: top of band 1") << 100 << 9 << 9 << 1;
    QTest::newRow("1 of 10: bottom of band 2") << 10 << 1 << 10 << 2;
    QTest::newRow("1 of 4 is 25") << 4 << 1 << 25 << 2;
    QTest::newRow("5 of 20 is 25") << 20 << 5 << 25 << 2;
    QTest::newRow("26 of 100") << 100 << 26 << 26 << 3;
    QTest::newRow("2 of 5 is 40") << 5 << 2 << 40 << 3;
    QTest::newRow("41 of 100") << 100 << 41 << 41 << 4;
    QTest::newRow("3 of 5 is 60") << 5 << 3 << 60 << 4;
    // Exact integer arithmetic would give 100 * 117 / 195 = 60, yet 59 is expected. Score's way of
    // calculating is thus part of what is pinned, and a tidier formula would fail here.
    QTest::newRow("117 of 195 is 59") << 195 << 117 << 59 << 4;
    QTest::newRow("61 of 100") << 100 << 61 << 61 << 5;
    QTest::newRow("2 of 3 is 66, not 67") << 3 << 2 << 66 << 5;
    QTest::newRow("4 of 6 is 66") << 6 << 4 << 66 << 5;
    QTest::newRow("3 of 4 is 75") << 4 << 3 << 75 << 5;
    QTest::newRow("76 of 100") << 100 << 76 << 76 << 6;
    QTest::newRow("9 of 10 is 90") << 10 << 9 << 90 << 6;
    QTest::newRow("11 of 12 is 91") << 12 << 11 << 91 << 7;
    QTest::newRow("99 of 100") << 100 << 99 << 99 << 7;
    // Here the difference reaches the pupil: 99 falls into band 7, while 97 * 100 / 97 worked out
    // exactly would be 100 and band 8. The full marks of 3, 7 and 10 questions below do come to
    // 100.
    QTest::newRow("97 of 97 is 99") << 97 << 97 << 99 << 7;
    QTest::newRow("10 of 10") << 10 << 10 << 100 << 8;
    QTest::newRow("3 of 3") << 3 << 3 << 100 << 8;
    QTest::newRow("7 of 7") << 7 << 7 << 100 << 8;
    // The counts themselves may be larger than 16 bits hold; it is the resulting percentage that
    // has to fit.
    QTest::newRow("90000 of 90000") << 90000 << 90000 << 100 << 8;
}

void tst_grading::score()
{
    QFETCH(int, questions);
    QFETCH(int, right);
    QFETCH(int, score);
    QFETCH(int, band);
    const std::optional<int16_t> got = grading::Score(questions, right);
    // QVERIFY leaves the function when it fails, so the lines below do not read an empty optional.
    QVERIFY(got.has_value());
    QCOMPARE(int(*got), score);
    QCOMPARE(grading::Band(*got), band);
    QCOMPARE(grading::ResultCaption(*got), QStringLiteral("Работа выполнена на %1%").arg(score));
}

void tst_grading::scoreWithoutQuestions()
{
    // No questions would mean a division by zero, so there is no score at all, which is not the
    // same as a score of 0.
    QVERIFY(!grading::Score(0, 0).has_value());
    QVERIFY(!grading::Score(-3, 1).has_value());
    QVERIFY(!grading::Score(1, 400).has_value()); // 40000 does not fit 16 bits
}

void tst_grading::outsideBands_data()
{
    QTest::addColumn<int>("score");
    QTest::newRow("-1") << -1;
    QTest::newRow("101") << 101;
    // The largest value of int16_t; like the other rows it survives the cast in the test
    // unchanged.
    QTest::newRow("32767") << 32767;
}

void tst_grading::outsideBands()
{
    QFETCH(int, score);
    QCOMPARE(grading::Band(int16_t(score)), 0);
    QVERIFY(grading::Comment(0).isEmpty());
}

void tst_grading::commentsOfBands_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("comment");
    QTest::newRow("1") << 1 << QStringLiteral("Ну ты не расстраивайся, я видел и глупее...");
    QTest::newRow("2") << 2 << QStringLiteral("С такими знаниями светлое будущее вам не светит");
    QTest::newRow("3") << 3 << QStringLiteral("Тему знаете плохо, очень плохо");
    QTest::newRow("4") << 4 << QStringLiteral("Ваши знания вполне удовлетворительны");
    QTest::newRow("5") << 5 << QStringLiteral("Большую часть темы вы усвоили");
    QTest::newRow("6") << 6 << QStringLiteral("Тему знаете прекрасно!");
    QTest::newRow("7") << 7
                       << QStringLiteral(
                              "Чтож ты так на пару вопросов не смог ответить, а ведь почти 100%");
    QTest::newRow("8") << 8 << QStringLiteral("Извините. вы случайно не гений");
}

void tst_grading::commentsOfBands()
{
    QFETCH(int, band);
    QFETCH(QString, comment);
    QCOMPARE(grading::Comment(band), comment);
}

namespace {
bool isYellow(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 120 && qAlpha(c) == 255;
}
bool isDark(QRgb c)
{
    // Alpha needs to be above 200 and not full, so an outline pixel softened at the edge of the
    // circle still counts as dark.
    return qAlpha(c) > 200 && qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}
int count(const QImage &image, bool (*pred)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += pred(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}
} // namespace

void tst_grading::facesAreYellowRoundAndOutlined()
{
    for (int n = 1; n <= 8; ++n) {
        const QImage face = resultpictures::FacePicture(n).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(face.size(), QSize(32, 32));
        // round: the corners stay clear
        QCOMPARE(qAlpha(face.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(face.pixel(31, 31)), 0);
        // a black outline crosses every edge of the circle
        QVERIFY2(isDark(face.pixel(16, 1)) && isDark(face.pixel(1, 16)) &&
                     isDark(face.pixel(30, 16)) && isDark(face.pixel(16, 30)),
                 qPrintable(QStringLiteral("face %1").arg(n)));
        // and it is mostly yellow inside
        QVERIFY2(count(face, isYellow) > 300, qPrintable(QStringLiteral("face %1").arg(n)));
    }
}

void tst_grading::facesDiffer()
{
    QSet<QByteArray> seen;
    for (int n = 1; n <= 8; ++n) {
        const QImage face = resultpictures::FacePicture(n);
        // The bytes are copied into the set, so they outlive the image of this round. Equal
        // pictures fall together in a set: two alike faces among the eight would leave a size of
        // 7.
        seen.insert(
            QByteArray(reinterpret_cast<const char *>(face.constBits()), face.sizeInBytes()));
    }
    QCOMPARE(seen.size(), 8);
}

void tst_grading::faceFeatures_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("what");
    // a red mouth inside, a dark lens over the eyes, the tongue below the mouth
    QTest::newRow("iz6 open red mouth") << 6 << QPoint(16, 23) << QStringLiteral("red");
    QTest::newRow("iz2 open mouth") << 2 << QPoint(16, 21) << QStringLiteral("mouth");
    QTest::newRow("iz8 dark lens") << 8 << QPoint(11, 12) << QStringLiteral("dark");
    QTest::newRow("iz8 other lens") << 8 << QPoint(21, 12) << QStringLiteral("dark");
    QTest::newRow("iz1 tongue") << 1 << QPoint(17, 24) << QStringLiteral("red");
    // The same point as in the row for face 2: there the open mouth must show, here the plain
    // yellow of the face.
    QTest::newRow("iz5 no mouth opening") << 5 << QPoint(16, 21) << QStringLiteral("yellow");
}

void tst_grading::faceFeatures()
{
    QFETCH(int, face);
    QFETCH(QPoint, at);
    QFETCH(QString, what);
    const QRgb c =
        resultpictures::FacePicture(face).convertToFormat(QImage::Format_ARGB32).pixel(at);
    if (what == u"red") {
        QVERIFY2(qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 140, qPrintable(QColor(c).name()));
    } else if (what == u"mouth") {
        // The shade of the mouth is left open: it must be opaque, not the yellow of the face, and
        // have red more than 50 above green.
        QVERIFY2(!isYellow(c) && qAlpha(c) == 255 && qRed(c) > qGreen(c) + 50,
                 qPrintable(QColor(c).name()));
    } else if (what == u"dark") {
        QVERIFY2(isDark(c), qPrintable(QColor(c).name()));
    } else {
        // Whatever label has no branch above is checked as yellow, so a new label in the rows
        // needs its own branch.
        QVERIFY2(isYellow(c), qPrintable(QColor(c).name()));
    }
}

void tst_grading::headingIsOffsetByOnePixel()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(15.75);
    font.setBold(true);
    // A format without alpha lets the pixels be compared with exact colours below.
    QImage image(260, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        // Smoothing is switched off on the font as well as on the painter. Smoothed edges would
        // bring in shades between the colours and fail the exact comparisons.
        font.setStyleStrategy(QFont::NoAntialias);
        resultpictures::DrawHeading(painter, font, QStringLiteral("Ваши результаты:"));
    }
    // every blue pixel has black one to its right and one up, unless covered by blue
    int blue = 0;
    int black = 0;
    // Starting at row 1 and stopping one column early keeps the pixel at x + 1, y - 1 inside the
    // image.
    for (int y = 1; y < image.height(); ++y) {
        for (int x = 0; x + 1 < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == qRgb(0, 0, 255)) {
                ++blue;
                const QRgb shadow = image.pixel(x + 1, y - 1);
                QVERIFY2(shadow == qRgb(0, 0, 0) || shadow == qRgb(0, 0, 255),
                         qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            } else if (c == qRgb(0, 0, 0)) {
                ++black;
            }
        }
    }
    // Without these two counts an empty image would pass, since the loops find nothing to object
    // to on plain white.
    QVERIFY(blue > 100);
    QVERIFY(black > 10);
    // only the two colours on white
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            QVERIFY(c == qRgb(255, 255, 255) || c == qRgb(0, 0, 0) || c == qRgb(0, 0, 255));
        }
    }
}

// Fonts and text drawing need the GUI application object that this macro creates, unlike the
// guiless one.
QTEST_MAIN(tst_grading)
#include "tst_grading.moc"
