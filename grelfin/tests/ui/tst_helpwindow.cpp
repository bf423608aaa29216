// The help window: paging, hiding, reloading and a missing help file.
#include "Form1.h"
#include "Form2.h"
#include "prompt.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

void writeHelp(const QString &folder, int lineCount, const QByteArray &firstLine = "line 0")
{
    QFile file(QDir(folder).filePath(help3::fileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#0\r\n@r" + firstLine + "@k\r\n");
    for (int i = 1; i < lineCount; ++i)
        file.write("line " + QByteArray::number(i) + "\r\n");
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTopAtPageZero();
    void pagingByButtonsAndArrows_data();
    void pagingByButtonsAndArrows();
    void closeBoxHidesAndNextOpeningReloads();
    void missingFileLeavesWindowAsItWas();
    void mainWindowOpensAndHides_data();
    void mainWindowOpensAndHides();
    void mainWindowTellsAMissingFile();
};

void TestHelpWindow::opensOnTopAtPageZero()
{
    QTemporaryDir folder;
    writeHelp(folder.path(), 40);
    Form2 form;
    QVERIFY(form.isHidden());
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.windowTitle(), QStringLiteral("Подсказка"));

    // ShowHelp reports a failure as its return value, so the comparison with an empty string is
    // the check for success.
    QCOMPARE(form.ShowHelp(folder.path()), QString());
    QVERIFY(form.isVisible());
    QVERIFY(!form.isModal());
    QCOMPARE(int(form.help().HelpLineCount), 40);
    QCOMPARE(int(form.help().HelpPage), 0);
    auto *back = form.findChild<QPushButton *>(QStringLiteral("SpeedButton1"));
    auto *forward = form.findChild<QPushButton *>(QStringLiteral("SpeedButton2"));
    QVERIFY(back && forward);
    QCOMPARE(back->text(), QStringLiteral("Назад"));
    QCOMPARE(forward->text(), QStringLiteral("Вперед"));
    QCOMPARE(back->geometry(), QRect(336, 360, 57, 17));
    QCOMPARE(forward->geometry(), QRect(400, 360, 57, 17));
}

void TestHelpWindow::pagingByButtonsAndArrows_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<bool>("focusOnButton");

    QTest::newRow("buttons") << false << false;
    QTest::newRow("arrows, window focused") << true << false;
    QTest::newRow("arrows, a button focused") << true << true;
}

void TestHelpWindow::pagingByButtonsAndArrows()
{
    QFETCH(bool, byKeys);
    QFETCH(bool, focusOnButton);

    QTemporaryDir folder;
    writeHelp(folder.path(), 40);
    Form2 form;
    QCOMPARE(form.ShowHelp(folder.path()), QString());
    auto *back = form.findChild<QPushButton *>(QStringLiteral("SpeedButton1"));
    auto *forward = form.findChild<QPushButton *>(QStringLiteral("SpeedButton2"));
    // QTest sends the key straight to the given widget. A push button uses the arrow keys itself
    // to move the focus, so the row with the button as target shows that paging works there too.
    QWidget *target = focusOnButton ? static_cast<QWidget *>(forward) : &form;

    auto turn = [&](bool ahead) {
        if (byKeys)
            QTest::keyClick(target, ahead ? Qt::Key_Down : Qt::Key_Up);
        else
            QTest::mouseClick(ahead ? forward : back, Qt::LeftButton);
    };
    // Each pair is a direction and the page expected after it, starting from page 0. The repeated
    // 2 and the repeated 0 check that turning past the last or first page leaves the page alone.
    const QList<std::pair<bool, int>> steps = {{true, 1},  {true, 2},  {true, 2}, {false, 1},
                                               {false, 0}, {false, 0}, {true, 1}};
    for (const auto &[ahead, page] : steps) {
        turn(ahead);
        QCOMPARE(int(form.help().HelpPage), page);
    }
    // The steps end on page 1, from where a turn either way would show, so a page still equal to 1
    // proves that Right and PageDown are not paging keys.
    if (byKeys) {
        QTest::keyClick(target, Qt::Key_Right);
        QTest::keyClick(target, Qt::Key_PageDown);
        QCOMPARE(int(form.help().HelpPage), 1);
    }
    // the page shown is what a screen reader is told
    QVERIFY(form.accessibleDescription().contains(QStringLiteral("line 19")));
    QVERIFY(!form.accessibleDescription().contains(QStringLiteral("line 18")));
}

