/*
 * Keeps each waiting record as one JSON file and moves through three outcomes: add() writes it,
 * entries() reads it back, and the caller then either drops it with remove() once it is stored or
 * passes it to setAside(). No list is held in memory; the folder is the only state, and it is
 * listed afresh on each call, so what other processes add or take shows up at the next one.
 * Functions that return a QString reason use an empty one for success.
 */
#include "resultspending.h"

#include "system/systemreason.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kSuffix = QStringLiteral(".rec");
const QString kReasonSuffix = QStringLiteral(".reason");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Without the execute bit the owner could not reach the files inside the folder.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerOnly | QFileDevice::ExeOwner;

// Writes bytes whole into path or leaves nothing there: every write and the
// commit are checked (a buffered write on a full disk fails only at the
// flush). "" or the system's reason.
[[nodiscard]] QString writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place of path only at commit(), so a
    // reader that lists the folder does not meet a half-written record under its final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return systemreason::of(file);
    }
    (void)file.setPermissions(kOwnerOnly); // the folder is the owner's alone anyway
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before cancelWriting(), so that the reason told is that of the failed write or
        // flush.
        const QString reason = systemreason::of(file);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return systemreason::of(file);
    }
    return QString();
}

// Makes a folder of the owner's alone; "" or why not.
[[nodiscard]] QString makeFolder(const QString &folder)
{
    // A folder that already exists keeps the permissions it has; only one made here is narrowed,
    // and of the parents mkpath() creates along the way none is.
    if (QDir(folder).exists()) {
        return QString();
    }
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("не удалось создать папку «%1»")
            .arg(QDir::toNativeSeparators(folder));
    }
    (void)QFile::setPermissions(folder, kOwnerFolder); // pupils' names: the owner's alone
    return QString();
}

// The names of the record's values in a file; fixed, since files outlive versions.
// Each answer as [question, variant, right].
QJsonObject toJson(const ResultRecord &r)
{
    QJsonArray answers;
    for (const AnswerMark &mark : r.answers) {
        answers.append(QJsonArray{qint64(mark.question), qint64(mark.variant), mark.right});
    }
    // usedTime and questionCount are text in the record and stay JSON strings, while rightCount is
    // a number. fromJson() must read each with the matching type, since a conversion from another
    // type yields the default.
    return {{QStringLiteral("key"), r.key},
            {QStringLiteral("answers"), answers},
            {QStringLiteral("pupilName"), r.pupilName},
            {QStringLiteral("testTitle"), r.testTitle},
            {QStringLiteral("testTopic"), r.testTopic},
            {QStringLiteral("rightCount"), qint64(r.rightCount)},
            {QStringLiteral("usedTime"), r.usedTime},
            {QStringLiteral("questionCount"), r.questionCount},
            {QStringLiteral("result"), r.result}};
}

// "" or why the bytes hold no record.
QString fromJson(const QByteArray &bytes, ResultRecord &r)
{
    // Only broken JSON, a top level that is not an object, or an empty key make a file unreadable.
    // Other missing values turn into empty text or 0: {"key":"k"} is accepted as a record with no
    // names, no answers and a rightCount of 0. r may be partly filled even when a reason is
    // returned.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return QStringLiteral("файл записи повреждён");
    }
    const QJsonObject o = doc.object();
    r.key = o.value(QStringLiteral("key")).toString();
    r.pupilName = o.value(QStringLiteral("pupilName")).toString();
    r.testTitle = o.value(QStringLiteral("testTitle")).toString();
    r.testTopic = o.value(QStringLiteral("testTopic")).toString();
    r.rightCount = int32_t(o.value(QStringLiteral("rightCount")).toInteger());
    r.usedTime = o.value(QStringLiteral("usedTime")).toString();
    r.questionCount = o.value(QStringLiteral("questionCount")).toString();
    r.result = o.value(QStringLiteral("result")).toString();
    r.answers.clear();
    const QJsonArray answers = o.value(QStringLiteral("answers")).toArray();
    for (const auto &v : answers) {
        const QJsonArray a = v.toArray();
        AnswerMark mark;
        mark.question = decltype(mark.question)(a.at(0).toInteger());
        mark.variant = decltype(mark.variant)(a.at(1).toInteger());
        mark.right = a.at(2).toBool();
        r.answers.append(mark);
    }
    return r.key.isEmpty() ? QStringLiteral("в файле записи нет её ключа") : QString();
}

} // namespace

PendingResults::PendingResults(const QString &folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
}

