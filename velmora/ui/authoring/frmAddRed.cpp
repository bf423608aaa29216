/*
 * Edits an existing test through two modal windows that work on one shared redact::Editor.
 * EditTestCommand lets the user choose the file and reads its header; RunEditor shows the header
 * window and then the question window. The header window only checks the fields and starts the
 * editor with them, and the file is rewritten from the question window.
 */
#include "frmAddRed.h"

#include "authoringwidgets.h"
#include "common/filedialog.h"
#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "documents/clsINI.h"
#include "frmRedact.h"
#include "shell/programfolder.h"
#include "ui_frmAddRed.h"

frmAddRed::frmAddRed(redact::Editor &editor, const QString &path, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmAddRed>()),
      m_digits(new authoringui::DigitFilter(this)), m_editor(editor), m_path(path)
{
    ui->setupUi(this);
    authoringui::SetupHeaderPage(this, *ui, m_digits);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmAddRed::cmdNext_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

frmAddRed::~frmAddRed() = default;

void frmAddRed::setHeader(const testentry::Header &header)
{
    ui->txtTitle->setText(header.title);
    ui->cbTema->setEditText(header.topic);
    ui->txtKolvo->setText(header.countText);
    ui->txtAuthor->setText(header.author);
}

testentry::Header frmAddRed::header() const
{
    return authoringui::HeaderOf(*ui);
}

void frmAddRed::showEvent(QShowEvent *event)
{
    windowhelpers::CentreOnScreen(this);
    QDialog::showEvent(event);
}

void frmAddRed::cmdNext_Click()
{
    const testentry::Header h = header();
    const QString message = testentry::CheckHeader(h);
    if (!message.isEmpty()) {
        Prompt::info(this, message);
        return;
    }
    // Begin must come before accept(): once exec() returns, RunEditor builds frmRedact, whose
    // constructor already asks this editor for question 1.
    m_editor.Begin(m_path, h);
    accept();
}

namespace redact {

void EditTestCommand(QWidget *parent, SharedFileDialog &dlg, QString &a2, QString &b2,
                     clsINI &rdtest)
{
    dlg.Prepare(QStringLiteral("Файл теста|*.vlm"), programfolder::testsFolder());
    dlg.ShowOpen(parent);
    a2 = dlg.FileTitle;
    b2 = dlg.FileName;
    // Prepare emptied both names and a cancelled dialog leaves them alone, so an empty title means
    // cancel.
    if (a2.isEmpty()) {
        return;
    }
    rdtest.setFileName(b2);
    RunEditor(parent, b2, ReadHeader(rdtest));
}

bool RunEditor(QWidget *parent, QString &path, const testentry::Header &stored)
{
    // Declared outside the inner block because both windows keep a reference to it; the header
    // window is destroyed before the question window opens.
    Editor editor;
    {
        frmAddRed header(editor, path, parent);
        header.setHeader(stored);
        if (header.exec() != QDialog::Accepted) {
            return false;
        }
    }
    frmRedact questions(editor, parent);
    const bool written = questions.exec() == QDialog::Accepted;
    // frmRedact calls setPath only after a successful Rewrite, so a window closed early does not
    // bring back a new path.
    path = editor.path();
    return written;
}

} // namespace redact
