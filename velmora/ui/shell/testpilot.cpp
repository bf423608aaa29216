/*
 * Plays a test run on a timer: at each tick it looks at which window is modal and makes that
 * window's next move. fromEnvironment parses the setting and creates the pilot, whose constructor
 * starts the timer. m_begun notes that a run was started or met, so that a visible main window
 * with no modal one in front then means the end.
 */
#include "testpilot.h"

#include "common/prompt.h"
#include "shell/frmMain.h"
#include "taking/frmtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

TestPilot *TestPilot::fromEnvironment(QObject *parent)
{
    const QString setting = qEnvironmentVariable("VELMORA_TEST_PILOT");
    const qsizetype semicolon = setting.indexOf(u';');
    if (semicolon < 0) {
        return nullptr;
    }
    QList<int> answers;
    // For "2,,9;40" the empty part is skipped and 9 is cut to 4, giving answers 2 and 4 every 40
    // ms. Text that is no number reads as 0 and becomes 1, for a slot and for the interval alike.
    for (const QString &slot : setting.left(semicolon).split(u',', Qt::SkipEmptyParts)) {
        answers << qBound(1, slot.toInt(), 4);
    }
    return new TestPilot(answers, qMax(1, setting.mid(semicolon + 1).toInt()), parent);
}

TestPilot::TestPilot(QList<int> answers, int ms, QObject *parent)
    : QObject(parent), m_answers(std::move(answers))
{
    Prompt::setTestMode(true);
    connect(&m_timer, &QTimer::timeout, this, &TestPilot::step);
    m_timer.start(ms);
}

void TestPilot::step()
{
    QWidget *w = QApplication::activeModalWidget();
    const QString name = w ? w->objectName() : QString();
    if (name == u"frmLogin") {
        w->findChild<QLineEdit *>(QStringLiteral("txtlogin"))->setText(QStringLiteral("Пилот П"));
        w->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    } else if (auto *test = qobject_cast<frmtest *>(w)) {
        m_begun = true; // also a run gone on with at the start
        // rr counts from 1. A question past the end of the list is answered with slot 1.
        const int slot = m_answers.value(test->rr - 1, 1);
        test->findChild<QRadioButton *>(QStringLiteral("var%1").arg(slot))->setChecked(true);
        test->findChild<QPushButton *>(QStringLiteral("cmdNext"))->click();
    } else if (name == u"frmResult") {
        m_begun = true;
        w->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
    } else if (!w && m_window && m_window->isVisible()) {
        if (m_begun) {
            QCoreApplication::quit();
        } else if (!m_window->spis->selectedItems().isEmpty()) {
            m_begun = true;
            // from the event loop: a timer never fires again inside its own handler
            QTimer::singleShot(0, m_window, [window = m_window] { window->mnuBeginTest_Click(); });
        }
    }
}
