// The tests' driver of modal windows.
// Mirrors grelfin/tests/modaldriver.h; a fix here belongs there too.
#pragma once

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on each modal window as it comes up and notes its objectName: the
// action given for that name, else `answer`, else the window is closed, so a
// test never hangs on it. Watches while the driver lives. With everyTick the
// window is acted on at every tick it stays on top (a wizard page that
// changes under the same window, a Return that left the dialog open).
class ModalDriver : public QObject
{
public:
    QHash<QString, std::function<void(QWidget *)>> actions;
    std::function<void(QWidget *)> answer;
    QStringList seen;
    bool everyTick = false;

    ModalDriver()
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalDriver::poll);
        m_poll.start(5);
    }
    // Stops watching, so that what the test checks next is not acted on.
    void stop() { m_poll.stop(); }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            return;
        }
        // a new window may take the address of a closed one
        const bool same = w == m_last && w->objectName() == m_lastName;
        if (same && !everyTick) {
            return;
        }
        if (!same) {
            m_last = w;
            m_lastName = w->objectName();
            seen << m_lastName;
        }
        if (const auto action = actions.value(m_lastName)) {
            action(w);
        } else if (answer) {
            answer(w);
        } else {
            w->close();
        }
    }

    QTimer m_poll;
    QPointer<QWidget> m_last;
    QString m_lastName;
};