QString PendingResults::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("pending-results"));
}

QString PendingResults::add(const ResultRecord &record) const
{
    // The key is part of the file name and lets the store recognise a repeat; a file without it
    // would be rejected by fromJson() later.
    if (record.key.isEmpty()) {
        return QStringLiteral("у результата нет ключа");
    }
    if (const QString problem = makeFolder(m_folder); !problem.isEmpty()) {
        return problem;
    }
    // Padding to 15 digits makes text order equal number order: 1700000000000 ms with key K gives
    // "001700000000000-K.rec". Records of the same millisecond sort by key.
    const QDir dir(m_folder);
    // the time first, so that the names sort in the order the records came
    const QString name = QStringLiteral("%1-%2%3")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(record.key, kSuffix);
    return writeWhole(dir.filePath(name),
                      QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact));
}

QList<PendingResults::Entry> PendingResults::entries(QList<Refused> *unreadable) const
{
    QList<Entry> out;
    const QDir dir(m_folder);
    // Not recursive, so what lies in the "refused" subfolder is not offered for sending again.
    // Sorting by name gives the oldest first.
    const QStringList names =
        dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        Entry e;
        e.file = file.fileName();
        QString problem;
        if (!file.open(QIODevice::ReadOnly)) {
            if (!file.exists()) {
                continue; // sent meanwhile by another instance
            }
            problem = systemreason::of(file);
        } else {
            // whole: a record of a long test is larger than any fixed limit
            const QByteArray bytes = file.readAll();
            // The read error is checked before parsing, because readAll() can return part of the
            // file without saying so.
            problem = file.error() != QFileDevice::NoError ? systemreason::of(file)
                                                           : fromJson(bytes, e.record);
        }
        if (problem.isEmpty()) {
            out << e;
        } else if (unreadable) {
            *unreadable << Refused{e.file, problem};
        }
    }
    return out;
}

int PendingResults::count() const
{
    // Counts names without opening the files, so unreadable ones are included and the number can
    // exceed the size of entries(). sendPending() stops early on 0; a damaged file therefore still
    // gets it to the step that sets such files aside.
    return int(QDir(m_folder)
                   .entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoSymLinks)
                   .size());
}

QString PendingResults::remove(const Entry &entry) const
{
    QFile file(entry.file);
    // A failed removal counts as success when the file is gone, as when another process sent the
    // same record first.
    if (file.remove() || !file.exists()) {
        return QString();
    }
    return systemreason::of(file);
}

QString PendingResults::refusedFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("refused"));
}

QString PendingResults::setAside(const QString &file, const QString &reason) const
{
    const QString folder = refusedFolder();
    if (const QString problem = makeFolder(folder); !problem.isEmpty()) {
        return problem;
    }
    // a name of its own, never over another file set aside
    const QString stem = QFileInfo(file).completeBaseName();
    // The original stem is kept at the front because ResultsServer::append() looks for the
    // record's key in the names set aside. If "x.rec" is taken, "x-2.rec" is tried, then
    // "x-3.rec".
    QString base = QDir(folder).filePath(stem);
    for (int n = 2; QFile::exists(base + kSuffix); ++n) {
        base = QDir(folder).filePath(stem + QStringLiteral("-%1").arg(n));
    }
    // the reason first: a file set aside always says why
    if (const QString problem = writeWhole(base + kReasonSuffix, reason.toUtf8());
        !problem.isEmpty()) {
        return problem;
    }
    QFile f(file);
    // QFile::rename() does not overwrite, so if another process takes the name after the loop
    // checked it, the move fails and the file stays among the waiting ones. The reason file
    // already written is then not listed by refused(), which looks for ".rec" only.
    if (f.rename(base + kSuffix) || !f.exists()) {
        return QString();
    }
    return systemreason::of(f);
}

QList<PendingResults::Refused> PendingResults::refused() const
{
    QList<Refused> out;
    const QDir dir(refusedFolder());
    const QStringList names =
        dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        // The pair shares a stem: "x-2.rec" has its reason in "x-2.reason". If that cannot be
        // opened, the record is still listed, with an empty reason.
        QFile reason(dir.filePath(name.chopped(kSuffix.size()) + kReasonSuffix));
        Refused r{dir.filePath(name), QString()};
        if (reason.open(QIODevice::ReadOnly)) {
            // At most 4096 bytes are read, so a longer reason is shown cut while its file stays
            // whole.
            r.reason = QString::fromUtf8(reason.read(4096)).trimmed();
        }
        out << r;
    }
    return out;
}
