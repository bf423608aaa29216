// The run times and answers kept beside "Base" in this computer's results file.
#pragma once

#include "resultsstore.h"

#include <QString>

class QSqlDatabase;

// Beside "Base" (seven fields, unchanged) the table "Runs" keeps when each
// record was stored and "Answers" how each question was answered, both keyed
// by the record's key (the UUID the record carries from the pupil's computer).
// A file without them still works: its records have no time and no answers.
namespace localtables {

inline const QString kRuns = QStringLiteral("Runs");
inline const QString kAnswers = QStringLiteral("Answers");
// The column of "Runs" with the rowid of the record in "Base".
inline const QString kBaseRowid = QStringLiteral("base");

// Each step answers "" or the database's reason.

// Creates the two tables when missing.
[[nodiscard]] QString createTables(const QSqlDatabase &db);
// Files whose two tables were keyed by the rowid of "Base" (before records
// had keys of their own) get the keys, once "Base" has them.
[[nodiscard]] QString rekeyFromRowids(const QSqlDatabase &db);
// Writes the time and answers of the record just inserted, by its key,
// inside the caller's transaction.
[[nodiscard]] QString writeRun(const QSqlDatabase &db, const ResultRecord &record);
// Deletes the time and answers of a record, inside the caller's transaction.
[[nodiscard]] QString removeRun(const QSqlDatabase &db, const QString &key);

} // namespace localtables
