#pragma once

#include "resultsdb.h"
#include "resultsource.h"

#include <QVariant>

class QSqlDatabase;

// The summary's side of the local "base.mdb": beside "Base" (seven fields,
// unchanged) the table "Runs" keeps when each record was stored and
// "Answers" how each question was answered, both keyed by the record's key
// as text (today its rowid; a store with keys of its own puts them in kBaseKey).
// A file without them still works: its records have no time and no answers.
namespace localresults {

inline const QString kRuns = QStringLiteral("Runs");
inline const QString kAnswers = QStringLiteral("Answers");

// Writes the time and answers of the record just inserted as key, inside the
// caller's transaction; creates the two tables when missing. Rows left by a
// deleted record whose rowid came back are replaced.
[[nodiscard]] bool writeRun(const QSqlDatabase &db, const QVariant &key,
                            const ResultRecord &record);

} // namespace localresults

// Reads the records of the local results database for the summary window.
class LocalResultsSource : public ResultsSource
{
public:
    explicit LocalResultsSource(const ResultsDatabase &database = ResultsDatabase());
    QString readRecords(QList<SummaryRecord> &out) override;
    QString readAnswers(const QString &testTitle, QHash<QString, AnswerMarks> &out) override;

private:
    ResultsDatabase m_database;
};
