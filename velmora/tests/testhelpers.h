// The window tests' shared helpers: a recording results store and the modal
// window drivers.
#pragma once

// Helpers the window tests share: a results store that records, and the
// drivers that act on modal windows once they are shown. The temporary
// settings folder is TempSettings (tempsettings.h).

#include "results/resultsstore.h"
#include "tempsettings.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Keeps every record it is given and answers with `answer` ("" stores).
class RecordingStore : public ResultsStore
{
public:
    QString answer;
    QList<ResultRecord> records;
    QString append(const ResultRecord &record) override
    {
        records.append(record);
        return answer;
    }
};

// Runs action on the modal window of class T as soon as it is shown. The
// watch ends with guard, so a window that never came cannot be caught by a
// later test.
template <typename T> void onModal(QObject *guard, std::function<void(T *)> action, int tries = 500)
{
    QTimer::singleShot(tries == 500 ? 0 : 10, guard, [guard, action, tries] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            action(w);
            // a failed check left the window open: close it rather than hang
            for (int i = 0; i < 5 && QTest::currentTestFailed(); ++i) {
                if (QWidget *open = QApplication::activeModalWidget()) {
                    open->close();
                }
            }
        } else if (tries > 0) {
            onModal<T>(guard, action, tries - 1);
        }
    });
}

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

// What a screen reader reads of a control: its name and its value (text).
struct Announced
{
    QString name;
    QString value;
};

inline Announced announced(QWidget *control)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (!iface) {
        return {QStringLiteral("<no interface>"), QString()};
    }
    return {iface->text(QAccessible::Name), iface->text(QAccessible::Value)};
}

// Every control of window a pupil can reach by keyboard that a screen reader
// would announce without a name, as "objectName (class)"; empty when all
// have one. Parts inside a control (a spin box's edit, a view's viewport)
// are read with it.
inline QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->focusPolicy() == Qt::NoFocus || w->focusProxy()) {
            continue;
        }
        const QWidget *parent = w->parentWidget();
        if (parent && parent != window && parent->focusPolicy() != Qt::NoFocus &&
            qobject_cast<const QWidget *>(parent)->isVisibleTo(window)) {
            continue; // a part of the focusable control around it
        }
        if (announced(w).name.trimmed().isEmpty()) {
            unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(), w->metaObject()->className());
        }
    }
    return unnamed;
}
