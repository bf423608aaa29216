// The summary's reader of this computer's results file.
#pragma once

#include "results/resultsdb.h"
#include "resultsource.h"

// Reads the records of the local results database for the summary window,
// with the run times and answers kept beside "Base".
class LocalResultsSource : public ResultsSource
{
public:
    explicit LocalResultsSource(const ResultsDatabase &database = ResultsDatabase());
    [[nodiscard]] QString readRecords(QList<SummaryRecord> *out) override;
    [[nodiscard]] QString readAnswers(const QString &testTitle,
                                      QHash<QString, AnswerMarks> *out) override;

private:
    ResultsDatabase m_database;
};
