#include "filedialog.h"

#include "prompt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

QString SharedFileDialog::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out.append(parts[i] + QStringLiteral(" (") + patterns.simplified() + u')');
    }
    return out.join(QStringLiteral(";;"));
}

void SharedFileDialog::Prepare(const QString &filter)
{
    FileName.clear();
    FileTitle.clear();
    Filter = filter;
    InitDir = QCoreApplication::applicationDirPath();
}

void SharedFileDialog::ShowOpen(QWidget *parent)
{
    show(parent, false);
}

void SharedFileDialog::ShowSave(QWidget *parent)
{
    show(parent, true);
}

void SharedFileDialog::show(QWidget *parent, bool save)
{
    QString folder = InitDir.isEmpty() ? QCoreApplication::applicationDirPath() : InitDir;
    QString initialName;
    if (!FileName.isEmpty()) {
        const QFileInfo given(FileName);
        if (given.isAbsolute())
            folder = given.absolutePath();
        initialName = given.fileName();
    }
    const QString filter = qtFilter(Filter);
    const QString chosen = save
                               ? Prompt::saveFile(parent, DialogTitle, folder, filter, initialName)
                               : Prompt::openFile(parent, DialogTitle, folder, filter, initialName);
    if (chosen.isEmpty())
        return; // cancelled: both stay as they were
    FileName = chosen;
    FileTitle = QFileInfo(chosen).fileName();
}
