// The summary's reader of the results server.
#pragma once

#include "results/resultsserver.h"
#include "resultsource.h"

#include <atomic>

// Reads the server's records for the summary window.
class ServerResultsSource : public ResultsSource
{
public:
    explicit ServerResultsSource(const QString &connection,
                                 const QString &pendingFolder = QString())
        : m_server(connection, pendingFolder)
    {
    }
    [[nodiscard]] QString readRecords(QList<SummaryRecord> *out) override;
    [[nodiscard]] QString readAnswers(const QString &testTitle,
                                      QHash<QString, AnswerMarks> *out) override;
    // The same flag goes to this object and to the server, so setting it once reaches both. Just
    // the pointer is kept here: the flag must outlive this source or be replaced by another call.
    void setCancel(const std::atomic<bool> *cancel) override
    {
        m_cancel = cancel;
        m_server.setGiveUp(cancel);
    }

private:
    ResultsServer m_server;
    // Null until setCancel is called, so code that reads it must test it first.
    const std::atomic<bool> *m_cancel = nullptr;
};
