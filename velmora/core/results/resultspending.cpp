#include "resultspending.h"

#include "shell/systemreason.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kSuffix = QStringLiteral(".rec");

// The names of the record's values in a file; fixed, since files outlive versions.
// Each answer as [question, variant, right].
QJsonObject toJson(const ResultRecord &r)
{
    QJsonArray answers;
    for (const AnswerMark &mark : r.answers)
        answers.append(QJsonArray{qint64(mark.question), qint64(mark.variant), mark.right});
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

bool fromJson(const QByteArray &bytes, ResultRecord &r)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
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
    for (const QJsonValue &v : o.value(QStringLiteral("answers")).toArray()) {
        const QJsonArray a = v.toArray();
        AnswerMark mark;
        mark.question = decltype(mark.question)(a.at(0).toInteger());
        mark.variant = decltype(mark.variant)(a.at(1).toInteger());
        mark.right = a.at(2).toBool();
        r.answers.append(mark);
    }
    return !r.key.isEmpty();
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
    if (record.key.isEmpty())
        return QStringLiteral("у результата нет ключа");
    QDir dir(m_folder);
    if (!dir.exists()) {
        // pupils' names: the owner's alone
        if (!QDir().mkpath(m_folder))
            return QStringLiteral("не удалось создать папку «%1»")
                .arg(QDir::toNativeSeparators(m_folder));
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }
    // the time first, so that the names sort in the order the records came
    const QString name = QStringLiteral("%1-%2%3")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(record.key, kSuffix);
    QSaveFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return systemreason::of(file);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return systemreason::of(file);
    return QString();
}

QList<PendingResults::Entry> PendingResults::entries() const
{
    QList<Entry> out;
    const QDir dir(m_folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Entry e;
        e.file = file.fileName();
        if (fromJson(file.read(1 << 20), e.record))
            out << e;
    }
    return out;
}

int PendingResults::count() const
{
    return int(QDir(m_folder)
                   .entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoSymLinks)
                   .size());
}

QString PendingResults::remove(const Entry &entry) const
{
    QFile file(entry.file);
    if (file.remove() || !file.exists())
        return QString();
    return systemreason::of(file);
}
