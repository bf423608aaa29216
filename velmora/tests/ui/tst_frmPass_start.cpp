// The access window at the main window's start, and the mode it leaves.
#include "common/prompt.h"
#include "shell/frmMain.h"
#include "shell/frmOptions.h"
#include "shell/launcher.h"
#include "shell/password.h"
#include "shell/programfolder.h"
#include "shell/settingsstore.h"
#include "tempsettings.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Object names of actions that entryModes() expects to be enabled for the teacher and disabled for
// a pupil. A new command for the teacher alone belongs in this list.
const QStringList kTeacherCommands{"mnuTestNew", "mnuTestRedact", "mnuResultResult",
                                   "mnuResultOptions"};
// These have to stay enabled in both modes, so that a pupil can still take a test and leave the
// program.
const QStringList kEverywhereCommands{"mnuEnd", "mnuAddTest", "mnuBeginTest", "mnuHelpHelp",
                                      "mnuHelpAbout"};
// a mail program or a browser would reach the computer's files
const QStringList kOutsideCommands{"mnuHelpMail", "mnuHelpWeb"};

} // namespace

// The access window at start, and pupil mode on the main window.
class tst_frmPass_start : public QObject
{
    Q_OBJECT

private:
    // Besides the settings, its path serves as the program folder and as the base of the system
    // settings path that systemWideAccessHoldsAtStart() leaves behind.
    std::unique_ptr<TempSettings> m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        startWindowTests();
        Launcher::setTestMode(true);
    }
    void init()
    {
        // Comes first because the next line reads the path of the new folder.
        m_dir = freshSettings();
        programfolder::setPath(m_dir->path()); // new tests start here, not in the user's documents
        Launcher::clearRecord();
    }
    void cleanup() { m_dir.reset(); }

    // Only the exact text "1" brings up the access window. "1 " and "01" would both pass as the
    // number 1, so these rows require a comparison of text, not of values.
    void accessWindowOnlyForPassOne_data()
    {
        QTest::addColumn<QString>("pass"); // null: never stored
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("1 with a blank") << QStringLiteral("1 ") << false;
        QTest::newRow("01") << QStringLiteral("01") << false;
    }
    void accessWindowOnlyForPassOne()
    {
        QFETCH(QString, pass);
        QFETCH(bool, shown);
        // Tests for null, not for empty: the "absent" row must leave the key unwritten, which is a
        // different case from a stored empty value.
        if (!pass.isNull())
            QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Pass"), pass),
                     QString());

        // Starts as true, so the rows that expect the window pass only if the handler ran and
        // found the parent missing or hidden.
        bool mainVisible = true;
        // The access window runs inside the constructor of frmMain, so the driver has to exist
        // before the main window is built; otherwise nothing would answer it.
        ModalDriver watcher;
        watcher.answer = [&](QWidget *modal) {
            mainVisible = modal->parentWidget() && modal->parentWidget()->isVisible();
            QTest::mouseClick(modal->findChild<QPushButton *>("cmdStart"), Qt::LeftButton);
        };
        frmMain window;
        // The whole list is compared, so a second modal window during start would fail the row as
        // well.
        QCOMPARE(watcher.seen, shown ? QStringList{"frmPass"} : QStringList{});
        if (shown)
            QVERIFY2(!mainVisible, "the access window comes before the main window");
        // nothing stored: empty login and password let the teacher in
        QVERIFY(!window.pupilMode());
        QCOMPARE(Prompt::shown().size(), 0);
    }

    // An administrator's system-wide access holds whatever the user's own
    // file says, and when a pupil points the user's settings elsewhere: the
    // access window comes, takes only the system's password, and the
    // options window cannot change it.
    void systemWideAccessHoldsAtStart_data()
    {
        QTest::addColumn<QString>("userPass"); // null: the user's settings are empty
        QTest::newRow("user's settings emptied") << QString();
        QTest::newRow("user's Pass 0") << QStringLiteral("0");
    }
    void systemWideAccessHoldsAtStart()
    {
        QFETCH(QString, userPass);
#ifdef Q_OS_WIN
        QSKIP("the system-wide settings of Windows are in its registry, not in a folder");
#endif
        QTemporaryDir system;
        // QSettings applies a new path only to objects created afterwards, so this comes before
        // frmMain and frmOptions are built.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
        QString hashed;
        QCOMPARE(password::hash(QStringLiteral("мел"), &hashed), QString());
        {
            // The enclosing block closes the file at its end, so the text is on disk before the
            // settings are read.
            QFile conf(system.filePath("Velmora.conf"));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("[Options]\nPass=1\nLogin=Учитель\nPassword=" + hashed.toUtf8() + '\n');
        }
        // With "0" the user's file contradicts the system's on both points, access off and an
        // empty password. The null row leaves the user's settings as init() made them.
        if (!userPass.isNull()) {
            QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Pass"), userPass),
                     QString());
            QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Password"), QString()),
                     QString());
        }

        ModalDriver watcher;
        // One call types both passwords, since the refusal of the first leaves the same window
        // open for the second.
        watcher.answer = [&](QWidget *modal) {
            auto *start = modal->findChild<QPushButton *>("cmdStart");
            modal->findChild<QLineEdit *>("txtlogin")->setText(QStringLiteral("Учитель"));
            // the user's own empty password is refused, the system's taken
            for (const QString &typed : {QString(), QStringLiteral("мел")}) {
                modal->findChild<QLineEdit *>("txtPassword")->setText(typed);
                QTest::mouseClick(start, Qt::LeftButton);
            }
        };
        // Held by pointer so that the main window can be destroyed before the system path is
        // changed at the end.
        auto window = std::make_unique<frmMain>();
        // value(0) yields an empty string for an empty list, so a window that never came fails the
        // comparison instead of reading out of range.
        QCOMPARE(watcher.seen.value(0), QStringLiteral("frmPass"));
        QCOMPARE(Prompt::shown().size(), 1); // the wrong-password message
        QVERIFY(!window->pupilMode());

        frmOptions options;
        auto *frame = options.findChild<QGroupBox *>("framePassword");
        QVERIFY(!frame->isEnabled());
        QCOMPARE(frame->accessibleDescription(), frmOptions::lockedMessage());
        // The box shows access as switched on although the user's own setting is absent or "0":
        // the options window displays the system's value.
        QVERIFY(options.findChild<QCheckBox *>("password")->isChecked());
        window.reset();
        // The path holds for the whole process, and the temporary folder goes when this function
        // returns. Later tests are pointed at another place so that they do not meet this
        // password.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           QDir(m_dir->path()).filePath("no-system"));
    }

    void entryModes_data()
    {
        QTest::addColumn<bool>("pupil");
        QTest::newRow("teacher") << false;
        QTest::newRow("pupil") << true;
    }
    void entryModes()
    {
        QFETCH(bool, pupil);
        QCOMPARE(
            WriteSetting(QStringLiteral("Options"), QStringLiteral("Pass"), QStringLiteral("1")),
            QString());
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Login"),
                              QStringLiteral("Учитель")),
                 QString());
        QString hashed;
        QCOMPARE(password::hash(QStringLiteral("мел"), &hashed), QString());
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Password"), hashed),
                 QString());

        // Held by pointer so that it can be removed once the main window is built, before a second
        // driver watches the shortcuts.
        auto watcher = std::make_unique<ModalDriver>();
        watcher->answer = [&](QWidget *modal) {
            modal->findChild<QLineEdit *>("txtlogin")->setText(QStringLiteral("Учитель"));
            // The pupil row types a wrong password on purpose: with the box ticked it must neither
            // block the entry nor raise a message.
            modal->findChild<QLineEdit *>("txtPassword")
                ->setText(pupil ? QStringLiteral("не тот") : QStringLiteral("мел"));
            modal->findChild<QCheckBox *>("reshim")->setChecked(pupil);
            QTest::mouseClick(modal->findChild<QPushButton *>("cmdStart"), Qt::LeftButton);
        };
        frmMain window;
        watcher.reset();
        QCOMPARE(window.pupilMode(), pupil);
        // Comparing with != covers both modes: for a teacher (pupil false) the action must be
        // enabled, for a pupil (pupil true) it must be disabled.
        for (const QString &name : kTeacherCommands)
            QVERIFY2(window.findChild<QAction *>(name)->isEnabled() != pupil, qPrintable(name));
        QCOMPARE(window.findChild<QPushButton *>("cmdClearSpis")->isEnabled(), !pupil);
        for (const QString &name : kEverywhereCommands)
            QVERIFY2(window.findChild<QAction *>(name)->isEnabled(), qPrintable(name));
        for (const QString &name : kOutsideCommands)
            QVERIFY2(window.findChild<QAction *>(name)->isEnabled() != pupil, qPrintable(name));
        // One object name is in Cyrillic, so the names are converted from UTF-8; a Latin-1
        // conversion would not find that button.
        for (const char *name : {"cmdAddNewTest", "cmdBeginTest", "Комманда1", "cmdEnd"})
            QVERIFY2(window.findChild<QPushButton *>(QString::fromUtf8(name))->isEnabled(), name);

        // the shortcuts of the disabled commands do nothing
        window.show();
        // Qt delivers window shortcuts only to the active window, so the keys wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ModalDriver opened;
        for (const QKeySequence &keys :
             {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_A),
              QKeySequence(Qt::Key_F7), QKeySequence(Qt::Key_F11)}) {
            window.activateWindow(); // a closed modal window may have kept the focus
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::keySequence(&window, keys);
            // Runs the event loop for a moment, so that a window brought up by this shortcut is
            // dealt with before the next keys are sent.
            QTest::qWait(30);
        }
        if (pupil) {
            QCOMPARE(opened.seen, QStringList{});
            QCOMPARE(Prompt::shown().size(), 0);
        } else {
            // The teacher's run is the control for the pupil's: the same keys do open a window
            // here, so an empty list above cannot be blamed on keys that never arrived. Other
            // windows may be in the list too, and a failure prints it.
            QVERIFY2(opened.seen.contains(QStringLiteral("frmOptions")),
                     qPrintable(opened.seen.join(u',')));
        }
    }
};

QTEST_MAIN(tst_frmPass_start)
#include "tst_frmPass_start.moc"
