// A search from the main window, then the test it found started.
#include "common/prompt.h"
#include "shell/frmMain.h"
#include "shell/settingsstore.h"
#include "testhelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The search window over the real main window: the list and its labels
// follow the search, and the link starts the run through the sign-in window.
class tst_frmSeach_main : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempSettings> m_dir;

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }
    void init() { m_dir = freshSettings(); }
    void cleanup() { m_dir.reset(); }

    void searchThenStart()
    {
        const QString physics = QStringLiteral(VELMORA_TEST_DATA "/access_physics.vlm");
        const QString other = QStringLiteral(VELMORA_TEST_DATA "/access_notopic.vlm");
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

        frmMain window;
        window.show();
        QString topicAfterSearch;
        ModalDriver driver; // closes the sign-in window
        driver.actions[QStringLiteral("frmSeach")] = [&](QWidget *modal) {
            // queued: the sign-in window's loop must not run inside the driver's call
            QMetaObject::invokeMethod(
                modal,
                [&, modal] {
                    modal->findChild<QLineEdit *>("txtTitle")->setText(QStringLiteral("физика"));
                    QTest::mouseClick(modal->findChild<QPushButton *>("Комманда1"), Qt::LeftButton);
                    topicAfterSearch = window.tema->text();
                    QLabel *link = modal->findChild<QLabel *>("lbllink");
                    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
                },
                Qt::QueuedConnection);
        };
        QTest::mouseClick(window.findChild<QPushButton *>("Комманда1"), Qt::LeftButton);

        QCOMPARE(driver.seen, (QStringList{"frmSeach", "frmLogin"}));
        QCOMPARE(window.spis->currentItem()->text(), QStringLiteral("Физика"));
        QCOMPARE(topicAfterSearch, QStringLiteral("Тематика теста: Механика"));
        QCOMPARE(window.b1, physics);
        QCOMPARE(Prompt::shown().size(), 0);
    }
};

QTEST_MAIN(tst_frmSeach_main)
#include "tst_frmSeach_main.moc"
