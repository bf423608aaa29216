// Sign-in, and whole runs started the way the main window starts them:
// sign-in, test window, result window, and the record that reaches the store.
#include "common/prompt.h"
#include "results/resultsstore.h"
#include "shell/settingsstore.h"
#include "taking/frmLogin.h"
#include "taking/frmResult.h"
#include "taking/frmtest.h"
#include "taking/resultpictures.h"
#include "taking/testclocks.h"
#include "taking/testr.h"
#include "taking/tickclock.h"
#include "testhelpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Takes a plain QWidget because ModalDriver hands its actions one; the box and the button are
// found by object name.
void signIn(QWidget *login, const QString &name)
{
    child<QLineEdit>(login, "txtlogin")->setText(name);
    QTest::mouseClick(child<QPushButton>(login, "cmdOK"), Qt::LeftButton);
}

// A test of three questions, which the scores and the time-out arithmetic below rely on.
const QString kThree = QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm");
} // namespace

class tst_frmLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void signInWindow_data();
    void signInWindow();
    void keysOfTheSignIn();
    void wholeRun_data();
    void wholeRun();
    void closedSignInStartsNothing();
    void unusableCountIsRefused();
    void windowsAreCentredOnTheScreen();

private:
    // Time passes for the windows only when a test calls advance(), so the used times can be
    // compared exactly.
    ManualTickClock m_clock;
    TempSettings m_settings; // no "time" in it: the default limit of 2 minutes
};

void tst_frmLogin::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The tests read messages back through Prompt::shown().
    Prompt::setTestMode(true);
}

void tst_frmLogin::init()
{
    qunsetenv("windir");
    Prompt::clearRecord();
    // RunTest() takes no clock argument, so the current clock is how this one reaches the test
    // window it opens. It has to be set before a run starts.
    TickClock::setCurrent(&m_clock);
}

void tst_frmLogin::cleanup()
{
    // Leaves no pointer to m_clock behind when the fixture goes.
    TickClock::setCurrent(nullptr);
}

// What counts is a space character somewhere in the text, not two words: a tab between two names
// does not do, while " Анна" and a lone blank are accepted. An empty text has its own message.
void tst_frmLogin::signInWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QString() << QStringLiteral("Вы забыли ввести своё имя и фамилию");
    QTest::newRow("one word") << QStringLiteral("Анна")
                              << QStringLiteral("Вы ввели не полные данные");
    QTest::newRow("tab only") << QStringLiteral("Анна\tПетрова")
                              << QStringLiteral("Вы ввели не полные данные");
    QTest::newRow("two words") << QStringLiteral("Анна Петрова") << QString();
    QTest::newRow("leading blank kept") << QStringLiteral(" Анна") << QString();
    QTest::newRow("one blank") << QStringLiteral(" ") << QString();
}

void tst_frmLogin::signInWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    frmLogin login;
    login.show();
    QCOMPARE(login.windowTitle(), QStringLiteral("Velmora"));
    signIn(&login, name);
    // An empty "problem" marks the rows that must be accepted. There the name has to arrive
    // exactly as entered, with a leading blank untouched.
    if (problem.isEmpty()) {
        QVERIFY(Prompt::shown().isEmpty());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(login.username, name);
    } else {
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().caption, QStringLiteral("Velmora"));
        QCOMPARE(Prompt::shown().first().text, problem);
        QCOMPARE(Prompt::shown().first().icon, Prompt::Icon::Information);
        // After a refusal the window stays open for another try, and username is not filled with
        // the rejected text.
        QVERIFY(login.isVisible());
        QVERIFY(login.username.isEmpty());
    }
}

void tst_frmLogin::keysOfTheSignIn()
{
    frmLogin login;
    login.show();
    QLineEdit *box = child<QLineEdit>(&login, "txtlogin");
    box->setFocus();
    // there is no cancel button: Esc leaves the window open
    QTest::keyClick(box, Qt::Key_Escape);
    // QDialog closes on Esc by default, so the window has to hold the key back itself.
    QVERIFY(login.isVisible());
    // Latin letters, because QTest::keyClicks() turns each character into a Latin key code.
    QTest::keyClicks(box, QStringLiteral("Anna Petrova"));
    // Enter in the box has the same effect as cmdOK.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(login.username, QStringLiteral("Anna Petrova"));
}

