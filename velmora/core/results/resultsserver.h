// The results server: the shared store on PostgreSQL.
#pragma once

#include "resultsdb.h"
#include "resultspending.h"
#include "resultsstore.h"
#include "serversetting.h"

#include <QSqlError>
#include <QString>

#include <atomic>
#include <memory>

// The results database on a PostgreSQL server shared by a whole school. Every
// record goes first into the pending store of this computer and leaves it only
// once the server confirmed it; sending is idempotent by the record's key, so
// a connection that breaks between the insert and its answer never makes a
// duplicate. Passwords never pass through Velmora: libpq takes them from its
// own password or service file.
class ResultsServer : public ResultsStore, public BrowsedResults
{
public:
    // connection: a libpq connection string or a service name, as set.
    explicit ResultsServer(const QString &connection, const QString &pendingFolder = QString());
    ~ResultsServer() override;

    // --- the setting (serversetting.cpp) ---
    // Highest first: the environment variable, the teacher's own setting
    // ("Options"/"ResultsServer"), the system-wide file (Velmora.conf in the
    // system configuration folder, /etc/xdg on Linux, key "Results/Server").
    static ResultsServerSetting setting();
    static const char *environmentVariable() { return "VELMORA_RESULTS_SERVER"; }
    static QString systemSettingsFile();
    // What libpq is given: a bare word is a service name; a short connect
    // timeout, TCP keepalives and a user timeout are added unless given
    // (key=value or a postgresql:// URI).
    static QString connectionString(const QString &setting);
    // "" when the text may be used or stored, else why not (a password in
    // it, in either form libpq reads).
    [[nodiscard]] static QString checkSetting(const QString &setting);
    // Connects: "" with what works in *works, in Russian, else what failed.
    [[nodiscard]] static QString tryConnection(const QString &setting, QString *works);
    // What the server's refusal means for the user, in Russian ("" when
    // nothing more can be said). For messages that need a reason.
    static QString explain(const QSqlError &error);
    // The user's reading of a failed connection.
    static QString connectFailure(const QString &reason);

    QString connection() const { return m_connection; }
    const PendingResults &pending() const { return m_pending; }

    // BrowsedResults: connects for browsing (creating the table when this user
    // may); what waits is sent by the sending thread, not here.
    [[nodiscard]] QString open(ResultsConnection &connection) const override;
    int pendingCount() const override { return m_pending.count(); }
    QList<PendingResults::Refused> refusedRecords() const override { return m_pending.refused(); }

    // Keeps the record on this computer, then sends everything that waits.
    // Waits for the server at most pupilWait() ms; a send that takes longer
    // goes on in the background while the pupil is told the record is kept.
    [[nodiscard]] QString append(const ResultRecord &record) override;
    bool keptPending() const override { return m_kept; }
    void setPupilWait(int milliseconds) { m_pupilWait = milliseconds; }
    // When *giveUp turns true (from another thread), every exchange under way
    // is cut and no new connection is made. Null: never.
    void setGiveUp(const std::atomic<bool> *giveUp) { m_giveUp = giveUp; }
    int pupilWait() const { return m_pupilWait; }

    // Sends the waiting records, oldest first, each removed once the server
    // confirmed it; one the server refuses is set aside and the others go
    // on. "" with how many were sent in *sent, else why the server could not
    // be reached or took none, for the user.
    [[nodiscard]] QString sendPending(int *sent = nullptr);
    // Has the sending thread send what waits, without waiting for it; the
    // send is made even when this store is closed right after, unless the
    // server has just failed.
    void sendInBackground();

private:
    class Sender;
    // Opens m_link unless it is open; "" or the pupil's message.
    [[nodiscard]] QString connect();
    Sender &sender();

    QString m_connection;
    QString m_refused; // checkSetting's answer: a refused setting is never used
    PendingResults m_pending;
    const std::atomic<bool> *m_giveUp = nullptr; // the sending thread's close that gave up
    ResultsConnection m_link;                    // sendPending()'s, kept open between calls
    std::unique_ptr<Sender> m_sender; // the background sends', with a connection of its own
    int m_pupilWait = 1500;
    bool m_kept = false;
};
