// The tests' shared fixtures: sample records and test files, a recording
// results store, and (for the window tests) the settings-and-prompt setup,
// the child finder and the modal window drivers.
#pragma once

// Core tests include it too: what needs the windows library is built only
// where the test links it (QT_WIDGETS_LIB). The temporary settings folder is
// TempSettings (tempsettings.h).

#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "results/resultsstore.h"
#include "summary/resultsource.h"
#include "tempsettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// A pupil's record as the stores keep it.
inline ResultRecord record(const QString &name, const QString &title = QStringLiteral("Дроби"))
{
    ResultRecord r;
    r.pupilName = name;
    r.testTitle = title;
    r.testTopic = QStringLiteral("Математика");
    r.rightCount = 2;
    r.usedTime = QStringLiteral("1:05:3");
    r.questionCount = QStringLiteral("3");
    r.result = QStringLiteral("Работа выполнена на 66%");
    return r;
}

// A stored record as the summary reads it.
inline SummaryRecord summaryRecord(const QString &name, const QString &title, const QString &topic,
                                   int right, const QString &count, const QString &result,
                                   const QString &time, const QDateTime &stored = QDateTime())
{
    SummaryRecord r;
    r.fields.pupilName = name;
    r.fields.testTitle = title;
    r.fields.testTopic = topic;
    r.fields.rightCount = right;
    r.fields.questionCount = count;
    r.fields.result = result;
    r.fields.usedTime = time;
    r.stored = stored;
    return r;
}

// A record awkward for an export: quotes and ";" in its title, a topic absent
// from the test file, a count with a leading zero.
inline SummaryRecord awkwardRecord(const QString &name, const QTime &storedAt = QTime(9, 30))
{
    return summaryRecord(name, QStringLiteral("Тест \"Дроби\"; часть 1"), QString(QChar(0)), 2,
                         QStringLiteral("012"), QStringLiteral("Работа выполнена на 16%"),
                         QStringLiteral("01:05:03"), QDateTime(QDate(2026, 12, 21), storedAt));
}

// A one-question test file in folder, written as the wizard writes it
// (replacing any file of that name); its path.
inline QString makeTest(const QString &folder, const QString &fileName, const QString &title,
                        const QString &topic = QStringLiteral("Физика"),
                        const QString &author = QStringLiteral("Иванова А. П."))
{
    testfile::Content content;
    content.title = title;
    content.topic = topic;
    content.author = author;
    content.countText = QStringLiteral("1");
    testfile::Question q;
    q.text = QStringLiteral("Вопрос");
    q.variants = {QStringLiteral("да"), QStringLiteral("нет"), QString(), QString()};
    content.questions.push_back(q);
    clsINI doc;
    const QString path = QDir(folder).filePath(fileName);
    QFile::remove(path); // a fresh file, not added to an old one
    doc.setFileName(path);
    if (!testfile::writeContent(doc, content).isEmpty()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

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

#ifdef QT_WIDGETS_LIB
#include "common/prompt.h"
#include "modaldriver.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

// The start of every window test: no user's files touched, every message
// box and file dialog answered from the seam's queues.
inline void startWindowTests()
{
    QStandardPaths::setTestModeEnabled(true);
    Prompt::setTestMode(true);
}

// A settings store of the test's own, with the seam's record cleared.
inline std::unique_ptr<TempSettings> freshSettings()
{
    auto settings = std::make_unique<TempSettings>();
    if (!settings->isValid()) {
        qFatal("no temporary settings folder");
    }
    Prompt::clearRecord();
    return settings;
}

// The control of class T named name inside w; a missing one ends the run.
template <typename T> T *child(const QObject *w, const QString &name)
{
    T *found = w->findChild<T *>(name);
    if (!found) {
        qFatal("no control %s", qPrintable(name));
    }
    return found;
}
template <typename T> T *child(const QObject &w, const QString &name)
{
    return child<T>(&w, name);
}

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
            parent->isVisibleTo(window)) {
            continue; // a part of the focusable control around it
        }
        if (announced(w).name.trimmed().isEmpty()) {
            unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(), w->metaObject()->className());
        }
    }
    return unnamed;
}

#endif // QT_WIDGETS_LIB
