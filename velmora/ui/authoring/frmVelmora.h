// frmVelmora, the question window of the new-test wizard.
#pragma once

#include "authoring/tess.h"
#include "authoringwidgets.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmVelmora;
}

// Second window of the new-test wizard: the questions one by one. Confirming
// the last one writes the test file; the window closes once it is written.
class frmVelmora : public QDialog
{
    Q_OBJECT

public:
    explicit frmVelmora(tess::Wizard &wizard, QWidget *parent = nullptr);
    ~frmVelmora() override;

    // Number of the question being entered.
    int32_t k() const { return m_wizard.k(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdNext_Click();

    std::unique_ptr<Ui::frmVelmora> ui;
    authoringui::QuestionBoxes m_boxes;
    tess::Wizard &m_wizard;
};
