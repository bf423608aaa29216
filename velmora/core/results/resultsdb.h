// Results databases: one connection each, and the local file "base.mdb"
// (ResultsDatabase) that finished runs are stored in.
#pragma once

#include "resultspending.h"
#include "resultsstore.h"
#include "resultstable.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>

// One uniquely named connection to a results database, local or on the
// server. Several windows and stores may be open at once; each has its own
// connection, closed and removed with this object. Objects holding a copy of
// database() (queries, models) must be gone before close() or the destructor
// runs.
class ResultsConnection
{
public:
    ResultsConnection();
    ~ResultsConnection();
    ResultsConnection(const ResultsConnection &) = delete;
    ResultsConnection &operator=(const ResultsConnection &) = delete;

    QSqlDatabase database() const;
    bool isOpen() const;
    // The file or the server it is open on, for messages.
    QString path() const { return m_path; }
    void close();

    // A local SQLite file, waiting at most busyTimeout ms for other writers;
    // "" when open, else the database's reason.
    [[nodiscard]] QString openFile(const QString &path, int busyTimeout);
    // A server, by a libpq connection string; "" when open, else the server's
    // own reason (ResultsServer::connectFailure puts it in the user's words).
    // Its session is set up as Velmora relies on, within a bounded exchange
    // that *giveUp (when given) cuts at once.
    [[nodiscard]] QString openServer(const QString &connectionString,
                                     const std::atomic<bool> *giveUp = nullptr);

private:
    QString m_name;
    QString m_path;
};

// Where frmBase reads the records from.
class BrowsedResults
{
public:
    virtual ~BrowsedResults() = default;
    // Opens the table for browsing; "" or a message for the user.
    [[nodiscard]] virtual QString open(ResultsConnection &connection) const = 0;
    // The records waiting on this computer to be stored there.
    virtual int pendingCount() const = 0;
    // The records set aside: refused by the store, or their files unreadable.
    virtual QList<PendingResults::Refused> refusedRecords() const = 0;
};

// The results database on this computer: the file "base.mdb" holding the
// table "Base". It lives in the folder named by TMP; a copy shipped in the
// program folder is moved there by the first open that finds none in use.
// SQLite in WAL mode with a short busy timeout, so that several instances of
// the program can write at the same time. A record that cannot be written is
// kept in the pending store and written by the next open that succeeds.
class ResultsDatabase : public ResultsStore, public BrowsedResults
{
public:
    // programFolder is where a shipped "base.mdb" may lie; empty means the
    // folder of the executable.
    explicit ResultsDatabase(const QString &programFolder = QString());

    static QString fileName();
    static QString tableName() { return resultstable::tableName(); }
    static QStringList fieldNames() { return resultstable::fieldNames(); }
    static QString resultField() { return resultstable::resultField(); }

    QString programFolder() const;
    // TMP; when it is unset or empty, or on Windows names the system's own
    // temporary folder (which the disk clean-up empties), the user's own
    // application data folder (the root of the file system is no place for a
    // user's file).
    static QString databaseFolder();
    QString databasePath() const;

    // Moves "base.mdb" from the program folder to the database folder. Never
    // overwrites: nothing happens when there is nothing to move or a file is
    // already there, and a move that fails leaves the file where it was (the
    // open that follows then says what it finds).
    void relocate() const;

    // How long a write waits for another writer before the record is kept
    // pending: about what a pupil sits through.
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }
    int busyTimeout() const { return m_busyTimeout; }

    // Where records that could not be written wait; the user's data folder
    // unless set. Off when this file is only looked at while the records go
    // to a server.
    void setPendingFolder(const QString &folder) { m_pending = PendingResults(folder); }
    const PendingResults &pending() const { return m_pending; }
    void setKeepsPending(bool on) { m_keepsPending = on; }

    // The location steps, then opens the table for reading and writing; a
    // missing file or table is created empty, the file readable and writable
    // by its owner only. Writes the pending records into it. Returns "" or a
    // message for the user.
    [[nodiscard]] QString open(ResultsConnection &connection) const override;
    int pendingCount() const override;
    QList<PendingResults::Refused> refusedRecords() const override
    {
        return m_keepsPending ? m_pending.refused() : QList<PendingResults::Refused>();
    }

    // Stores one record, whole or not at all, or keeps it pending; "" or a
    // message for the user.
    [[nodiscard]] QString append(const ResultRecord &record) override;
    bool keptPending() const override { return m_kept; }

private:
    [[nodiscard]] QString openTable(ResultsConnection &connection) const;
    // Writes the waiting records, and record when given, in one transaction;
    // "" or the database's reason.
    [[nodiscard]] QString writePending(const QSqlDatabase &db,
                                       const ResultRecord *record = nullptr) const;

    QString m_programFolder;
    int m_busyTimeout = 2000;
    PendingResults m_pending;
    bool m_keepsPending = true;
    bool m_kept = false;
};
