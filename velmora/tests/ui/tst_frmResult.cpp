// The result window: what it shows for each band, and the record it hands
// to the results store when it closes.
#include "common/prompt.h"
#include "results/resultsstore.h"
#include "taking/frmResult.h"
#include "taking/grading.h"
#include "taking/resultpictures.h"
#include "taking/testr.h"
#include "testhelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Builds the view from two counts plus a fixed pupil, test and time, deriving captions and grade
// from them. For 3 questions with 2 right, questionCount is "3", the band is 5 and the caption
// says 66%.
ResultView viewFor(int questions, int right)
{
    ResultView v;
    v.username = QStringLiteral("Анна Петрова");
    v.testTitle = QStringLiteral("Планеты");
    v.testTopic = QStringLiteral("Астрономия");
    v.rightCount = right;
    v.usedTime = QStringLiteral("02:03:04");
    v.questionCount = QString::number(questions);
    // The captions reuse fields set above, so username, questionCount and usedTime have to be
    // filled in first.
    v.Namer = QStringLiteral("Имя и фамилия: ") + v.username;
    v.tema = QStringLiteral("Тест под названием Планеты, на тему Астрономия");
    v.Author = QStringLiteral("Автор теста: Иванова");
    v.Kolvo = QStringLiteral("Количество вопросов: ") + v.questionCount;
    v.Prav = QStringLiteral("Правильных ответов: %1").arg(right);
    v.Time = QStringLiteral("Время: ") + v.usedTime;
    // Score() may yield no value, and -1 then stands in for it. Band and caption are worked out
    // from the score, and the comment from the band, so this order matters.
    v.score = grading::Score(questions, right).value_or(-1);
    v.band = grading::Band(v.score);
    v.comment = grading::Comment(v.band);
    v.resultat = grading::ResultCaption(v.score);
    return v;
}

// The name has to belong to an existing QLabel, as the result of the lookup is used without a
// check.
QString text(const QWidget &w, const char *name)
{
    return w.findChild<QLabel *>(QLatin1String(name))->text();
}
} // namespace

// The tests feed a prepared ResultView to frmResult and read back its labels, or close it and look
// at what reached the RecordingStore. Tests that do not look at the record pass a null store.
class tst_frmResult : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void showsTheBand_data();
    void showsTheBand();
    void headingIsDrawn();
    void closingStoresTheRecord_data();
    void closingStoresTheRecord();
    void storeFailureIsShown();
    void noCloseBox();
    void longTextsWrap();
    void markupShownAsWritten();
};

void tst_frmResult::initTestCase()
{
    Prompt::setTestMode(true);
}

// Runs before each data row, so the prompt counts in the tests start from zero.
void tst_frmResult::init()
{
    Prompt::clearRecord();
}

// One row for each of the eight pictures. The last two both have every answer right yet expect
// pictures 7 and 8; Band() sees only the score, so Score() has to give different values for 97 of
// 97 and 3 of 3. Simplifying that arithmetic could move a row to another band.
void tst_frmResult::showsTheBand_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("picture");
    QTest::newRow("0 of 3: iz1") << 3 << 0 << 1;
    QTest::newRow("1 of 4: iz2") << 4 << 1 << 2;
    QTest::newRow("2 of 5: iz3") << 5 << 2 << 3;
    QTest::newRow("117 of 195: iz4") << 195 << 117 << 4;
    QTest::newRow("2 of 3: iz5") << 3 << 2 << 5;
    QTest::newRow("9 of 10: iz6") << 10 << 9 << 6;
    QTest::newRow("97 of 97: iz7") << 97 << 97 << 7;
    QTest::newRow("3 of 3: iz8") << 3 << 3 << 8;
}

void tst_frmResult::showsTheBand()
{
    QFETCH(int, questions);
    QFETCH(int, right);
    QFETCH(int, picture);
    const ResultView view = viewFor(questions, right);
    frmResult w(view, nullptr);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Ваши результаты"));
    QCOMPARE(text(w, "Namer"), view.Namer);
    QCOMPARE(text(w, "tema"), view.tema);
    QCOMPARE(text(w, "Kolvo"), view.Kolvo);
    QCOMPARE(text(w, "Prav"), view.Prav);
    QCOMPARE(text(w, "Time"), view.Time);
    QCOMPARE(text(w, "resultat"), view.resultat);
    QCOMPARE(text(w, "Author"), view.Author);
    // Checked against the picture number in the row, not against view.comment, so a wrong band
    // from the grading code is caught here as well.
    QCOMPARE(text(w, "comment"), grading::Comment(picture));
    QCOMPARE(text(w, "commentHeading"), QStringLiteral("Коментарий:"));

    auto *img = w.findChild<QLabel *>(QStringLiteral("imgmain"));
    // The window keeps the faces in hidden labels iz1 to iz8, and the visible imgmain has to show
    // the same picture as the one for the band.
    auto *iz = w.findChild<QLabel *>(QStringLiteral("iz%1").arg(picture));
    QVERIFY(img && iz);
    QVERIFY(!iz->isVisible());
    QCOMPARE(img->pixmap().toImage(), iz->pixmap().toImage());
    // QImage comparison takes the pixel format into account, so the shown picture is converted
    // before it is compared with the drawn one.
    QCOMPARE(img->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             resultpictures::FacePicture(picture));
    // the score is dark blue
    QCOMPARE(
        w.findChild<QLabel *>(QStringLiteral("resultat"))->palette().color(QPalette::WindowText),
        QColor(0, 0, 192));
}

