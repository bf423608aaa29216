// PgCluster: a throwaway PostgreSQL server for the results server tests.
#pragma once

#include <QCoreApplication>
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
#include <atomic>

#ifdef Q_OS_WIN
// The cluster needs a POSIX system (a Unix socket, signals, an unprivileged
// account): on Windows a stand-in says so and every server test skips.
class PgCluster
{
public:
    static bool available() { return false; }
    static const char *unavailableReason()
    {
        return "the throwaway PostgreSQL cluster needs a POSIX system (a Unix socket, signals)";
    }
    QString start(const QString &) { return QString::fromLatin1(unavailableReason()); }
    bool startServer() { return false; }
    bool stopServer() { return false; }
    qint64 serverPid() const { return 0; }
    int port() const { return 0; }
    bool running() const { return false; }
    void stop() {}
    QString connection(const QString &, const QString & = QString()) const { return QString(); }
    QString superuser(const QString &, const QString & = QString())
    {
        return QString::fromLatin1(unavailableReason());
    }
    QVariant value(const QString &, const QString & = QString()) { return QVariant(); }
    void enableTcp() {}
    static QString scriptText(const QString &) { return QString(); }
    QString folder() const { return QString(); }
    static void reapLeftovers() {}
};
#else
#include <signal.h>
#include <unistd.h>

