// ResultsBrowser: one record of "Base" at a time, for the results database window.
#pragma once

#include "resultsstore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

// Walks the table "Base" one record at a time, in the order the records were
// stored, reading only the record it moves to: a table of any size opens at
// once, and records that pupils add meanwhile appear at the end. Changes and
// deletions name the record by its key, so they reach exactly the record
// shown, whatever happened to the others. Works on the local file and on the
// server alike.
class ResultsBrowser
{
public:
    explicit ResultsBrowser(const QSqlDatabase &database);

    bool hasRecord() const { return m_has; }
    // The record shown, with its key.
    const ResultRecord &record() const { return m_record; }

    // Each move returns "" or the database's reason when it refused (the
    // whole answer in lastError()); at the first or last record "previous"
    // and "next" keep it.
    [[nodiscard]] QString first();
    [[nodiscard]] QString last();
    [[nodiscard]] QString next();
    [[nodiscard]] QString previous();

    enum class Change { Done, Gone, Failed };
    // Writes "Результат" of the record shown.
    Change setResult(const QString &text);
    // Deletes the record shown and moves to the one that followed it, else
    // to the last one; without a record nothing happens.
    Change deleteRecord();

    // The number of records into *records: "" or the database's reason.
    [[nodiscard]] QString count(int *records);

    QSqlError lastError() const { return m_error; }

private:
    QString fetch(const QString &condition, bool backwards);

    QSqlDatabase m_db;
    bool m_server = false;
    bool m_has = false;
    ResultRecord m_record;
    QVariant m_position; // the order value of the record shown
    QSqlError m_error;
};
