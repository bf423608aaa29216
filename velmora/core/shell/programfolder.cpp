#include "programfolder.h"

#include "system/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// from the executable's folder to the installed data, set by the install rules
#ifndef VELMORA_DATA_FROM_BIN
#define VELMORA_DATA_FROM_BIN "../share/velmora"
#endif

namespace programfolder {

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}

QString exeFolder()
{
    return overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
}
} // namespace

QString pathFor(const QString &exeFolder)
{
    const QDir beside(exeFolder);
    if (beside.exists(QStringLiteral("help.chm"))) {
        return beside.path();
    }
    const QString installed =
        QDir::cleanPath(beside.filePath(QStringLiteral(VELMORA_DATA_FROM_BIN)));
    return QFileInfo(installed).isDir() ? installed : beside.path();
}

QString testsFolderFor(const QString &exeFolder, bool create)
{
    const QString own = pathFor(exeFolder);
    // an installed data folder belongs to the package manager, even for root
    if (own == QDir(exeFolder).path() && platform::folderWritable(own) && !isBuildFolder(own)) {
        return own;
    }
    const QString user = userTestsFolder();
    if (create) {
        QDir().mkpath(user);
    }
    return user;
}

QString path()
{
    return pathFor(exeFolder());
}

QString testsFolder(bool create)
{
    return testsFolderFor(exeFolder(), create);
}

void setPath(const QString &folder)
{
    overridden() = folder;
}

bool isBuildFolder(const QString &folder)
{
    // CMake keeps its cache at the top of every build tree
    QDir dir(QFileInfo(folder).absoluteFilePath());
    for (int up = 0; up < 3; ++up) {
        if (dir.exists(QStringLiteral("CMakeCache.txt"))) {
            return true;
        }
        if (!dir.cdUp()) {
            break;
        }
    }
    return false;
}

QString userTestsFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return QDir(documents).filePath(QStringLiteral("Тесты Velmora"));
}

} // namespace programfolder
