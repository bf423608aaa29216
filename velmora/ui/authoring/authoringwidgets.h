// Pieces the four authoring windows share: the digits filter, banner, subjects,
// the retry after a failed write and the question boxes.
#pragma once

#include "authoring/testentry.h"
#include "common/prompt.h"
#include "documents/testfile.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

// Pieces shared by the four authoring windows.
namespace authoringui {

// Lets only the digits 0 to 9 and control keys (Backspace, Tab, Enter, the
// arrows) through to a text box; any other typed character is discarded with
// the system beep.
class DigitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The banner picture along the left edge.
void SetupBanner(QLabel *banner);
// The twelve subjects, in alphabetical order; the box starts empty.
void FillSubjects(QComboBox *cbTema);
// Fixed border, no minimise or maximise button.
void FixDialog(QDialog *dialog);

// The header window of the wizard and of the editor (their .ui files name the
// same controls): the fixed border, the banner, the subjects, digits only in
// the count, labels as buddies, accessible names.
template <typename Ui> void SetupHeaderPage(QDialog *dialog, Ui &ui, DigitFilter *digits)
{
    FixDialog(dialog);
    SetupBanner(ui.banner);
    FillSubjects(ui.cbTema);
    ui.txtKolvo->installEventFilter(digits);
    ui.lblTitle->setBuddy(ui.txtTitle);
    ui.lblTema->setBuddy(ui.cbTema);
    ui.lblKolvo->setBuddy(ui.txtKolvo);
    ui.lblAuthor->setBuddy(ui.txtAuthor);
    ui.txtTitle->setAccessibleName(testentry::kFieldTitle);
    ui.cbTema->setAccessibleName(testentry::kFieldTopic);
    ui.txtKolvo->setAccessibleName(QStringLiteral("Количество вопросов"));
    ui.txtAuthor->setAccessibleName(testentry::kFieldAuthor);
}
// What the header window holds.
template <typename Ui> testentry::Header HeaderOf(const Ui &ui)
{
    return {ui.txtTitle->text(), ui.cbTema->currentText(), ui.txtKolvo->text(),
            ui.txtAuthor->text()};
}

// After a failed write: tells the teacher why and offers to save elsewhere.
// Returns the file to write: writtenAs of the name chosen in a save dialog
// (filter as given); "" when the teacher stays in the window to try again.
QString AskOtherFile(QWidget *parent, const QString &path, const QString &reason,
                     const QString &filter, const Prompt::WrittenAs &writtenAs);
// The name chosen for a test file with ".vlm" added unless it ends so.
QString WithTestExtension(const QString &chosen);

// The question boxes of the wizard's and the editor's question windows.
struct QuestionBoxes
{
    QLabel *m = nullptr;
    QPlainTextEdit *txtVopros = nullptr;
    std::array<QRadioButton *, 4> o{};
    std::array<QLineEdit *, 4> q{};

    // Gives the controls their names o(0)..o(3), q(0)..q(3) and accessible names.
    void Name();
    // "Введите вопрос №" n ":"
    void SetNumber(int32_t n);
    // The texts and the number (1 to 4) of the selected option.
    testfile::Question Read() const;
    void ClearTexts();
    void Fill(const QString &text, const std::array<QString, 4> &variants);
    int Selected() const; // 0 to 3
    void Select(int index);
};

// The question window of the wizard and of the editor (their .ui files name
// the same controls): the fixed border, the banner and the named boxes.
template <typename Ui> void SetupQuestionPage(QDialog *dialog, Ui &ui, QuestionBoxes &boxes)
{
    FixDialog(dialog);
    SetupBanner(ui.banner);
    boxes.m = ui.m;
    boxes.txtVopros = ui.txtVopros;
    boxes.o = {ui.o0, ui.o1, ui.o2, ui.o3};
    boxes.q = {ui.q0, ui.q1, ui.q2, ui.q3};
    boxes.Name();
}

} // namespace authoringui