void TestHelpWindow::closeBoxHidesAndNextOpeningReloads()
{
    QTemporaryDir folder;
    writeHelp(folder.path(), 40);
    QWidget owner;
    // The owner deletes the form as its child. The QPointer turns null if the form is destroyed
    // earlier, which lets the check after close() tell a hidden window from a deleted one.
    QPointer<Form2> form = new Form2(&owner);
    QCOMPARE(form->ShowHelp(folder.path()), QString());
    // Page 1 is left open on purpose: the reopened file has only five lines, so a page number
    // carried over would point past its end.
    form->SpeedButton2Click();
    QCOMPARE(int(form->help().HelpPage), 1);

    QVERIFY(form->close());
    QVERIFY(form);
    QVERIFY(form->isHidden());

    writeHelp(folder.path(), 5, "edited");
    QCOMPARE(form->ShowHelp(folder.path()), QString());
    QVERIFY(form->isVisible());
    QCOMPARE(int(form->help().HelpPage), 0);
    QCOMPARE(int(form->help().HelpLineCount), 5);
    // The stored line keeps its marks, while the text for the screen reader, checked below, has
    // "edited" without them.
    QCOMPARE(form->help().HelpLines.first(), QStringLiteral("@redited@k"));
    QVERIFY(form->accessibleDescription().contains(QStringLiteral("\nline 1\n")));
    QVERIFY(form->accessibleDescription().contains(QStringLiteral(" edited\n")));
}

void TestHelpWindow::missingFileLeavesWindowAsItWas()
{
    QTemporaryDir folder;
    writeHelp(folder.path(), 40);
    Form2 form;
    QCOMPARE(form.ShowHelp(folder.path()), QString());
    form.SpeedButton2Click();
    form.hide();

    // An empty folder stands for the missing file. The form has 40 lines and page 1 from the first
    // opening, so a failed load that cleared or reset anything would show in the checks below.
    QTemporaryDir empty;
    const QString failure = form.ShowHelp(empty.path());
    QVERIFY(failure.contains(QStringLiteral("Plotvik.hlp")));
    QVERIFY(form.isHidden());
    QCOMPARE(int(form.help().HelpLineCount), 40);
    QCOMPARE(int(form.help().HelpPage), 1);
}

void TestHelpWindow::mainWindowOpensAndHides_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F1") << true;
    QTest::newRow("? button") << false;
}

void TestHelpWindow::mainWindowOpensAndHides()
{
    QFETCH(bool, byKey);
    QTemporaryDir folder;
    writeHelp(folder.path(), 40);
    // The main window is given no folder by the test; it finds the help file through the current
    // folder, which is therefore set before the window is built.
    QVERIFY(QDir::setCurrent(folder.path()));
    grelfin::Prompt::setTestMode(true);
    Form1 form;
    grelfin::Prompt::clearRecord(); // the start-up reports the missing pictures
    Form2 *help = form.helpWindow();
    QVERIFY(help && help->isHidden());
    QTest::keyClick(&form, Qt::Key_Escape); // hiding a hidden window does nothing
    QCoreApplication::processEvents();      // the key's command runs queued
    QVERIFY(help->isHidden());

    auto open = [&] {
        if (byKey) {
            QTest::keyClick(&form, Qt::Key_F1);
            QCoreApplication::processEvents(); // the key's command runs queued
        } else {
            // Unlike the key, the button acts within the click, so no events have to be processed
            // before the window is checked.
            QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("SpeedButton13")),
                              Qt::LeftButton);
        }
    };
    open();
    QVERIFY(help->isVisible());
    QCOMPARE(int(help->help().HelpLineCount), 40);
    // paged in the help window; Esc there does not hide it
    QTest::keyClick(help, Qt::Key_Down);
    QTest::keyClick(help, Qt::Key_Escape);
    QVERIFY(help->isVisible());
    QCOMPARE(int(help->help().HelpPage), 1);
    // Esc in the main window hides it; the next opening starts at page 0
    QTest::keyClick(&form, Qt::Key_Escape);
    QCoreApplication::processEvents(); // the key's command runs queued
    QVERIFY(help->isHidden());
    open();
    QVERIFY(help->isVisible());
    // The help window was hidden on page 1, so 0 here shows that opening it again starts from the
    // top.
    QCOMPARE(int(help->help().HelpPage), 0);
    QCOMPARE(grelfin::Prompt::shown().size(), 0);
    // The process leaves the temporary folder before its destructor removes it, since some systems
    // refuse to delete a current folder.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void TestHelpWindow::mainWindowTellsAMissingFile()
{
    QTemporaryDir folder;
    QVERIFY(QDir::setCurrent(folder.path()));
    grelfin::Prompt::setTestMode(true);
    grelfin::Prompt::clearRecord();
    {
        // The inner block destroys the main window before the record is cleared and the folder
        // changed, so nothing it reports on its way out reaches a later test.
        Form1 form;
        grelfin::Prompt::clearRecord(); // the start-up reports the missing pictures
        QTest::keyClick(&form, Qt::Key_F1);
        QCoreApplication::processEvents(); // the key's command runs queued
        QVERIFY(form.helpWindow()->isHidden());
        const QList<grelfin::Prompt::Shown> shown = grelfin::Prompt::shown();
        // Exactly one message is expected: the record was emptied after the start-up, so a second
        // one would mean the failure was told twice.
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.contains(QStringLiteral("Plotvik.hlp")));
        QCOMPARE(shown.first().icon, grelfin::Prompt::Icon::Critical);
    }
    grelfin::Prompt::clearRecord();
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