// A throwaway PostgreSQL server of a test's own: a cluster in a temporary
// folder, reached through a Unix socket in that folder (and TCP on 127.0.0.1
// only when asked, for a test that puts a proxy between), run as
// an unprivileged account when the tests run as root, stopped and removed
// with this object. Local connections are trusted, except for the role
// "pwuser", which needs a password (for the tests of a refused one).
//
// A test stopped from outside does not leave its server running: SIGTERM,
// SIGINT and an abort stop the servers of the process at once (the handler
// only sends signals), and whatever a SIGKILL left behind is stopped and
// removed by the next start of any cluster, once its owner process is gone.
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
    static const char *unavailableReason()
    {
        return "PostgreSQL server binaries or Qt's QPSQL driver are not installed";
    }
    static bool available()
    {
        return QFileInfo(binaries() + QStringLiteral("/initdb")).isExecutable() &&
               QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
    }

    PgCluster()
        : m_dir(QDir::tempPath() + QStringLiteral("/") + QLatin1String(kPrefix) +
                QStringLiteral("XXXXXX")),
          m_port(20000 + int(QRandomGenerator::global()->bounded(40000)))
    {
    }
    ~PgCluster() { stop(); }
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // initdb, start, the database "velmora" with the shipped schema and the
    // login roles "teacher" and "pupil". Returns "" or what failed.
    QString start(const QString &schemaScript)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        reapLeftovers();
        if (!writeOwner())
            return QStringLiteral("owner file");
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
        hba.write("local all pwuser scram-sha-256\nlocal all all trust\n"
                  "host all all 127.0.0.1/32 trust\n");
        hba.close();
        if (!startServer())
            return QStringLiteral("server did not start: ") + m_output;

        QString error =
            superuser(QStringLiteral("CREATE DATABASE velmora"), QStringLiteral("postgres"));
        if (!error.isEmpty())
            return error;
        error = superuser(scriptText(schemaScript));
        if (!error.isEmpty())
            return QStringLiteral("schema: ") + error;
        return superuser(
            QStringLiteral("CREATE ROLE teacher LOGIN IN ROLE velmora_teacher;"
                           "CREATE ROLE pupil LOGIN IN ROLE velmora_pupil;"
                           "CREATE ROLE pwuser LOGIN PASSWORD 'secret' IN ROLE velmora_teacher;"));
    }

    bool startServer()
    {
        const bool started =
            run({binaries() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data(),
                 QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"),
                 QStringLiteral("-o"),
                 QStringLiteral("-c listen_addresses='%3' -c unix_socket_directories='%1' "
                                "-p %2 -c fsync=off -c max_connections=100")
                     .arg(m_dir.path())
                     .arg(m_port)
                     .arg(m_tcp ? QStringLiteral("127.0.0.1") : QString()),
                 QStringLiteral("start")});
        if (started)
            watch(serverPid());
        return started;
    }
    // Stops at once; clients see their connections broken.
    bool stopServer()
    {
        watch(0);
        return run({binaries() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data(),
                    QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                    QStringLiteral("stop")});
    }
    // The server's process (the first line of its pid file), 0 when none.
    qint64 serverPid() const { return firstLine(data() + QStringLiteral("/postmaster.pid")); }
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
        // A host that begins with a slash is taken by libpq as the folder of the socket. No
        // password is included, so a login as pwuser has to add one.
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
            // Connection and query live in an inner block, because removeDatabase requires that no
            // object still uses the connection.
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
    QVariant value(const QString &sql, const QString &database = QStringLiteral("velmora"))
    {
        QVariant out;
        const QString name = QStringLiteral("pgcluster-value");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(connection(QStringLiteral("postgres"), database));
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
    int port() const { return m_port; }
    // Listens on 127.0.0.1 too, from the next start of the server on.
    void enableTcp() { m_tcp = true; }

    // A script for psql as one text the server runs: psql's own commands
    // (lines starting with a backslash) left out.
    static QString scriptText(const QString &path)
    {
        QFile script(path);
        if (!script.open(QIODevice::ReadOnly))
            return QStringLiteral("no schema script");
        QStringList lines = QString::fromUtf8(script.readAll()).split(u'\n');
        lines.removeIf([](const QString &line) { return line.startsWith(u'\\'); });
        return lines.join(u'\n');
    }

    // Stops and removes the clusters in the temporary folder whose owner
    // process is gone. A cluster still being set up has no owner file yet and
    // is left alone, as are those of the tests running meanwhile.
    static void reapLeftovers()
    {
        const QDir temp(QDir::tempPath());
        const QStringList found =
            temp.entryList({QLatin1String(kPrefix) + QStringLiteral("*")}, QDir::Dirs);
        for (const QString &name : found) {
            const QString path = temp.filePath(name);
            if (name.startsWith(QLatin1String(kReaped))) {
                // taken by a reaper that did not finish: nothing can use it any more
                QDir(path).removeRecursively();
                continue;
            }
            const QDir dir(path);
            QFile owner(dir.filePath(QStringLiteral("owner")));
            if (!owner.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> id = owner.readAll().trimmed().split(' ');
            if (id.size() != 2 || processStart(id.at(0).toLongLong()) == id.at(1))
                continue;
            const QString data = dir.filePath(QStringLiteral("data"));
            const qint64 server = firstLine(data + QStringLiteral("/postmaster.pid"));
            // only the server of that folder: a stale pid may name another process
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(server));
            if (server > 0 && !processStart(server).isEmpty() &&
                command.open(QIODevice::ReadOnly) &&
                command.readAll().contains(data.toLocal8Bit())) {
                ::kill(pid_t(server), SIGQUIT); // the server's immediate shutdown
                for (int i = 0; i < 500 && !processStart(server).isEmpty(); ++i)
                    usleep(10000);
            }
            // Taken by one move, so that of the tests reaping side by side only one
            // removes it, and none meets it half removed without its owner file.
            const QString taken =
                temp.filePath(QLatin1String(kReaped) + name.mid(int(qstrlen(kPrefix))));
            if (QDir().rename(path, taken))
                QDir(taken).removeRecursively();
        }
    }

private:
    static constexpr const char *kPrefix = "velmora-pgcluster-";
    static constexpr const char *kReaped = "velmora-pgcluster-reaped-";
    static constexpr int kWatched = 16;

    static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGABRT};
    // The servers this process started, for the signal handler (0: a free
    // slot), and the handlers that were there before it.
    static inline std::atomic<pid_t> s_watched[kWatched] = {};
    static inline struct sigaction s_previous[3] = {};

    // Async-signal-safe: signals the servers, then hands the signal on to
    // whatever handled it before (QtTest's report, then the default death).
    static void onSignal(int signal)
    {
        int i = 0;
        while (i < 2 && kSignals[i] != signal)
            ++i;
        const struct sigaction &before = s_previous[i];
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
            return; // the process lives on, and so do its servers
        for (std::atomic<pid_t> &slot : s_watched) {
            const pid_t pid = slot.exchange(0);
            if (pid > 0)
                ::kill(pid, SIGQUIT); // the server's immediate shutdown
        }
        // the signal is blocked here: it reaches the handler put back once this returns
        sigaction(signal, &before, nullptr);
        raise(signal);
    }
    static void installHandler()
    {
        static const bool installed = [] {
            struct sigaction action = {};
            action.sa_handler = &PgCluster::onSignal;
            sigemptyset(&action.sa_mask);
            for (int i = 0; i < 3; ++i)
                sigaction(kSignals[i], &action, &s_previous[i]);
            return true;
        }();
        (void)installed;
    }
    // Puts this cluster's server (0: none) in its slot for the handler.
    void watch(qint64 pid)
    {
        installHandler();
        if (m_slot >= 0) {
            s_watched[m_slot].store(pid_t(pid));
            if (pid == 0)
                m_slot = -1;
            return;
        }
        for (int i = 0; pid > 0 && i < kWatched; ++i) {
            pid_t free = 0;
            if (s_watched[i].compare_exchange_strong(free, pid_t(pid))) {
                m_slot = i;
                return;
            }
        }
    }

    // When the process started, from /proc; empty when there is none or it
    // is a zombie. With the pid it names a process for good.
    static QByteArray processStart(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 20 || fields.at(0) == "Z")
            return {};
        return fields.at(19);
    }
    static qint64 firstLine(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    }
    bool writeOwner()
    {
        QFile owner(m_dir.filePath(QStringLiteral("owner")));
        const qint64 self = QCoreApplication::applicationPid();
        return owner.open(QIODevice::WriteOnly) &&
               owner.write(QByteArray::number(self) + ' ' + processStart(self) + '\n') > 0;
    }

    QString data() const { return m_dir.filePath(QStringLiteral("data")); }

    bool run(QStringList command, bool asServer = true)
    {
        // Only a root process switches account; otherwise the tools run as the user of the tests,
        // who then owns the cluster.
        if (asServer && geteuid() == 0)
            command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                                  QStringLiteral("nobody"), QStringLiteral("--")} +
                      command;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The account nobody may have no access to the folder the tests were started in, so the
        // commands run in the cluster's own.
        p.setWorkingDirectory(m_dir.path());
        // The list is passed by reference, so by the time start runs, takeFirst has left only the
        // arguments in it.
        p.start(command.takeFirst(), command);
        // A command that cannot be started, takes over 60 seconds, crashes or returns a code other
        // than 0 counts as failed.
        const bool ok =
            p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // Replaced by each command, so an error text has to take it before the next one runs.
        m_output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QTemporaryDir m_dir;
    int m_port;
    bool m_tcp = false;
    int m_slot = -1;
    QString m_output;
};
#endif
