// frmtest, the test window of a run, and its variant buttons.
#pragma once

#include "taking/testclocks.h"
#include "taking/testrunservices.h"

#include <QDialog>
#include <QLabel>
#include <QRadioButton>

#include <array>
#include <cstdint>

class QPushButton;
class QTextEdit;
class RunJournal;
class SteppedTimer;
class TickClock;
class testr;
struct QuestionView;
struct RunClocks;
struct RunJournalState;

// An option button that reports a double-click (its first click has already
// selected it) and wraps a long variant text onto further lines instead of
// cutting it off.
class VariantButton : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void doubleClicked();

protected:
    // the whole row answers, not only the circle and the text
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int textFlags() const;
    QRect textRect(const QRect &bounds) const;
};

// A label that acts as a link: mouse click, or Space when focused. Enter is
// left to the window, whose default button it presses.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The test window: one question at a time with up to four variants, a
// countdown per question and the elapsed time of the whole run.
class frmtest : public QDialog
{
    Q_OBJECT
public:
    // Loads question 1 of the run's test and starts the clocks; with resume,
    // the question and the clocks of a cut-off run instead. clock nullptr
    // takes TickClock::current().
    frmtest(testr &run, const TestRunServices &services, TickClock *clock = nullptr,
            QWidget *parent = nullptr, const RunJournalState *resume = nullptr);
    ~frmtest() override;

    int32_t rr = 1; // the question on screen
    QString hl;     // elapsed time, kept after the window closes
    Countdown countdown;
    ElapsedClock elapsed;

    // Not empty when the test could not be loaded (the window then must not be shown).
    QString loadError() const { return m_loadError; }
    // True once the last question has been answered.
    bool finished() const { return m_finished; }

    // Answers the question on screen with the current selection and goes on.
    void Next();

    // The journal that keeps each answer and the clocks from now on; nullptr keeps none.
    void setJournal(RunJournal *journal) { m_journal = journal; }
    RunClocks clocks() const;

    SteppedTimer *timer;
    SteppedTimer *timer2;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void buildControls();
    void buildFooter();
    void buildLayout();
    void buildTimers(TickClock *clock);
    void startRun(const RunJournalState *resume);
    void timer_Timer();
    void timer2_Timer();
    void showView(const QuestionView &view);
    int selectedVariant() const;
    void stopClocks();
    void abandon(const QString &message);
    void journalled(const QString &problem);

    testr &m_run;
    TestRunServices m_services;
    QString m_loadError;
    bool m_finished = false;
    bool m_over = false;
    RunJournal *m_journal = nullptr;
    bool m_journalWarned = false;
    int32_t m_journalledSecond = -1;

    QLabel *m_picture;
    QTextEdit *question;
    QLabel *met;
    std::array<VariantButton *, 4> var{};
    QPushButton *cmdNext;
    QLabel *m;
    LinkLabel *Метка1;
};
