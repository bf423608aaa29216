#include "localtables.h"

#include "resultstable.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString name(const QSqlDatabase &db, const QString &identifier, QSqlDriver::IdentifierType type)
{
    return db.driver()->escapeIdentifier(identifier, type);
}

// Gives every row of "Runs" the rowid of its record in "Base" beside the key:
// reading all records then joins by a number instead of searching by text.
// The key stays the reference, since a rowid can change or be reused.
// "" or the database's reason.
[[nodiscard]] QString addBaseRowids(const QSqlDatabase &db)
{
    const QString base = name(db, resultstable::tableName(), QSqlDriver::TableName);
    const QString key = name(db, resultstable::keyField(), QSqlDriver::FieldName);
    QSqlQuery q(db);
    // the refusal, after the transaction is rolled back
    const auto refused = [&q] {
        const QString reason = resultstable::reason(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
        return reason;
    };
    if (!db.record(localtables::kRuns).contains(localtables::kBaseRowid)) {
        // under the write lock, so that of two instances only one adds the column
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            return resultstable::reason(q.lastError());
        }
        const bool ok =
            (db.record(localtables::kRuns).contains(localtables::kBaseRowid) ||
             q.exec(QStringLiteral("ALTER TABLE \"Runs\" ADD COLUMN \"base\" INTEGER"))) &&
            q.exec(QStringLiteral("COMMIT"));
        if (!ok) {
            return refused();
        }
    }
    // the stored time rides in the index, so reading all records needs no
    // lookup in the table itself
    if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"Runs_base\" ON \"Runs\" "
                               "(\"base\", \"stored\")"))) {
        return resultstable::reason(q.lastError());
    }
    // rows written without it (the upgrade, or an earlier version writing
    // meanwhile) get it; looked for first, so that an open takes no write
    // lock when there is nothing to do
    if (!q.exec(QStringLiteral("SELECT 1 FROM \"Runs\" WHERE \"base\" IS NULL LIMIT 1"))) {
        return resultstable::reason(q.lastError());
    }
    const bool missing = q.next();
    q.finish();
    if (!missing) {
        return QString();
    }
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return resultstable::reason(q.lastError());
    }
    // a row whose record is gone has nothing to show and goes
    const bool ok =
        q.exec(QStringLiteral("UPDATE \"Runs\" SET \"base\" = (SELECT b.rowid FROM %1 b WHERE "
                              "b.%2 = \"Runs\".\"record\") WHERE \"base\" IS NULL")
                   .arg(base, key)) &&
        q.exec(QStringLiteral("DELETE FROM \"Runs\" WHERE \"base\" IS NULL")) &&
        q.exec(QStringLiteral("COMMIT"));
    return ok ? QString() : refused();
}

} // namespace

namespace localtables {

QString createTables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    const bool created =
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Runs\" (\"record\" TEXT PRIMARY KEY, "
                              "\"stored\" INTEGER, \"base\" INTEGER) WITHOUT ROWID")) &&
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Answers\" (\"record\" TEXT NOT "
                              "NULL, \"question\" INTEGER NOT NULL, \"variant\" INTEGER NOT "
                              "NULL, \"right\" INTEGER NOT NULL, PRIMARY KEY (\"record\", "
                              "\"question\")) WITHOUT ROWID"));
    if (!created) {
        return resultstable::reason(q.lastError());
    }
    // a speed-up only: without it the records find their times by key
    (void)addBaseRowids(db);
    return QString();
}

QString rekeyFromRowids(const QSqlDatabase &db)
{
    if (db.record(kRuns).isEmpty() || db.record(kAnswers).isEmpty()) {
        return QString();
    }
    const QString base = name(db, resultstable::tableName(), QSqlDriver::TableName);
    const QString key = name(db, resultstable::keyField(), QSqlDriver::FieldName);
    QSqlQuery q(db);
    for (const QString &table : {kRuns, kAnswers}) {
        // rows whose record is gone are dropped rather than kept unreachable
        if (!q.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"record\" NOT IN (SELECT "
                                   "CAST(rowid AS TEXT) FROM %2)")
                        .arg(table, base)) ||
            !q.exec(QStringLiteral("UPDATE \"%1\" SET \"record\" = (SELECT b.%3 FROM %2 b "
                                   "WHERE CAST(b.rowid AS TEXT) = \"%1\".\"record\")")
                        .arg(table, base, key))) {
            return resultstable::reason(q.lastError());
        }
    }
    return QString();
}

QString writeRun(const QSqlDatabase &db, const ResultRecord &record)
{
    if (record.key.isEmpty()) {
        return QStringLiteral("у результата нет ключа");
    }
    const QString &text = record.key;
    QSqlQuery q(db);
    // seconds since 1970, UTC
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO \"Runs\" (\"record\", \"stored\", "
                             "\"base\") VALUES (?, ?, (SELECT rowid FROM %1 WHERE %2 = ?))")
                  .arg(name(db, resultstable::tableName(), QSqlDriver::TableName),
                       name(db, resultstable::keyField(), QSqlDriver::FieldName)));
    q.addBindValue(text);
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    q.addBindValue(text);
    if (!q.exec()) {
        return resultstable::reason(q.lastError());
    }
    q.prepare(QStringLiteral("DELETE FROM \"Answers\" WHERE \"record\" = ?"));
    q.addBindValue(text);
    if (!q.exec()) {
        return resultstable::reason(q.lastError());
    }
    // a question answered twice keeps its last answer rather than lose the record
    if (!q.prepare(QStringLiteral("INSERT OR REPLACE INTO \"Answers\" (\"record\", \"question\", "
                                  "\"variant\", \"right\") VALUES (?, ?, ?, ?)"))) {
        return resultstable::reason(q.lastError());
    }
    for (const AnswerMark &mark : record.answers) {
        q.bindValue(0, text);
        q.bindValue(1, int(mark.question));
        q.bindValue(2, mark.variant);
        q.bindValue(3, mark.right ? 1 : 0);
        if (!q.exec()) {
            return resultstable::reason(q.lastError());
        }
    }
    return QString();
}

QString removeRun(const QSqlDatabase &db, const QString &key)
{
    QSqlQuery q(db);
    for (const QString &table : {kRuns, kAnswers}) {
        if (db.record(table).isEmpty()) {
            continue;
        }
        q.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"record\" = ?").arg(table));
        q.addBindValue(key);
        if (!q.exec()) {
            return resultstable::reason(q.lastError());
        }
    }
    return QString();
}

} // namespace localtables