void tst_frmLogin::wholeRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("picture");

    // The clock is moved on by 12340 ms, that is 12 seconds and 34 hundredths, which is written
    // minutes:seconds:hundredths as 00:12:34.
    QTest::newRow("clicks") << QStringLiteral("clicks") << 2 << QStringLiteral("00:12:34") << 5;
    QTest::newRow("double-clicks")
        << QStringLiteral("double") << 3 << QStringLiteral("00:12:34") << 8;
    // untouched: variant 1 is right for question 2 only; 3 x 116.25 s
    QTest::newRow("time-outs") << QStringLiteral("timeout") << 1 << QStringLiteral("05:48:75") << 3;
    // The right count, time and picture of this row are never compared, as the test returns before
    // it gets to them.
    QTest::newRow("test window closed") << QStringLiteral("close") << -1 << QString() << 0;
}

// RunTest() blocks while its modal windows are open, so what the pupil does is set up beforehand
// as driver actions, keyed by window name. The actions only collect what the result window shows;
// the checks come after RunTest(), since a failed QCOMPARE inside a lambda would leave just the
// lambda.
void tst_frmLogin::wholeRun()
{
    QFETCH(QString, how);
    QFETCH(int, right);
    QFETCH(QString, time);
    QFETCH(int, picture);

    RecordingStore store;
    TestRunServices services;
    services.store = &store;
    ModalDriver driver;
    QStringList shownCaptions;
    QImage shownPicture;

    driver.actions[QStringLiteral("frmLogin")] = [](QWidget *w) {
        signIn(w, QStringLiteral("Анна Петрова"));
    };
    driver.actions[QStringLiteral("frmtest")] = [&](QWidget *w) {
        // Looks the radio button up by name at each use instead of keeping pointers from one
        // question to the next.
        auto variant = [w](int k) {
            return w->findChild<QRadioButton *>(QStringLiteral("var%1").arg(k));
        };
        auto *next = child<QPushButton>(w, "cmdNext");
        if (how == u"timeout") {
            // One jump long enough for all three questions to run out in turn, 2325 countdown
            // steps each. The test window then finishes without a click.
            m_clock.advance(3 * 2325 * testclocks::kCountdownStepMs);
            return;
        }
        m_clock.advance(12340);
        if (how == u"close") {
            // One question is passed before the window is closed, so this is a run broken off in
            // the middle and not one that never began.
            QTest::mouseClick(next, Qt::LeftButton);
            w->close();
            return;
        }
        const int choices[] = {2, 1, 1}; // the last one wrong by clicks
        for (int i = 0; i < 3; ++i) {
            if (how == u"double") {
                // A double-click both chooses the variant and goes on to the next question, so
                // cmdNext is not needed. The third question gets variant 3 in place of 1, which
                // makes all three right.
                QTest::mouseDClick(variant(i == 2 ? 3 : choices[i]), Qt::LeftButton);
            } else {
                QTest::mouseClick(variant(choices[i]), Qt::LeftButton);
                QTest::mouseClick(next, Qt::LeftButton);
            }
        }
    };
    driver.actions[QStringLiteral("frmResult")] = [&](QWidget *w) {
        // The order of the names fixes the indexes used in the checks below: 0 is Namer, 7 is
        // comment.
        for (const char *name :
             {"Namer", "tema", "Kolvo", "Prav", "Time", "resultat", "Author", "comment"}) {
            shownCaptions << child<QLabel>(w, name)->text();
        }
        // The labels go away with the result window, so the picture is copied out while it is
        // still open.
        shownPicture = child<QLabel>(w, "imgmain")->pixmap().toImage();
        // Closes the result window, which lets RunTest() return.
        QTest::keyClick(w, Qt::Key_Escape);
    };

    frmLogin::RunTest(nullptr, kThree, services);

    if (how == u"close") {
        // A run broken off shows no result window and leaves no record.
        QCOMPARE(driver.seen, (QStringList{QStringLiteral("frmLogin"), QStringLiteral("frmtest")}));
        QVERIFY(store.records.isEmpty());
        return;
    }
    QCOMPARE(driver.seen, (QStringList{QStringLiteral("frmLogin"), QStringLiteral("frmtest"),
                                       QStringLiteral("frmResult")}));
    // Divides first, then multiplies and cuts off the fraction: 1 right gives 33, 2 give 66 and 3
    // give 100.
    const int score = int(100.0 / 3 * right);
    const QString result = QStringLiteral("Работа выполнена на %1%").arg(score);
    QCOMPARE(shownCaptions.size(), 8);
    QCOMPARE(shownCaptions[0], QStringLiteral("Имя и фамилия: Анна Петрова"));
    QCOMPARE(shownCaptions[1], QStringLiteral("Тест под названием Планеты, на тему Астрономия"));
    QCOMPARE(shownCaptions[2], QStringLiteral("Количество вопросов: 3"));
    QCOMPARE(shownCaptions[3], QStringLiteral("Правильных ответов: %1").arg(right));
    QCOMPARE(shownCaptions[4], QStringLiteral("Время: ") + time);
    QCOMPARE(shownCaptions[5], result);
    QCOMPARE(shownCaptions[6], QStringLiteral("Автор теста: Иванова М. П."));
    // QImage compares pixels only between images of matching format, so the shown picture is
    // converted first.
    QCOMPARE(shownPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             resultpictures::FacePicture(picture));

    QCOMPARE(store.records.size(), 1);
    const ResultRecord &r = store.records.first();
    QCOMPARE(r.pupilName, QStringLiteral("Анна Петрова"));
    QCOMPARE(r.testTitle, QStringLiteral("Планеты"));
    QCOMPARE(r.testTopic, QStringLiteral("Астрономия"));
    QCOMPARE(r.rightCount, right);
    QCOMPARE(r.usedTime, time);
    // The question count is a text in the record, unlike rightCount, which is a number.
    QCOMPARE(r.questionCount, QStringLiteral("3"));
    QCOMPARE(r.result, result);
}

