// The help menu from the main window: about, help window and commands.
#include "common/prompt.h"
#include "handedon.h"
#include "shell/frmHelp.h"
#include "shell/frmMain.h"
#include "shell/helpcommands.h"
#include "shell/launcher.h"
#include "shell/settingsstore.h"
#include "testhelpers.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

// The help menu of the main window and the test window's product label.
class tst_about_menu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempSettings> m_dir;
    QTemporaryDir m_programFolder; // stands for the program's folder

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_programFolder.isValid());
        helpcommands::setProgramFolder(m_programFolder.path());
        QStandardPaths::setTestModeEnabled(true);
        Prompt::setTestMode(true);
        Launcher::setTestMode(true);
    }
    void init()
    {
        m_dir = freshSettings();
        Launcher::clearRecord();
    }
    void cleanup() { m_dir.reset(); }

    void commandsReachTheSystem_data()
    {
        QTest::addColumn<QKeySequence>("keys"); // empty: the test window's product label
        QTest::addColumn<QUrl>("target");
        const QUrl help = QUrl::fromLocalFile(helpcommands::helpFilePath());
        QTest::newRow("F1 help") << QKeySequence(Qt::Key_F1) << help;
        QTest::newRow("Ctrl+Ins mail")
            << QKeySequence(Qt::CTRL | Qt::Key_Insert) << helpcommands::mailUrl();
        QTest::newRow("Shift+Ins web")
            << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << helpcommands::webUrl();
        QTest::newRow("product label") << QKeySequence() << helpcommands::webUrl();
    }
    void commandsReachTheSystem()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QUrl, target);
        QFile helpFile(helpcommands::helpFilePath());
        QVERIFY(helpFile.open(QIODevice::WriteOnly));

        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (keys.isEmpty()) {
            QVERIFY(window.services.openWebPage);
            window.services.openWebPage();
        } else {
            QTest::keySequence(&window, keys);
        }
        helpFile.remove();

        QCOMPARE(Launcher::requests().size(), 1);
        QCOMPARE(handedOn(Launcher::requests().at(0)), handedOn(target));
        QCOMPARE(Prompt::shown().size(), 0);
    }

    // With no viewer for help.chm on the desktop, F1 opens the help window
    // of the program's own, which leaves the main window usable.
    void f1WithoutAViewerOpensTheHelpWindow()
    {
        Launcher::setHandler(Launcher::Handler::None);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keySequence(&window, QKeySequence(Qt::Key_F1));
        QVERIFY(Launcher::requests().isEmpty());
        QVERIFY(Prompt::shown().isEmpty());
        frmHelp *help = frmHelp::current();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(!help->isModal());
        QCOMPARE(help->parentWidget(), &window);
        delete help;
    }

    // A viewer that the desktop names but that ends with an error at once
    // (it cannot start) gives way to the help window of the program's own.
    void f1WhenTheViewerFailsOpensTheHelpWindow()
    {
        QFile helpFile(helpcommands::helpFilePath());
        QVERIFY(helpFile.open(QIODevice::WriteOnly));
        // a viewer the system always has is started, and fails to start
        if (systemHelpViewer())
            Launcher::setNextResult(false);
        else
            Launcher::setNextEarlyExit();
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keySequence(&window, QKeySequence(Qt::Key_F1));
        helpFile.remove();
        QCOMPARE(Launcher::requests().size(), 1);
        QTRY_VERIFY(frmHelp::current());
        QVERIFY(frmHelp::current()->isVisible());
        QVERIFY(Prompt::shown().isEmpty());
        delete frmHelp::current();
    }

    // In pupil mode nothing leads out of the program: F1 shows the pages
    // inside it (the viewer's Open and Print dialogs reach every file), and
    // mail and web links, from the menu, the about window, the help pages
    // or the test window, start no mail program or browser.
    void pupilModeKeepsEveryWayOutClosed_data()
    {
        QTest::addColumn<bool>("pupil");
        QTest::newRow("teacher") << false;
        QTest::newRow("pupil") << true;
    }
    void pupilModeKeepsEveryWayOutClosed()
    {
        QFETCH(bool, pupil);
        QFile helpFile(helpcommands::helpFilePath());
        QVERIFY(helpFile.open(QIODevice::WriteOnly));
        frmMain window;
        window.setPupilMode(pupil);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keySequence(&window, QKeySequence(Qt::Key_F1));
        helpFile.remove();
        QCOMPARE(frmHelp::current() != nullptr, pupil);
        if (pupil) {
            auto *page = frmHelp::current()->findChild<QTextBrowser *>();
            QVERIFY(page);
            Q_EMIT page->anchorClicked(helpcommands::mailUrl());
            Q_EMIT page->anchorClicked(helpcommands::webUrl());
            delete frmHelp::current();
        }
        window.activateWindow();
        for (const QKeySequence &keys :
             {QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_Insert)})
            QTest::keySequence(&window, keys);
        window.services.openWebPage();
        QObject guard;
        onModal<QDialog>(&guard, [&](QDialog *about) {
            for (const char *link : {"mailme", "web"})
                QTest::mouseClick(about->findChild<QLabel *>(link), Qt::LeftButton);
            about->accept();
        });
        window.mnuAbout_Click();

        QStringList reached;
        for (const Launcher::Request &request : Launcher::requests())
            reached.append(handedOn(request));
        QStringList teacher;
        for (const QUrl &target :
             {QUrl::fromLocalFile(helpcommands::helpFilePath()), helpcommands::mailUrl(),
              helpcommands::webUrl(), helpcommands::webUrl(), helpcommands::mailUrl(),
              helpcommands::webUrl()})
            teacher.append(handedOn(target));
        QCOMPARE(reached, pupil ? QStringList() : teacher);
        QVERIFY(Prompt::shown().isEmpty());
    }

    void aboutWindowIsModal()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QString seen;
        QObject guard;
        onModal<QDialog>(&guard, [&](QDialog *modal) {
            seen = modal->objectName();
            modal->accept();
        });
        QTest::keySequence(&window, QKeySequence(Qt::Key_F2));
        QCOMPARE(seen, QStringLiteral("frmAbout"));
    }
};

QTEST_MAIN(tst_about_menu)
#include "tst_about_menu.moc"
