// frmAddNew, the first window of the new-test wizard, and the new-test command.
#pragma once

#include "authoring/tess.h"

#include <QDialog>

#include <memory>

class SharedFileDialog;

namespace Ui {
class frmAddNew;
}
namespace authoringui {
class DigitFilter;
}

// First window of the new-test wizard: title, topic, number of questions and
// author. Confirming takes them into the wizard's working state and closes.
class frmAddNew : public QDialog
{
    Q_OBJECT

public:
    frmAddNew(tess::Wizard &wizard, const QString &path, QWidget *parent = nullptr);
    ~frmAddNew() override;

    testentry::Header header() const;
    // For questions brought in from another file: the fields start with what
    // the file suggests, and the count is the number of questions taken,
    // which cannot be changed.
    void setImported(const testentry::Header &suggested);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdNext_Click();

    std::unique_ptr<Ui::frmAddNew> ui;
    authoringui::DigitFilter *m_digits;
    tess::Wizard &m_wizard;
    QString m_path;
};

namespace tess {

// The main window's new-test command, with the main window's shared file
// dialog and its fields: a gets the file name chosen in the save dialog (empty
// when cancelled), b the full path of the new test, the chosen name followed
// by ".vlm".
void NewTestCommand(QWidget *parent, SharedFileDialog &dlg, QString &a, QString &b);

// The wizard for the new test at path: frmAddNew, then frmVelmora. If the
// teacher saves the test elsewhere after a failed write, path is updated.
// True when the test file was written.
bool RunWizard(QWidget *parent, QString &path);

} // namespace tess
