// A small full filesystem for the writers' tests: a 1 MB tmpfs mounted in a
// mount namespace of this test process alone, so that it goes with the
// process however the test ends. Needs root (CAP_SYS_ADMIN); without it,
// ready() is false and why() says so, for QSKIP.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

class FullDisk
{
public:
    FullDisk()
    {
#ifdef Q_OS_LINUX
        static const QString namespaceProblem = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            // mounts made here stay out of the machine's namespace
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }();
        if (!namespaceProblem.isEmpty()) {
            m_why = QStringLiteral("no mount namespace: ") + namespaceProblem;
            return;
        }
        const QByteArray where = QFile::encodeName(m_dir.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            m_why = QStringLiteral("no tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
#else
        m_why = QStringLiteral("a small filesystem is mounted on Linux only");
#endif
    }

    ~FullDisk()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }

    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ready() const
    {
        return m_mounted;
    }
    QString why() const
    {
        return m_why;
    }
    QString filePath(const QString &name) const
    {
        return m_dir.filePath(name);
    }
    QString path() const
    {
        return m_dir.path();
    }

    // Takes every byte left with the file "filler"; false if the disk never filled.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        qint64 written = 0;
        while (filler.write(block) == block.size()) {
            if ((written += block.size()) > 2 * 1024 * 1024)
                return false;
        }
        while (filler.write("x", 1) == 1) {
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// The table of the writers' full-disk test: a new file, or one written before.
inline void fullDiskRows()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("new file") << false;
    QTest::newRow("earlier file kept") << true;
}

// Runs write(path) for fileName on a full disk: it must say so with the
// reason and leave no file behind, and an earlier file as it was.
inline void checkFullDiskWriter(const QString &fileName,
                                const std::function<QString(const QString &path)> &write)
{
    QFETCH(bool, earlier);
    FullDisk disk;
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(fileName);
    if (earlier) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier export");
    }
    QVERIFY(disk.fill());
    const QString problem = write(path);
    QVERIFY2(problem.startsWith(QStringLiteral("Не удалось записать файл")), qPrintable(problem));
    QVERIFY2(problem.contains(QStringLiteral("на диске нет свободного места")),
             qPrintable(problem));
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeOne(QStringLiteral("filler"));
    QCOMPARE(left, earlier ? QStringList{fileName} : QStringList());
    if (earlier) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier export"));
    }
}
