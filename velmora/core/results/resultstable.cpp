#include "resultstable.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>

namespace resultstable {

QString tableName()
{
    return QStringLiteral("Base");
}

QStringList fieldNames()
{
    return {QStringLiteral("Фамилия и имя"),  QStringLiteral("Название теста"),
            QStringLiteral("Тематика теста"), QStringLiteral("Количество правельных ответов"),
            QStringLiteral("Время"),          QStringLiteral("Число вопросов"),
            QStringLiteral("Результат")};
}

QString resultField()
{
    return QStringLiteral("Результат");
}

QString keyField()
{
    return QStringLiteral("record_key");
}

QString quoted(const QSqlDatabase &db, const QString &name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

QVariant toServerText(const QString &text)
{
    // the server's text holds no NUL: the missing-value marker travels as
    // NULL, a stray NUL inside a text as a visible sign
    if (text == QString(QChar(0))) {
        return QVariant(QMetaType::fromType<QString>());
    }
    QString out = text;
    return out.replace(QChar(0), QChar(0x2400));
}

QString fromServerText(const QVariant &value)
{
    return value.isNull() ? QString(QChar(0)) : value.toString();
}

QString insert(const QSqlDatabase &db, const ResultRecord &record, QSqlError *error)
{
    QStringList columns;
    for (const QString &field : fieldNames()) {
        columns << quoted(db, field);
    }
    columns << quoted(db, keyField());
    const bool server = db.driverName() == QLatin1String("QPSQL");
    // One INSERT; the stores run it in a transaction with the record's
    // answers (and the other waiting records), so all is stored or none. A
    // key already there means the record was stored by an earlier try.
    QSqlQuery q(db);
    const QString sql =
        QStringLiteral(
            "INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, %3) ON CONFLICT DO NOTHING")
            .arg(quoted(db, tableName()), columns.join(QStringLiteral(", ")),
                 server ? QStringLiteral("CAST(? AS uuid)") : QStringLiteral("?"));
    if (q.prepare(sql)) {
        auto text = [server](const QString &t) { return server ? toServerText(t) : QVariant(t); };
        q.addBindValue(text(record.pupilName));
        q.addBindValue(text(record.testTitle));
        q.addBindValue(text(record.testTopic));
        q.addBindValue(int(record.rightCount));
        q.addBindValue(text(record.usedTime));
        q.addBindValue(text(record.questionCount));
        q.addBindValue(text(record.result));
        q.addBindValue(record.key);
        if (q.exec()) {
            return QString();
        }
    }
    if (error) {
        *error = q.lastError();
    }
    return reason(q.lastError());
}

QString reason(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    if (!text.isEmpty()) {
        return text;
    }
    return error.text().trimmed().isEmpty() ? QStringLiteral("база данных не ответила")
                                            : error.text().trimmed();
}

QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace resultstable
