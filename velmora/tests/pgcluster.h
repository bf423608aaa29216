// PgCluster: a throwaway PostgreSQL server for the results server tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

#include <unistd.h>

// A throwaway PostgreSQL server of a test's own: a cluster in a temporary
// folder, reached only through a Unix socket in that folder (no TCP), run as
// an unprivileged account when the tests run as root, stopped and removed
// with this object. Local connections are trusted, except for the role
// "pwuser", which needs a password (for the tests of a refused one).
class PgCluster
{
public:
    // Debian's server binaries; the newest version installed
    static QString binaries()
    {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        return QStringLiteral("/usr/lib/postgresql/%1/bin")
            .arg(versions.isEmpty() ? QStringLiteral("15") : versions.last());
    }
    static bool available()
    {
        return QFileInfo(binaries() + QStringLiteral("/initdb")).isExecutable() &&
               QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
    }

    PgCluster() : m_port(20000 + int(QRandomGenerator::global()->bounded(40000))) {}
    ~PgCluster() { stop(); }
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // initdb, start, the database "velmora" with the shipped schema and the
    // login roles "teacher" and "pupil". Returns "" or what failed.
    QString start(const QString &schemaScript)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        if (geteuid() == 0) {
            // the server refuses to run as root
            if (!run({QStringLiteral("chown"), QStringLiteral("nobody:nogroup"), m_dir.path()},
                     false))
                return QStringLiteral("chown failed");
        }
        if (!run({binaries() + QStringLiteral("/initdb"), QStringLiteral("-D"), data(),
                  QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-N"),
                  QStringLiteral("--auth=trust")}))
            return QStringLiteral("initdb failed: ") + m_output;
        QFile hba(data() + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("pg_hba.conf");
        hba.write("local all pwuser scram-sha-256\nlocal all all trust\n");
        hba.close();
        if (!startServer())
            return QStringLiteral("server did not start: ") + m_output;

        QString error =
            superuser(QStringLiteral("CREATE DATABASE velmora"), QStringLiteral("postgres"));
        if (!error.isEmpty())
            return error;
        QFile script(schemaScript);
        if (!script.open(QIODevice::ReadOnly))
            return QStringLiteral("no schema script");
        error = superuser(QString::fromUtf8(script.readAll()));
        if (!error.isEmpty())
            return QStringLiteral("schema: ") + error;
        return superuser(
            QStringLiteral("CREATE ROLE teacher LOGIN IN ROLE velmora_teacher;"
                           "CREATE ROLE pupil LOGIN IN ROLE velmora_pupil;"
                           "CREATE ROLE pwuser LOGIN PASSWORD 'secret' IN ROLE velmora_teacher;"));
    }

    bool startServer()
    {
        return run({binaries() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data(),
                    QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                    QStringLiteral("-w"), QStringLiteral("-o"),
                    QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' "
                                   "-p %2 -c fsync=off -c max_connections=100")
                        .arg(m_dir.path())
                        .arg(m_port),
                    QStringLiteral("start")});
    }
    // Stops at once; clients see their connections broken.
    bool stopServer()
    {
        return run({binaries() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data(),
                    QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                    QStringLiteral("stop")});
    }
    bool running() const
    {
        return m_dir.isValid() && QFileInfo::exists(data() + QStringLiteral("/postmaster.pid"));
    }
    void stop()
    {
        if (running())
            stopServer();
    }

    QString connection(const QString &user,
                       const QString &database = QStringLiteral("velmora")) const
    {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(m_dir.path())
            .arg(m_port)
            .arg(database, user);
    }

    // Runs SQL as the superuser; "" or the server's error.
    QString superuser(const QString &sql, const QString &database = QStringLiteral("velmora"))
    {
        QString error;
        const QString name = QStringLiteral("pgcluster-superuser");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(connection(QStringLiteral("postgres"), database));
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (!q.exec(sql))
                    error = q.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return error;
    }

    // One value of a superuser's query.
    QVariant value(const QString &sql)
    {
        QVariant out;
        const QString name = QStringLiteral("pgcluster-value");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(connection(QStringLiteral("postgres")));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    out = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }

    QString folder() const { return m_dir.path(); }

private:
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }

    bool run(QStringList command, bool asServer = true)
    {
        if (asServer && geteuid() == 0)
            command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                                  QStringLiteral("nobody"), QStringLiteral("--")} +
                      command;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        p.start(command.takeFirst(), command);
        const bool ok =
            p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        m_output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QTemporaryDir m_dir;
    int m_port;
    QString m_output;
};