// The heading is painted, not set as label text, so its wording is checked through the accessible
// name and its look by counting pixels.
void tst_frmResult::headingIsDrawn()
{
    frmResult w(viewFor(3, 2), nullptr);
    w.show();
    QWidget *heading = w.findChild<QWidget *>(QStringLiteral("piclabel"));
    QVERIFY(heading);
    QCOMPARE(heading->accessibleName(), QStringLiteral("Ваши результаты:"));
    // In this format each pixel is fully opaque, as qRgb() values are, so the colours can be
    // compared as whole numbers.
    const QImage shot = heading->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int blue = 0;
    int black = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            blue += c == qRgb(0, 0, 255) ? 1 : 0;
            black += c == qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    // Only pure blue and pure black are counted; blended edge pixels are not. The limits are
    // therefore low minimums that show both colours were drawn, not exact sizes that would change
    // with the font.
    QVERIFY(blue > 50);
    QVERIFY(black > 5);
}

void tst_frmResult::closingStoresTheRecord_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << QStringLiteral("button");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("close request") << QStringLiteral("close");
}

void tst_frmResult::closingStoresTheRecord()
{
    QFETCH(QString, how);
    // Declared before the window, which holds a pointer to it, so the store is destroyed last.
    RecordingStore store;
    frmResult w(viewFor(3, 2), &store);
    w.show();
    if (how == u"button") {
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::LeftButton);
    } else if (how == u"esc") {
        QTest::keyClick(&w, Qt::Key_Escape);
    } else {
        w.close();
    }
    // The button, Esc and a close request must all hide the window and hand over exactly one
    // record.
    QVERIFY(!w.isVisible());
    QCOMPARE(store.records.size(), 1);
    const ResultRecord &r = store.records.first();
    QCOMPARE(r.pupilName, QStringLiteral("Анна Петрова"));
    QCOMPARE(r.testTitle, QStringLiteral("Планеты"));
    QCOMPARE(r.testTopic, QStringLiteral("Астрономия"));
    QCOMPARE(r.rightCount, 2);
    QCOMPARE(r.usedTime, QStringLiteral("02:03:04"));
    QCOMPARE(r.questionCount, QStringLiteral("3"));
    // 2 of 3 is 66.67 percent and the caption says 66, so the share is cut, not rounded up.
    QCOMPARE(r.result, QStringLiteral("Работа выполнена на 66%"));
    QVERIFY(Prompt::shown().isEmpty());

    // closing again stores nothing more
    w.close();
    QCOMPARE(store.records.size(), 1);
}

// A non-empty answer from the store counts as failure. The window closes all the same, and the
// store's own text appears in one critical prompt.
void tst_frmResult::storeFailureIsShown()
{
    RecordingStore store;
    store.answer = QStringLiteral("Не удалось сохранить результат");
    frmResult w(viewFor(3, 2), &store);
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(Prompt::shown().size(), 1);
    QCOMPARE(Prompt::shown().first().text, store.answer);
    QCOMPARE(Prompt::shown().first().icon, Prompt::Icon::Critical);
}

void tst_frmResult::noCloseBox()
{
    frmResult w(viewFor(3, 2), nullptr);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowSystemMenuHint));
}

void tst_frmResult::longTextsWrap()
{
    ResultView view = viewFor(3, 2);
    // The repeats add 210 characters to the name and 180 to the author, too much for one line in a
    // window at most 600 pixels wide.
    view.Namer = QStringLiteral("Имя и фамилия: ") +
                 QStringLiteral("Александра-Виктория Константиновна ").repeated(6);
    view.Author = QStringLiteral("Автор теста: ") + QStringLiteral("Иванова М. П., ").repeated(12);
    frmResult w(view, nullptr);
    w.show();
    QVERIFY(w.width() <= 600);
    for (const char *name : {"Namer", "Author"}) {
        auto *label = w.findChild<QLabel *>(QLatin1String(name));
        // Geometry is settled only once the window is shown. right() is the last pixel column of
        // the label, so it has to be less than the width.
        QVERIFY(label->geometry().right() < w.width());
        // heightForWidth() is the height the wrapped text needs at this width, so nothing is cut
        // off at the bottom. The next check, for more than two lines' height, shows that wrapping
        // took place.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(label->height() > 2 * label->fontMetrics().height());
    }
    // the close button and the comment stay inside the window
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("cmdExit"))->geometry().right() < w.width());
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("comment"))->geometry().bottom() < w.height());
}

void tst_frmResult::markupShownAsWritten()
{
    ResultView view = viewFor(3, 2);
    view.Namer = QStringLiteral("Имя и фамилия: <b>Вася</b> <img src=\"x.png\">");
    view.tema = QStringLiteral("Тест под названием <h1>Планеты</h1>, на тему <i>x</i>");
    frmResult w(view, nullptr);
    w.show();
    for (const char *name : {"Namer", "tema"}) {
        auto *label = w.findChild<QLabel *>(QLatin1String(name));
        // QLabel returns its source text even when it renders markup, so comparing the text alone
        // would prove nothing; the format has to be plain as well.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The QByteArray makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        QCOMPARE(label->text(), name == QByteArray("Namer") ? view.Namer : view.tema);
    }
}

QTEST_MAIN(tst_frmResult)
#include "tst_frmResult.moc"
