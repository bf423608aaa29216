// frmSeach, the search window for a catalogue test.
#pragma once

#include "taking/testrunservices.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class frmSeach;
}
class QListWidget;

// The search window: finds a catalogue test by title and optional topic,
// selects it in the main window's list and offers a link that starts it.
class frmSeach : public QDialog
{
    Q_OBJECT
public:
    // What the search works on in the main window.
    struct Host
    {
        QListWidget *spis = nullptr;        // the test list, read and selected
        QString *b1 = nullptr;              // receives the path of the test to start
        std::function<void()> showTestInfo; // run after each selection, as a click on spis does
        TestRunServices services;           // handed to the sign-in window
    };

    explicit frmSeach(Host host, QWidget *parent = nullptr);
    ~frmSeach() override;

    // The title the link starts: txtTitle as it stood after the last successful search.
    QString titleToStart() const { return m_titleToStart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void searchClick();
    void linkClick();
    void setLinkHover(bool hover);

    std::unique_ptr<Ui::frmSeach> ui;
    Host m_host;
    QString m_titleToStart;
};