void tst_frmLogin::closedSignInStartsNothing()
{
    RecordingStore store;
    TestRunServices services;
    services.store = &store;
    ModalDriver driver; // closes the sign-in window
    frmLogin::RunTest(nullptr, kThree, services);
    // Closing the sign-in ends the run at once: the test window is never opened.
    QCOMPARE(driver.seen, QStringList{QStringLiteral("frmLogin")});
    QVERIFY(store.records.isEmpty());
}

void tst_frmLogin::unusableCountIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("сломанный.vlm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Main]\r\nKolvo=0\r\nTitle=x\r\n");
    // Closing writes the buffered text out, so that RunTest() finds the complete file.
    file.close();

    RecordingStore store;
    TestRunServices services;
    services.store = &store;
    ModalDriver driver;
    frmLogin::RunTest(nullptr, path, services);
    // The file is refused before the sign-in, so the pupil is not asked for a name first.
    QVERIFY(driver.seen.isEmpty());
    QVERIFY(store.records.isEmpty());
    QCOMPARE(Prompt::shown().size(), 1);
    QCOMPARE(Prompt::shown().first().caption, QStringLiteral("Ошибка"));
    QVERIFY(Prompt::shown().first().text.contains(QStringLiteral("сломанный.vlm")));
}

void tst_frmLogin::windowsAreCentredOnTheScreen()
{
    // the window that starts a run sits in a corner; the run's windows do not follow it
    QWidget owner;
    // A QDialog with a parent is by default placed over that parent, so an owner in the corner
    // makes a window that follows it stand out.
    owner.setGeometry(0, 0, 200, 150);
    owner.show();
    // The available area leaves out taskbars and docks, so its centre can differ from that of the
    // full screen.
    const QPoint centre = owner.screen()->availableGeometry().center();

    frmLogin login(&owner);
    testr run(kThree);
    // The windows are built directly here, not through RunTest(), so the clock is passed in; the
    // result window gets no store.
    frmtest test(run, TestRunServices(), &m_clock, &owner);
    frmResult result(run.BuildResult(QStringLiteral("Анна Петрова"), QString()), nullptr, &owner);
    for (QDialog *window : std::initializer_list<QDialog *>{&login, &test, &result}) {
        window->show();
        // Measured after show(), when the window has its place. manhattanLength() adds the two
        // distances: 2 pixels across and 3 down make 5, within the limit of 10.
        const QPoint offset = window->geometry().center() - centre;
        // a window frame may shift it by a pixel or two
        QVERIFY2(offset.manhattanLength() <= 10, qPrintable(window->objectName()));
        window->hide();
    }
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here as
// well for the test to link.
QTEST_MAIN(tst_frmLogin)
#include "tst_frmLogin.moc"
