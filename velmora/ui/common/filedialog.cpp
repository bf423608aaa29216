/*
 * Keeps the fields of one open/save dialog that several commands use in turn. Prepare resets them,
 * show hands them to Prompt and stores the chosen name. As a cancel changes nothing, an empty
 * FileTitle means cancel only after Prepare.
 */
#include "filedialog.h"

#include "prompt.h"
#include "shell/programfolder.h"

#include <QFileInfo>
#include <QStringList>

QString SharedFileDialog::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Takes the parts in pairs and drops a last description that has no pattern. "A|*.a;*.b"
    // becomes "A (*.a *.b)", since Qt separates patterns with spaces.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out.append(parts[i] + QStringLiteral(" (") + patterns.simplified() + u')');
    }
    return out.join(QStringLiteral(";;"));
}

void SharedFileDialog::Prepare(const QString &filter, const QString &folder)
{
    FileName.clear();
    FileTitle.clear();
    Filter = filter;
    InitDir = folder;
}

void SharedFileDialog::ShowOpen(QWidget *parent)
{
    show(parent, false, {});
}

void SharedFileDialog::ShowSave(QWidget *parent, const Prompt::WrittenAs &writtenAs)
{
    show(parent, true, writtenAs);
}

void SharedFileDialog::show(QWidget *parent, bool save, const Prompt::WrittenAs &writtenAs)
{
    QString folder = InitDir.isEmpty() ? programfolder::path() : InitDir;
    QString initialName;
    if (!FileName.isEmpty()) {
        const QFileInfo given(FileName);
        // An absolute FileName overrides InitDir; of a relative one only the last part is used, as
        // the initial name.
        if (given.isAbsolute()) {
            folder = given.absolutePath();
        }
        initialName = given.fileName();
    }
    const QString filter = qtFilter(Filter);
    const QString chosen =
        save ? Prompt::saveFile(parent, DialogTitle, folder, filter, initialName, writtenAs)
             : Prompt::openFile(parent, DialogTitle, folder, filter, initialName);
    if (chosen.isEmpty()) {
        return; // cancelled: both stay as they were
    }
    FileName = chosen;
    FileTitle = QFileInfo(chosen).fileName();
}
