// copyStartFolder: the shipped start folder copied for a test.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Copies the start folder as the program ships it (grelfin/data) to `to`.
inline bool copyStartFolder(const QString &to)
{
    const QDir from(QStringLiteral(GRELFIN_START_DATA));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(from.relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}
