#pragma once

#include "resultsstore.h"

#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// One uniquely named connection to the results database. Several windows and
// stores may be open at once; each has its own connection, closed and removed
// with this object. Objects holding a copy of database() (queries, models)
// must be gone before close() or the destructor runs.
class ResultsConnection
{
public:
    ResultsConnection();
    ~ResultsConnection();
    ResultsConnection(const ResultsConnection &) = delete;
    ResultsConnection &operator=(const ResultsConnection &) = delete;

    QSqlDatabase database() const;
    bool isOpen() const;
    QString path() const { return m_path; }
    void close();

private:
    friend class ResultsDatabase;
    bool open(const QString &path, int busyTimeout);

    QString m_name;
    QString m_path;
};

// The results database: the file "base.mdb" holding the table "Base" with the
// seven fields of a finished run. It lives in the folder named by TMP; a copy
// shipped in the program folder is moved there by the first open that finds
// none in use. SQLite in WAL mode with a busy timeout, so that several
// instances of the program can write at the same time.
class ResultsDatabase : public ResultsStore
{
public:
    // programFolder is where a shipped "base.mdb" may lie; empty means the
    // folder of the executable.
    explicit ResultsDatabase(const QString &programFolder = QString());

    static QString fileName();
    static QString tableName();
    // The seven fields in the order a record fills them.
    static QStringList fieldNames();
    static QString resultField();

    QString programFolder() const;
    // TMP; when it is unset or empty, the user's own application data folder
    // (the root of the file system is no place for a user's file).
    static QString databaseFolder();
    QString databasePath() const;

    // Moves "base.mdb" from the program folder to the database folder. Never
    // overwrites: fails when there is nothing to move or a file is already
    // there. Callers ignore the outcome.
    bool relocate() const;

    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }
    int busyTimeout() const { return m_busyTimeout; }

    // The location steps, then opens the table for reading and writing; a
    // missing file or table is created empty, the file readable and writable
    // by its owner only. Returns "" or a message for the user.
    QString open(ResultsConnection &connection) const;

    // Stores one record, whole or not at all; "" or a message for the user.
    [[nodiscard]] QString append(const ResultRecord &record) override;

private:
    QString m_programFolder;
    int m_busyTimeout = 10000;
};

// The browsing side of "Base": the records in the order they were written,
// all fetched at once, with only "Результат" editable. Rows are addressed by
// their rowid, so that of two identical records only the chosen one changes.
// Edits are held until store().
class ResultsTableModel : public QSqlTableModel
{
public:
    explicit ResultsTableModel(const QSqlDatabase &database, QObject *parent = nullptr);

    bool select() override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Writes pending edits; on failure drops them and returns false.
    [[nodiscard]] bool store();

    // Deletes the record at row and returns the row to show next: the record
    // that followed it, else the last one, -1 when none is left. Without a
    // record at row nothing happens. *ok tells whether a wanted deletion was
    // stored.
    int deleteRecord(int row, bool *ok = nullptr);

protected:
    QString selectStatement() const override;
};
