/*
 * Reads records and answers for the summary from the results server by SQL, each call over a
 * connection of its own. Both methods clear the output, open the connection, set a bound on the
 * exchange that also watches m_cancel, and then walk the rows once. A failed open or query returns
 * a message for the user. The marks from readAnswers are grouped by the record key as text, to be
 * matched with SummaryRecord::key.
 */
#include "serversource.h"

#include "results/resultstable.h"
#include "results/serverline.h"

#include <QSqlDriver>
#include <QSqlQuery>

using namespace resultstable;

QString ServerResultsSource::readRecords(QList<SummaryRecord> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_server.open(connection);
    if (!error.isEmpty()) {
        return error;
    }
    {
        // The inner block destroys the query and the database handle before connection goes; Qt
        // expects neither to be in use when a connection is removed.
        const QSqlDatabase db = connection.database();
        // The order of fieldNames() fixes the meaning of q.value(0) to q.value(6) below; the key
        // follows at 7 and the stored seconds at 8.
        QStringList columns;
        for (const QString &field : fieldNames()) {
            columns << quoted(db, field);
        }
        // One object serves the whole read, as its kept offsets only help when rows share them.
        LocalTimes local;
        // the window comes back from a dead line, and at once when cancelled
        serverline::ExchangeBound bound(db, serverline::kExchangeBound, m_cancel);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // ordered by the table's own key, not the text of it (named alike in
        // the result), so the index gives the order and nothing is sorted
        if (!q.exec(QStringLiteral("SELECT %1, %2::text, extract(epoch FROM \"stored_at\")::bigint "
                                   "FROM %3 b ORDER BY b.\"stored_at\", b.%2")
                        .arg(columns.join(QStringLiteral(", ")), quoted(db, keyField()),
                             quoted(db, tableName())))) {
            return QStringLiteral("Не удалось прочитать записи сервера результатов.") +
                   ResultsServer::explain(q.lastError());
        }
        while (q.next()) {
            SummaryRecord r;
            r.fields.pupilName = fromServerText(q.value(0));
            r.fields.testTitle = fromServerText(q.value(1));
            r.fields.testTopic = fromServerText(q.value(2));
            r.fields.rightCount = q.value(3).toInt();
            r.fields.usedTime = fromServerText(q.value(4));
            r.fields.questionCount = fromServerText(q.value(5));
            r.fields.result = fromServerText(q.value(6));
            r.key = q.value(7).toString();
            // local time with its offset, so that its date is the local day
            r.stored = local.at(q.value(8).toLongLong());
            // The key is set in both places before r is moved into the list.
            r.fields.key = r.key;
            out->append(std::move(r));
        }
    }
    return QString();
}

QString ServerResultsSource::readAnswers(const QString &testTitle, QHash<QString, AnswerMarks> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_server.open(connection);
    if (!error.isEmpty()) {
        return error;
    }
    {
        const QSqlDatabase db = connection.database();
        serverline::ExchangeBound bound(db, serverline::kExchangeBound, m_cancel);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // to_regclass gives NULL for a missing table instead of an error, so that case ends with
        // no answers and no message. If this check itself fails, the main query still runs and
        // reports its own error.
        if (q.exec(QStringLiteral("SELECT to_regclass('\"Answers\"') IS NULL")) && q.next() &&
            q.value(0).toBool()) {
            return QString(); // a server set up before answers were kept
        }
        // Table and column names cannot be bound as parameters, so they are quoted into the text,
        // while the title is bound as a value. Field 1 is the title, as in readRecords.
        q.prepare(
            QStringLiteral("SELECT a.\"record_key\"::text, a.\"question\", a.\"variant\", "
                           "a.\"right\" FROM %1 b JOIN \"Answers\" a ON a.\"record_key\" = "
                           "b.%2 WHERE b.%3 = ? ORDER BY b.\"stored_at\", b.%2, a.\"question\"")
                .arg(quoted(db, tableName()), quoted(db, keyField()),
                     quoted(db, fieldNames().at(1))));
        // The title is converted to the form used on the server, the counterpart of
        // fromServerText, or the comparison could miss its records.
        q.addBindValue(toServerText(testTitle));
        if (!q.exec()) {
            return QStringLiteral("Не удалось прочитать ответы с сервера результатов.") +
                   ResultsServer::explain(q.lastError());
        }
        // The hash keeps no order of records, but each list keeps its marks in question order. An
        // entry is created by its first mark, so a record without answers gets none.
        while (q.next()) {
            AnswerMark mark;
            mark.question = q.value(1).toInt();
            mark.variant = q.value(2).toInt();
            mark.right = q.value(3).toBool();
            (*out)[q.value(0).toString()].append(mark);
        }
    }
    return QString();
}
