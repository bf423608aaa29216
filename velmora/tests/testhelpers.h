#pragma once

// Helpers the window tests share: a results store that records, and the
// driver that acts on a modal window once it is shown. The temporary
// settings folder is TempSettings (tempsettings.h).

#include "resultsstore.h"
#include "tempsettings.h"

#include <QApplication>
#include <QList>
#include <QString>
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
