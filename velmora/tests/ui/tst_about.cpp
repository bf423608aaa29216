// The about window: its links and their commands, keys and hover colours.
#include "common/prompt.h"
#include "handedon.h"
#include "shell/frmAbout.h"
#include "shell/frmHelp.h"
#include "shell/helpcommands.h"
#include "shell/launcher.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
// The event is sent straight to the widget and handled before the call returns, so a test can
// check colours and caption on the next line without moving the real pointer.
void hover(QWidget *widget)
{
    // Point (2, 2) is in the widget's own coordinates and is mapped for the global position. With
    // no button held, Qt delivers a move only to widgets that have mouse tracking on, so hovering
    // depends on that setting.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Reads the palette role a label draws its text with, so no pixels need to be sampled. It sees a
// hover colour only if the window sets it through WindowText.
QColor textColour(QWidget *label)
{
    return label->palette().color(QPalette::WindowText);
}
} // namespace

// Prompt, Launcher and helpcommands keep state outside the window objects, so the tests share it.
// Whatever a test changes there must be set anew or put back before the next one runs.
class tst_about : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so its path holds for every test; the folder is deleted
    // along with it.
    QTemporaryDir m_programFolder; // stands for the program's folder

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_programFolder.isValid());
        // helpFilePath() is built from this folder, so the help.chm that tests create and remove
        // stays away from the real program folder.
        helpcommands::setProgramFolder(m_programFolder.path());
        Prompt::setTestMode(true);
        Launcher::setTestMode(true);
    }
    // Runs before each data row, not just each test, which lets the rows compare exact numbers of
    // requests and prompts.
    void init()
    {
        Prompt::clearRecord();
        Launcher::clearRecord();
    }

    void hoverColoursAndCaption_data()
    {
        // An empty name stands for the window itself, that is, the background around the links.
        QTest::addColumn<QStringList>("path"); // widgets the pointer moves over, in order
        QTest::addColumn<QColor>("mailColour");
        QTest::addColumn<QColor>("webColour");
        QTest::addColumn<QString>("caption");
        const QColor navy(0, 0, 128);
        const QColor red(255, 0, 0);
        QTest::newRow("mail link")
            << QStringList{"mailme"} << red << navy << QStringLiteral("Послать письмо");
        QTest::newRow("web link") << QStringList{"web"} << navy << red
                                  << QStringLiteral("Посетить сайт программы");
        // The first move turns the mail link red and changes the caption; the second must undo
        // both, so navy, navy and the plain title are expected.
        QTest::newRow("mail link, then background")
            << QStringList{"mailme", ""} << navy << navy << QStringLiteral("О программе");
        QTest::newRow("mail link, then web link") << QStringList{"mailme", "web"} << navy << red
                                                  << QStringLiteral("Посетить сайт программы");
    }
    void hoverColoursAndCaption()
    {
        QFETCH(QStringList, path);
        QFETCH(QColor, mailColour);
        QFETCH(QColor, webColour);
        QFETCH(QString, caption);
        frmAbout window;
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("О программе"));
        // The cast gives the conditional one type, since frmAbout* and QLabel* do not convert to
        // each other.
        for (const QString &name : path)
            hover(name.isEmpty() ? static_cast<QWidget *>(&window)
                                 : window.findChild<QLabel *>(name));
        // Both links are checked in every row, so one left red after the pointer has moved on to
        // the other is caught.
        QCOMPARE(textColour(window.findChild<QLabel *>("mailme")), mailColour);
        QCOMPARE(textColour(window.findChild<QLabel *>("web")), webColour);
        QCOMPARE(window.windowTitle(), caption);
    }

    // Centred on the screen even when the main window stands elsewhere.
    void centredOnTheScreen()
    {
        QWidget mainWindow;
        // A window centred on this parent would have its middle near (100, 75), which tells it
        // apart from one centred on a larger screen.
        mainWindow.setGeometry(0, 0, 200, 150);
        mainWindow.show();
        frmAbout window(&mainWindow);
        window.show();
        const QPoint screenCentre = window.screen()->availableGeometry().center();
        const QPoint offset = window.geometry().center() - screenCentre;
        // The limit is on the sum of both distances: an offset of (25, 10) gives 35 and passes,
        // (25, 20) gives 45 and fails. The slack allows for the window frame, which geometry()
        // leaves out.
        QVERIFY2(offset.manhattanLength() < 40,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void linksRunTheirCommands_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("mailme") << QStringLiteral("mailme") << helpcommands::mailUrl();
        QTest::newRow("web") << QStringLiteral("web") << helpcommands::webUrl();
    }
    void linksRunTheirCommands()
    {
        QFETCH(QString, link);
        QFETCH(QUrl, url);
        frmAbout window;
        window.show();
        QLabel *label = window.findChild<QLabel *>(link);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        // The click above adds the first request and Space the second, so index 0 belongs to the
        // mouse and index 1 to the keyboard.
        label->setFocus();
        QTest::keyClick(label, Qt::Key_Space);
        QCOMPARE(Launcher::requests().size(), 2);
        QCOMPARE(handedOn(Launcher::requests().at(0)), handedOn(url));
        QCOMPARE(handedOn(Launcher::requests().at(1)), handedOn(url));
        // Following a link must leave the window open; it is the OK button that closes it.
        QVERIFY(window.isVisible());
        QTest::mouseClick(window.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    // Focus starts on the default button; Enter on a focused link presses
    // "&OK" too, only Space follows the link.
    void enterPressesOk_data()
    {
        QTest::addColumn<QString>("focus"); // empty: where the window puts it
        QTest::newRow("at start") << QString();
        QTest::newRow("on the mail link") << QStringLiteral("mailme");
        QTest::newRow("on the web link") << QStringLiteral("web");
    }
    void enterPressesOk()
    {
        QFETCH(QString, focus);
        frmAbout window;
        window.show();
        window.activateWindow();
        // The window has to be active before its focus is read or moved, otherwise the starting
        // focus may not be settled yet.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (focus.isEmpty())
            QCOMPARE(window.focusWidget(), window.findChild<QPushButton *>("cmdOK"));
        else
            window.findChild<QLabel *>(focus)->setFocus();
        QTest::keyClick(window.focusWidget(), Qt::Key_Return);
        QVERIFY(Launcher::requests().isEmpty());
        // result() is 0 (Rejected) until the dialog is accepted, so this tells a press of OK from
        // a window that was merely closed.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.isVisible());
    }

    void tabGoesFromOkToTheLinks()
    {
        frmAbout window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QStringList stops;
        // Each pass notes the focused widget before pressing Tab, so three passes record the start
        // and two moves. Where the last Tab leads is not checked.
        for (int i = 0; i < 3; ++i) {
            stops << window.focusWidget()->objectName();
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(stops, (QStringList{"cmdOK", "mailme", "web"}));
    }

    void endpoints()
    {
        // An empty folder makes helpFilePath() fall back to the directory of the running
        // executable.
        helpcommands::setProgramFolder(QString());
        QCOMPARE(helpcommands::helpFilePath(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/help.chm"));
        // Put back at once, because later tests create and delete help.chm at whatever path
        // helpFilePath() gives.
        helpcommands::setProgramFolder(m_programFolder.path());

        const QUrl url = helpcommands::mailUrl();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), helpcommands::kContactAddress);
        // Full decoding turns the percent-encoded subject back into Cyrillic, so it can be
        // compared with plain text.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
                 QStringLiteral("Программа Velmora"));
        QVERIFY(helpcommands::webUrl().isValid());
    }

    // Every command hands its target to the system; only help and web report a failure.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("helpFile");   // help.chm lies beside the program
        QTest::addColumn<int>("handler");     // what the desktop says of a viewer
        QTest::addColumn<bool>("opens");      // what the system answers
        QTest::addColumn<QUrl>("target");     // empty: nothing handed on
        QTest::addColumn<bool>("helpWindow"); // the pages inside the program shown
        // A null string means that no prompt may appear; commands() tests it with isNull().
        QTest::addColumn<QString>("message");
        const QUrl help = QUrl::fromLocalFile(helpcommands::helpFilePath());
        const int registered = int(Launcher::Handler::Registered);
        const int none = int(Launcher::Handler::None);
        const int unknown = int(Launcher::Handler::Unknown);
        QTest::newRow("help") << "help" << true << registered << true << help << false << QString();
        // a viewer of the system's own is there whatever the desktop says
        const bool always = systemHelpViewer();
        // Where systemHelpViewer() is true, this row expects help.chm to be handed on and no help
        // window. Elsewhere it expects an empty target and the window.
        QTest::newRow("help, no viewer registered")
            << "help" << true << none << true << (always ? help : QUrl()) << !always << QString();
        // A failed attempt still counts as a request, so the target stays help.chm while the help
        // window opens as well.
        QTest::newRow("help, desktop cannot tell, opener fails")
            << "help" << true << unknown << false << help << true << QString();
        QTest::newRow("help, viewer fails")
            << "help" << true << registered << false << help << true << QString();
        QTest::newRow("help file missing")
            << "help" << false << registered << true << QUrl() << true << QString();
        QTest::newRow("mail") << "mail" << false << registered << true << helpcommands::mailUrl()
                              << false << QString();
        // Same failure as in the last web row, but here it must pass without a prompt.
        QTest::newRow("mail, no mail program") << "mail" << false << registered << false
                                               << helpcommands::mailUrl() << false << QString();
        QTest::newRow("web") << "web" << false << registered << true << helpcommands::webUrl()
                             << false << QString();
        QTest::newRow("web, no browser")
            << "web" << false << registered << false << helpcommands::webUrl() << false
            << QStringLiteral("Не удалось открыть страницу программы: ") +
                   helpcommands::kWebAddress;
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(bool, helpFile);
        QFETCH(int, handler);
        QFETCH(bool, opens);
        QFETCH(QUrl, target);
        QFETCH(bool, helpWindow);
        QFETCH(QString, message);
        QFile file(helpcommands::helpFilePath());
        if (helpFile)
            QVERIFY(file.open(QIODevice::WriteOnly));
        else
            QVERIFY(!file.exists() || file.remove());
        // Both answers are set in every row before the command runs, so none is carried over from
        // the row before.
        Launcher::setHandler(Launcher::Handler(handler));
        Launcher::setNextResult(opens);

        if (command == "help")
            frmAbout::ShowHelp(nullptr);
        else if (command == "mail")
            frmAbout::SendMail(nullptr);
        else
            frmAbout::OpenWebPage(nullptr);
        // Removed before the checks, since a failing QCOMPARE leaves the function at once and the
        // file would remain for the next row. remove() closes the open file first.
        if (helpFile)
            file.remove();

        // Comparing the count first also protects at(0) below, as a mismatch ends the test here.
        QCOMPARE(Launcher::requests().size(), target.isEmpty() ? 0 : 1);
        if (!target.isEmpty())
            QCOMPARE(handedOn(Launcher::requests().at(0)), handedOn(target));
        QCOMPARE(Prompt::shown().size(), message.isNull() ? 0 : 1);
        if (!message.isNull()) {
            QCOMPARE(Prompt::shown().at(0).caption, QStringLiteral("Ошибка"));
            QCOMPARE(Prompt::shown().at(0).text, message);
        }
        QCOMPARE(frmHelp::current() != nullptr, helpWindow);
        if (frmHelp *w = frmHelp::current()) {
            QVERIFY(w->isVisible());
            QCOMPARE(w->currentPage(), QUrl(QStringLiteral("qrc:/help/index.html")));
            w->close();
            // Waits with the event loop running, because the closed window may disappear only in a
            // later event. The next row needs current() to be null again.
            QTRY_VERIFY(!frmHelp::current());
        }
    }

    // When even the pages inside the program are gone, the message says
    // what is missing.
    void helpUnavailable_data()
    {
        QTest::addColumn<int>("handler");
        QTest::addColumn<bool>("helpFile");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no viewer")
            << int(Launcher::Handler::None) << true << "нет программы для просмотра файлов справки";
        QTest::newRow("no help file")
            << int(Launcher::Handler::Registered) << false << "нет файла справки";
    }
    void helpUnavailable()
    {
        QFETCH(int, handler);
        QFETCH(bool, helpFile);
        QFETCH(QString, missing);
        // Only the row without a viewer is skipped; the missing file can be tested on every
        // system.
        if (handler == int(Launcher::Handler::None) && systemHelpViewer())
            QSKIP("Windows always has its help viewer (hh.exe): the desktop is not asked");
        QFile file(helpcommands::helpFilePath());
        if (helpFile)
            QVERIFY(file.open(QIODevice::WriteOnly));
        Launcher::setHandler(Launcher::Handler(handler));
        // Nothing creates this folder, so the built-in pages cannot be found and the last fallback
        // fails too.
        frmHelp::setPagesFolder(m_programFolder.filePath("no-pages"));
        frmAbout::ShowHelp(nullptr);
        // The default is restored before any check can end the test, so later help windows find
        // their pages again.
        frmHelp::setPagesFolder(QString());
        file.remove();
        QVERIFY(!frmHelp::current());
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY2(Prompt::shown().at(0).text.contains(missing),
                 qPrintable(Prompt::shown().at(0).text));
        // The one message must name both gaps: the viewer or file from the row, and the built-in
        // pages.
        QVERIFY(Prompt::shown().at(0).text.contains(QStringLiteral("встроенные")));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_about)
#include "tst_about.moc"
