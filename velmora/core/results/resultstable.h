// The table "Base" of every results store: its fields, and the insert by key.
#pragma once

#include "resultsstore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

// The table "Base" as every results store holds it: the seven fields of a
// finished run, plus the record's key. Names are always quoted identifiers
// and values always bound.
namespace resultstable {

QString tableName();
// The seven fields in the order a record fills them.
QStringList fieldNames();
QString resultField();
// The record's key, never reused.
QString keyField();

// The name quoted for the connection's driver.
QString quoted(const QSqlDatabase &db, const QString &name);

// Stores the record unless one with its key is already there. "" or the
// database's reason, with its whole answer in *error when given (for
// ResultsServer::explain).
[[nodiscard]] QString insert(const QSqlDatabase &db, const ResultRecord &record,
                             QSqlError *error = nullptr);

// The database's own text of a refusal; never empty.
QString reason(const QSqlError &error);

// A text as the server stores it, and back.
QVariant toServerText(const QString &text);
QString fromServerText(const QVariant &value);

// A new key for a record.
QString newKey();

} // namespace resultstable
