/*
 * Tells an installed program from one in a build tree and gives each user of an installed one a
 * writable folder of start files. The file tr35.bmp is the sign in both places: beside the program
 * it means a build tree, in the data folder an installation. The data folder's name is empty in
 * the first case, so filling makes sense only after a non-empty answer. Filling can be repeated at
 * each start, as it adds what is absent.
 */
#include "startfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// from the executable's folder to the installed data, set by the install rules
#ifndef GRELFIN_DATA_FROM_BIN
#define GRELFIN_DATA_FROM_BIN "../share/grelfin"
#endif

namespace grelfin::startfiles {

namespace {
// A copy the pupil owns and may change, whatever the installed file's mode.
QString copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so an existing target also ends in this error text.
    if (!QFile::copy(from, to)) {
        return QStringLiteral("Не удалось скопировать \"%1\" в \"%2\".").arg(from, to);
    }
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return QString();
}
} // namespace

QStringList requiredFiles()
{
    return {QStringLiteral("pic"), QStringLiteral("tr35.bmp"), QStringLiteral("tr11.bmp"),
            QStringLiteral("Plotvik.hlp")};
}

QString installedDataFolder(const QString &programFolder)
{
    const QDir beside(programFolder);
    if (beside.exists(QStringLiteral("tr35.bmp"))) {
        return QString();
    }
    // With the default path, "/usr/bin" gives "/usr/share/grelfin".
    const QString data = QDir::cleanPath(beside.filePath(QStringLiteral(GRELFIN_DATA_FROM_BIN)));
    return QFileInfo::exists(QDir(data).filePath(QStringLiteral("tr35.bmp"))) ? data : QString();
}

QString userStartFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Grelfin"));
}

QString fill(const QString &data, const QString &target)
{
    const QDir from(data);
    QDir to(target);
    // mkpath also succeeds when the folder exists. Only this failure stops the filling; later ones
    // are collected, one per line, while the other files are still copied.
    if (!QDir().mkpath(target)) {
        return QStringLiteral("Не удалось создать папку \"%1\".").arg(target);
    }
    QStringList problems;
    for (const QString &name : requiredFiles()) {
        if (QFileInfo::exists(to.filePath(name)) || !from.exists(name)) {
            continue;
        }
        const QString failure = copyFile(from.filePath(name), to.filePath(name));
        if (!failure.isEmpty()) {
            problems << failure;
        }
    }
    const QString pict = QStringLiteral("pict");
    // Tested as a whole folder: once it exists, samples the user has deleted do not come back.
    if (!to.exists(pict)) {
        if (!to.mkdir(pict)) {
            problems << QStringLiteral("Не удалось создать папку \"%1\".").arg(to.filePath(pict));
        } else {
            const QDir samples(from.filePath(pict));
            for (const QString &name : samples.entryList(QDir::Files)) {
                const QString failure =
                    copyFile(samples.filePath(name), QDir(to.filePath(pict)).filePath(name));
                if (!failure.isEmpty()) {
                    problems << failure;
                }
            }
        }
    }
    return problems.join(QLatin1Char('\n'));
}

} // namespace grelfin::startfiles
