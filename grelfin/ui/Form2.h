// Form2, the help window.
#pragma once

#include "help3.h"

#include <QWidget>
#include <memory>

namespace Ui {
class Form2;
}
class QPushButton;

// The help window: shows topic 0 of "Plotvik.hlp" page by page. It is created
// hidden, stays on top while shown, and its close box only hides it.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    explicit Form2(QWidget *parent = nullptr);
    ~Form2() override;

    // The help command: reload topic 0 from startFolder, start at page 0 and
    // show the window on top, not modal. Returns "" on success; on failure
    // returns a Russian message and leaves the window as it was.
    [[nodiscard]] QString ShowHelp(const QString &startFolder);

    help3 &help() { return m_help; }
    const help3 &help() const { return m_help; }

    void SpeedButton1Click(); // back
    void SpeedButton2Click(); // forward

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Up and Down turn the pages, whichever control of the window has the focus.
    bool FormKeyDown(int key);
    // Repaints and tells assistive tools the text of the new page.
    void pageChanged();

    std::unique_ptr<Ui::Form2> ui;
    help3 m_help;
    bool m_placed = false;
};
