/*
 * Takes a new test from the save dialog to the written file. NewTestCommand gets a path and hands
 * it to RunWizard, which shows frmAddNew and then frmVelmora over one tess::Wizard. The first
 * window passes its checked header to that wizard through Begin, and the second opens only if the
 * first was accepted.
 */
#include "frmAddNew.h"

#include "authoringwidgets.h"
#include "common/filedialog.h"
#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "frmVelmora.h"
#include "shell/programfolder.h"
#include "ui_frmAddNew.h"

frmAddNew::frmAddNew(tess::Wizard &wizard, const QString &path, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmAddNew>()),
      m_digits(new authoringui::DigitFilter(this)), m_wizard(wizard), m_path(path)
{
    ui->setupUi(this);
    authoringui::SetupHeaderPage(this, *ui, m_digits);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmAddNew::cmdNext_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

frmAddNew::~frmAddNew() = default;

testentry::Header frmAddNew::header() const
{
    return authoringui::HeaderOf(*ui);
}

void frmAddNew::setImported(const testentry::Header &suggested)
{
    ui->txtTitle->setText(suggested.title);
    ui->cbTema->setCurrentText(suggested.topic);
    ui->txtKolvo->setText(suggested.countText);
    ui->txtKolvo->setReadOnly(true);
    ui->txtAuthor->setText(suggested.author);
}

void frmAddNew::showEvent(QShowEvent *event)
{
    windowhelpers::CentreOnScreen(this);
    QDialog::showEvent(event);
}

void frmAddNew::cmdNext_Click()
{
    const testentry::Header h = header();
    const QString message = testentry::CheckHeader(h);
    if (!message.isEmpty()) {
        Prompt::info(this, message);
        return;
    }
    m_wizard.Begin(m_path, h);
    accept();
}

namespace tess {

void NewTestCommand(QWidget *parent, SharedFileDialog &dlg, QString &a, QString &b)
{
    dlg.Prepare(QStringLiteral("Новый тест|*.vlm"), programfolder::testsFolder());
    dlg.ShowSave(parent, NewTestPath);
    a = dlg.FileTitle;
    // Set even after a cancel, so it is an empty a, not b, that tells the caller no file was
    // chosen.
    b = NewTestPath(dlg.FileName);
    if (a.isEmpty()) {
        return;
    }
    RunWizard(parent, b);
}

bool RunWizard(QWidget *parent, QString &path)
{
    Wizard wizard;
    {
        frmAddNew first(wizard, path, parent);
        if (first.exec() != QDialog::Accepted) {
            return false;
        }
    }
    frmVelmora second(wizard, parent);
    const bool written = second.exec() == QDialog::Accepted;
    // Copied back whether or not the file was written; a cancel in the first window returns
    // earlier and leaves path untouched.
    path = wizard.path();
    if (written) {
        Prompt::info(parent, QStringLiteral("Файл теста создан"));
    }
    return written;
}

} // namespace tess
