// A search from the main window, then the test it found started.
#include "common/prompt.h"
#include "shell/frmMain.h"
#include "shell/settingsstore.h"
#include "tempsettings.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The search window over the real main window: the list and its labels
// follow the search, and the link starts the run through the sign-in window.
class tst_frmSeach_main : public QObject
{
    Q_OBJECT

private:
    // Made afresh by init() and dropped by cleanup(), so settings written by one test function do
    // not reach the next.
    std::unique_ptr<TempSettings> m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Prompt::setTestMode(true);
    }
    void init()
    {
        m_dir = std::make_unique<TempSettings>();
        QVERIFY(m_dir->isValid());
        Prompt::clearRecord();
    }
    void cleanup() { m_dir.reset(); }

    void searchThenStart()
    {
        const QString physics = QStringLiteral(VELMORA_TEST_DATA "/access_physics.vlm");
        const QString other = QStringLiteral(VELMORA_TEST_DATA "/access_notopic.vlm");
        // The count under Options must match the numbered titles: 2 here, so Test1 and Test2 under
        // List. Each title is in turn the key under Tests that holds the path of its file.
        QCOMPARE(
            WriteSetting(QStringLiteral("Options"), QStringLiteral("Tests"), QStringLiteral("2")),
            QString());
        QCOMPARE(
            WriteSetting(QStringLiteral("List"), QStringLiteral("Test1"), QStringLiteral("Физика")),
            QString());
        QCOMPARE(WriteSetting(QStringLiteral("List"), QStringLiteral("Test2"),
                              QStringLiteral("Без темы")),
                 QString());
        QCOMPARE(WriteSetting(QStringLiteral("Tests"), QStringLiteral("Физика"), physics),
                 QString());
        QCOMPARE(WriteSetting(QStringLiteral("Tests"), QStringLiteral("Без темы"), other),
                 QString());

        // Built only now, with the settings above already in place.
        frmMain window;
        window.show();
        QStringList seen;
        QString topicAfterSearch;
        QTimer driver; // local, so it never fires after the test
        // The click on the main window does not return while a modal window is open, so this timer
        // works the windows from inside their own event loops.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!modal || (!seen.isEmpty() && seen.last() == modal->objectName()))
                return;
            // Noted before anything is done with the window: the timer ticks every 10 ms, and the
            // check above then passes over a window already handled.
            seen.append(modal->objectName());
            if (modal->objectName() == QStringLiteral("frmSeach")) {
                // queued: the sign-in window's loop must not run inside this timer's call
                QMetaObject::invokeMethod(
                    modal,
                    [&, modal] {
                        // Typed in small letters while the stored title begins with a capital, so
                        // the search has to find it whatever the case.
                        modal->findChild<QLineEdit *>("txtTitle")
                            ->setText(QStringLiteral("физика"));
                        QTest::mouseClick(modal->findChild<QPushButton *>("Комманда1"),
                                          Qt::LeftButton);
                        // Read between the search and the click on the link, so the label shows
                        // what the search alone did to the main window.
                        topicAfterSearch = window.tema->text();
                        QLabel *link = modal->findChild<QLabel *>("lbllink");
                        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier,
                                          link->rect().center());
                    },
                    Qt::QueuedConnection);
            } else {
                // Cancels the sign-in, so no test is run. An unexpected dialog is closed here too,
                // and its name in seen then fails the comparison below.
                modal->reject();
            }
        });
        driver.start(10);
        // Returns once the search and sign-in windows are closed, which is why the results can be
        // compared straight after it.
        QTest::mouseClick(window.findChild<QPushButton *>("Комманда1"), Qt::LeftButton);
        driver.stop();

        QCOMPARE(seen, (QStringList{"frmSeach", "frmLogin"}));
        QCOMPARE(window.spis->currentItem()->text(), QStringLiteral("Физика"));
        QCOMPARE(topicAfterSearch, QStringLiteral("Тематика теста: Механика"));
        QCOMPARE(window.b1, physics);
        QCOMPARE(Prompt::shown().size(), 0);
    }
};

QTEST_MAIN(tst_frmSeach_main)
#include "tst_frmSeach_main.moc"
