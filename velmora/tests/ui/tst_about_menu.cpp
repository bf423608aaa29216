// The help menu from the main window: about, help window and commands.
#include "common/prompt.h"
#include "shell/frmHelp.h"
#include "shell/frmMain.h"
#include "shell/helpcommands.h"
#include "shell/launcher.h"
#include "shell/settingsstore.h"
#include "testhelpers.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
        QCOMPARE(Launcher::requests().at(0).url, target);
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
