// frmAddRed, the header window of the test editor, and the edit command.
#pragma once

#include "authoring/redact.h"

#include <QDialog>

#include <memory>

class clsINI;
class SharedFileDialog;

namespace Ui {
class frmAddRed;
}
namespace authoringui {
class DigitFilter;
}

// Header window of the test editor: the stored title, topic, number of
// questions and author, open for change.
class frmAddRed : public QDialog
{
    Q_OBJECT

public:
    frmAddRed(redact::Editor &editor, const QString &path, QWidget *parent = nullptr);
    ~frmAddRed() override;

    // Puts stored values into the fields; a topic outside the list shows as free text.
    void setHeader(const testentry::Header &header);
    testentry::Header header() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdNext_Click();

    std::unique_ptr<Ui::frmAddRed> ui;
    authoringui::DigitFilter *m_digits;
    redact::Editor &m_editor;
    QString m_path;
};

namespace redact {

// The main window's edit command, with the main window's shared file dialog
// and its fields: a2 gets the file name chosen in the open dialog (empty when
// cancelled), b2 its full path; rdtest, the main window's document, is loaded
// from b2 to fill the header window.
void EditTestCommand(QWidget *parent, SharedFileDialog &dlg, QString &a2, QString &b2,
                     clsINI &rdtest);

// The editor for the test at path with its stored header: frmAddRed, then
// frmRedact. If the teacher saves elsewhere after a failed write, path is
// updated. True when the file was rewritten.
bool RunEditor(QWidget *parent, QString &path, const testentry::Header &stored);

} // namespace redact
