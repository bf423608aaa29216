// What the summary window reads of a results store, record by record.
#pragma once

#include "results/resultsstore.h"
#include "taking/answermark.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>

// One stored record as the summary window reads it.
struct SummaryRecord
{
    ResultRecord fields; // the seven fields; answers are read apart, per test
    // When it was stored, in this computer's local time (with its offset, so
    // its date is the local day); invalid where the store keeps no time.
    QDateTime stored;
    QString key; // the store's own key of the record
};

// Local times of stored seconds for a reader of many records: the zone is
// asked once per quarter hour, as zone changes fall on those; asking it for
// every record took most of a read of 100000 records.
class LocalTimes
{
public:
    QDateTime at(qint64 secs)
    {
        auto it = m_offsets.find(secs / 900);
        if (it == m_offsets.end()) {
            it = m_offsets.insert(secs / 900, QDateTime::fromSecsSinceEpoch(secs).offsetFromUtc());
        }
        return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, *it);
    }

private:
    QHash<qint64, int> m_offsets;
};

// What the summary window reads of a results store.
class ResultsSource
{
public:
    virtual ~ResultsSource() = default;
    // Every record in the order stored; "" or a message for the user.
    [[nodiscard]] virtual QString readRecords(QList<SummaryRecord> *out) = 0;
    // The answers kept with the records of one test, by record key; records
    // stored without answers are absent. "" or a message for the user.
    [[nodiscard]] virtual QString readAnswers(const QString &testTitle,
                                              QHash<QString, AnswerMarks> *out) = 0;
    // A read runs on a thread of its own while the window stays live; when
    // *cancel turns true (from the window's thread) a read that waits on a
    // server ends soon. Null: not cancelled.
    virtual void setCancel(const std::atomic<bool> *cancel) { (void)cancel; }
};
