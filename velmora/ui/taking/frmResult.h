// frmResult, the result window of a run, and its drawn heading.
#pragma once

#include "results/resultsstore.h"
#include "taking/testr.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class ResultsStore;

// The drawn two-colour heading of the result window.
class HeadingBox : public QWidget
{
    Q_OBJECT
public:
    explicit HeadingBox(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The result of a run: name, test, counts, time, score, and the comment and
// face of the score band. Closing it stores the result.
class frmResult : public QDialog
{
    Q_OBJECT
public:
    frmResult(const ResultView &view, ResultsStore *store, QWidget *parent = nullptr);

    // The record exactly as this window shows it.
    ResultRecord record() const { return recordOf(m_view); }
    // The record of a result as the results stores take it.
    static ResultRecord recordOf(const ResultView &view);
    // True once the record has been handed to the store.
    bool stored() const { return m_stored; }

    // Closes the window and stores the record (also Esc).
    void cmdExit_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void showResult(const ResultView &view);
    void buildLayout();

    ResultView m_view;
    ResultsStore *m_store;
    bool m_stored = false;

    HeadingBox *piclabel;
    QLabel *tema;
    QLabel *Namer;
    QLabel *Kolvo;
    QLabel *Prav;
    QLabel *Time;
    QLabel *resultat;
    QLabel *Author;
    QPushButton *cmdExit;
    QLabel *imgmain;
    QLabel *comment;
    std::array<QLabel *, 8> iz{};
};
