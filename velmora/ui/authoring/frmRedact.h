// frmRedact, the question window of the test editor.
#pragma once

#include "authoring/redact.h"
#include "authoringwidgets.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmRedact;
}

// Question window of the test editor: walks the questions 1 to the new count,
// each shown from the file as it is on disk. Confirming the last one rewrites
// the file; the window closes once it is written.
class frmRedact : public QDialog
{
    Q_OBJECT

public:
    explicit frmRedact(redact::Editor &editor, QWidget *parent = nullptr);
    ~frmRedact() override;

    // Number of the question shown.
    int32_t shetchik() const { return m_shetchik; }

    // What the teacher is told about question n's stored correct variant;
    // empty when it names one of the four.
    static QString correctNote(int32_t n, const redact::ShownQuestion &shown);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowQuestion(int32_t n);
    void TellNoCorrect();
    void cmdNext_Click();

    std::unique_ptr<Ui::frmRedact> ui;
    authoringui::QuestionBoxes m_boxes;
    redact::Editor &m_editor;
    int32_t m_shetchik = 1;
    QString m_notePending; // about the stored correct variant, told once the window is up
};
