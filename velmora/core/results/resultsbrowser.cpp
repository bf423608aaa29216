#include "resultsbrowser.h"

#include "localtables.h"
#include "resultstable.h"
#include "serverline.h"

#include <QSqlQuery>
#include <QStringList>

#include <optional>

using namespace resultstable;

ResultsBrowser::ResultsBrowser(const QSqlDatabase &database)
    : m_db(database), m_server(database.driverName() == QLatin1String("QPSQL"))
{
}

// The records go in the order they were stored: on the local file by rowid
// (a new record always gets one above the others), on the server by the time
// it stored them; the key breaks ties. The server's values travel as text,
// which keeps the full precision of its time.
QString ResultsBrowser::fetch(const QString &condition, bool backwards)
{
    const QString key = quoted(m_db, keyField());
    const QString order =
        m_server ? quoted(m_db, QStringLiteral("stored_at")) : QStringLiteral("rowid");
    QStringList columns;
    for (const QString &field : fieldNames()) {
        columns << quoted(m_db, field);
    }
    // named apart from the columns, so that ORDER BY means the columns (and
    // their index), not these texts
    columns << (m_server ? QStringLiteral("CAST(%1 AS text) AS shown_key").arg(key) : key)
            << (m_server ? QStringLiteral("CAST(%1 AS text) AS shown_position").arg(order) : order);
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.join(QStringLiteral(", ")), quoted(m_db, tableName()));
    const QString dir = backwards ? QStringLiteral(" DESC") : QString();
    if (!condition.isEmpty()) {
        sql += QStringLiteral(" WHERE (%1, %2) %3 (%4, %5)")
                   .arg(order, key, condition,
                        m_server ? QStringLiteral("CAST(? AS timestamptz)") : QStringLiteral("?"),
                        m_server ? QStringLiteral("CAST(? AS uuid)") : QStringLiteral("?"));
    }
    sql += QStringLiteral(" ORDER BY %1%3, %2%3 LIMIT 1").arg(order, key, dir);

    // a server that stops answering fails the move instead of freezing the window
    serverline::ExchangeBound bound(m_db);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_error = q.lastError();
        return reason(m_error);
    }
    if (!condition.isEmpty()) {
        q.addBindValue(m_position);
        q.addBindValue(m_record.key);
    }
    if (!q.exec()) {
        m_error = q.lastError();
        return reason(m_error);
    }
    if (!q.next()) {
        // past either end: a move keeps the record shown
        if (condition.isEmpty()) {
            m_has = false;
        }
        return QString();
    }
    auto text = [&](int i) {
        return m_server ? fromServerText(q.value(i)) : q.value(i).toString();
    };
    m_record.pupilName = text(0);
    m_record.testTitle = text(1);
    m_record.testTopic = text(2);
    m_record.rightCount = int32_t(q.value(3).toLongLong());
    m_record.usedTime = text(4);
    m_record.questionCount = text(5);
    m_record.result = text(6);
    m_record.key = q.value(7).toString();
    m_position = q.value(8);
    m_has = true;
    return QString();
}

QString ResultsBrowser::first()
{
    return fetch(QString(), false);
}

QString ResultsBrowser::last()
{
    return fetch(QString(), true);
}

QString ResultsBrowser::next()
{
    return m_has ? fetch(QStringLiteral(">"), false) : first();
}

QString ResultsBrowser::previous()
{
    return m_has ? fetch(QStringLiteral("<"), true) : first();
}

ResultsBrowser::Change ResultsBrowser::setResult(const QString &text)
{
    if (!m_has) {
        return Change::Gone;
    }
    serverline::ExchangeBound bound(m_db);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = %4")
                  .arg(quoted(m_db, tableName()), quoted(m_db, resultField()),
                       quoted(m_db, keyField()),
                       m_server ? QStringLiteral("CAST(? AS uuid)") : QStringLiteral("?")));
    q.addBindValue(m_server ? toServerText(text) : QVariant(text));
    q.addBindValue(m_record.key);
    if (!q.exec()) {
        m_error = q.lastError();
        return Change::Failed;
    }
    if (q.numRowsAffected() == 0) {
        return Change::Gone;
    }
    m_record.result = text;
    return Change::Done;
}

ResultsBrowser::Change ResultsBrowser::deleteRecord()
{
    if (!m_has) {
        return Change::Gone;
    }
    // with its time and answers, all or nothing (the server's go by cascade)
    std::optional<serverline::ExchangeBound> bound(std::in_place, m_db);
    QSqlQuery q(m_db);
    if (!m_server && !q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_error = q.lastError();
        return Change::Failed;
    }
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                  .arg(quoted(m_db, tableName()), quoted(m_db, keyField()),
                       m_server ? QStringLiteral("CAST(? AS uuid)") : QStringLiteral("?")));
    q.addBindValue(m_record.key);
    const bool deleted = q.exec();
    const Change done = !deleted                   ? Change::Failed
                        : q.numRowsAffected() == 0 ? Change::Gone
                                                   : Change::Done;
    if (!deleted) {
        m_error = q.lastError();
    }
    if (!m_server) {
        QSqlQuery end(m_db);
        if (done == Change::Failed || !localtables::removeRun(m_db, m_record.key).isEmpty() ||
            !end.exec(QStringLiteral("COMMIT"))) {
            if (done != Change::Failed) {
                m_error = end.lastError().isValid() ? end.lastError() : m_db.lastError();
            }
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            return Change::Failed;
        }
    } else if (done == Change::Failed) {
        return Change::Failed;
    }
    bound.reset();
    // the one that followed, else the last one, else none
    const QString shownKey = m_record.key;
    // a move that fails keeps the deleted record's fields; lastError() says why
    if (!next().isEmpty()) {
        return done;
    }
    if (m_record.key == shownKey && !last().isEmpty()) {
        return done;
    }
    if (m_record.key == shownKey) {
        m_has = false;
    }
    return done;
}

QString ResultsBrowser::count(int *records)
{
    *records = 0;
    serverline::ExchangeBound bound(m_db);
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(m_db, tableName()))) ||
        !q.next()) {
        m_error = q.lastError();
        return reason(m_error);
    }
    *records = q.value(0).toInt();
    return QString();
}
