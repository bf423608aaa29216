// Any bytes as base.mdb: opening it either works or says why, and a record
// appended is then either stored whole (and reads back as it was) or kept
// waiting on this computer, never lost.

#include "results/resultsdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // the database drivers are plugins, found by the application
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    const QString pendingFolder = dir.filePath(QStringLiteral("pending"));
    QDir(tmp).removeRecursively();
    QDir(pendingFolder).removeRecursively();
    QDir().mkpath(tmp);
    qputenv("TMP", QFile::encodeName(tmp));
    ResultsDatabase db(dir.path());
    db.setPendingFolder(pendingFolder);
    db.setBusyTimeout(50);
    {
        QFile file(db.databasePath());
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        ResultsConnection c;
        const QString opened = db.open(c);
        if (!opened.isEmpty() && c.isOpen())
            std::abort(); // a refused open leaves nothing half open
    }

    ResultRecord r;
    r.pupilName = QStringLiteral("Иванов Пётр");
    r.testTitle = QStringLiteral("Планеты");
    r.testTopic = QStringLiteral("Астрономия");
    r.rightCount = 2;
    r.usedTime = QStringLiteral("0:41:7");
    r.questionCount = QStringLiteral("3");
    r.result = QStringLiteral("Работа выполнена на 66%");
    r.key = QUuid::createUuid().toString(QUuid::WithoutBraces); // never one the file holds
    const QString appended = db.append(r);
    if (db.keptPending()) {
        if (db.pendingCount() != 1 || appended.isEmpty())
            std::abort();
        return 0;
    }
    if (!appended.isEmpty())
        std::abort(); // neither stored nor kept: the record is lost
    ResultsConnection c;
    if (!db.open(c).isEmpty())
        std::abort(); // the file just written to opens
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("SELECT * FROM Base WHERE record_key = ?"));
    q.addBindValue(r.key);
    if (!q.exec() || !q.next())
        std::abort();
    const QStringList expected = {
        r.pupilName, r.testTitle,     r.testTopic, QString::number(r.rightCount),
        r.usedTime,  r.questionCount, r.result};
    for (int i = 0; i < expected.size(); ++i) {
        if (q.value(ResultsDatabase::fieldNames().at(i)).toString() != expected.at(i))
            std::abort();
    }
    return 0;
}
