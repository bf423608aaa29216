#include "frmtest.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "documents/textview.h"
#include "shell/settingsstore.h"
#include "taking/resultpictures.h"
#include "taking/runjournal.h"
#include "taking/steppedtimer.h"
#include "taking/testr.h"
#include "taking/tickclock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kAnswerWidth = 380;
constexpr int kVariantTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
// The elapsed time is not on screen: its timer may wake rarely and catch up.
constexpr int kElapsedWakeMs = 1000;

} // namespace

int VariantButton::textFlags() const
{
    return kVariantTextFlags |
           (textview::hasLongRun(text()) ? Qt::TextWrapAnywhere : Qt::TextWordWrap);
}

QRect VariantButton::textRect(const QRect &bounds) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = bounds;
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
}

int VariantButton::heightForWidth(int width) const
{
    const int oneLine = QRadioButton::sizeHint().height();
    const QRect area = textRect(QRect(0, 0, width, oneLine));
    const QRect needed = fontMetrics().boundingRect(
        QRect(0, 0, qMax(1, area.width()), QWIDGETSIZE_MAX), textFlags(), text());
    return qMax(oneLine, needed.height() + 4);
}

QSize VariantButton::sizeHint() const
{
    return {QRadioButton::sizeHint().width(), heightForWidth(width())};
}

QSize VariantButton::minimumSizeHint() const
{
    return {QRadioButton::minimumSizeHint().width(), heightForWidth(width())};
}

void VariantButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    // the circle by the style, the text wrapped by hand beside it
    option.text.clear();
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_RadioButton, option);

    int flags = textFlags();
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) {
        flags |= Qt::TextHideMnemonic;
    }
    const QRect area = textRect(rect());
    painter.drawItemText(area, flags, palette(), isEnabled(), label, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics().boundingRect(area, flags, label).adjusted(-2, -1, 2, 1) & rect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void VariantButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    QRadioButton::mouseDoubleClickEvent(event);
    setChecked(true);
    // the release that follows must not click a button of the next question
    setDown(false);
    Q_EMIT doubleClicked();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        Q_EMIT clicked();
        return;
    }
    // Enter and the rest go on to the window: Enter presses its default button
    event->ignore();
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // a keyboard user sees that Space here opens the page
    if (hasFocus()) {
        QStylePainter painter(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = contentsRect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

frmtest::frmtest(testr &run, const TestRunServices &services, TickClock *clock, QWidget *parent,
                 const RunJournalState *resume)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_run(run), m_services(services)
{
    setObjectName(QStringLiteral("frmtest"));

    buildControls();
    buildFooter();
    buildLayout();
    buildTimers(clock);
    startRun(resume);
    // centred on the screen, not over the window that opened it
    windowhelpers::CentreOnScreen(this, parentWidget());
}

// The picture, the question, the variants and Next.
void frmtest::buildControls()
{
    QPixmap banner(100, 250);
    {
        QPainter painter(&banner);
        resultpictures::DrawBanner(painter, banner.size());
    }
    m_picture = new QLabel(this);
    m_picture->setPixmap(banner);
    m_picture->setFixedSize(banner.size());
    m_picture->setAccessibleName(QStringLiteral("Тестирование"));

    question = new QTextEdit(this);
    question->setObjectName(QStringLiteral("question"));
    question->setReadOnly(true);
    question->setFrameShape(QFrame::NoFrame);
    question->setFont(windowhelpers::BoldItalic(9));
    question->setFixedSize(kAnswerWidth, 80);
    question->viewport()->setAutoFillBackground(false);
    question->setStyleSheet(QStringLiteral("QTextEdit { background: palette(window); }"));
    question->setAccessibleName(QStringLiteral("Вопрос"));
    question->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    met = new QLabel(QStringLiteral("Варианты ответа:"), this);
    met->setObjectName(QStringLiteral("met"));
    met->setFont(windowhelpers::BoldItalic(9));

    for (int k = 0; k < 4; ++k) {
        var[k] = new VariantButton(this);
        var[k]->setObjectName(QStringLiteral("var%1").arg(k + 1));
        var[k]->setFixedWidth(kAnswerWidth);
        connect(var[k], &VariantButton::doubleClicked, this, &frmtest::Next);
    }
    var[0]->setChecked(true);

    cmdNext = new QPushButton(QStringLiteral("Д&алее"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setDefault(true);
    cmdNext->setAutoDefault(true);
    connect(cmdNext, &QPushButton::clicked, this, &frmtest::Next);
}

// The countdown, the product link and the keyboard's order through the window.
void frmtest::buildFooter()
{
    m = new QLabel(QStringLiteral("Времени осталось: "), this);
    m->setObjectName(QStringLiteral("m"));
    m->setFont(windowhelpers::BoldItalic(9.75));
    // a fixed size: the text changes twenty times a second and must not make
    // the window lay itself out again each time
    m->setFixedSize(
        QFontMetrics(m->font()).horizontalAdvance(QStringLiteral("Осталось времени: 0000:00:00")) +
            4,
        m->sizeHint().height());
    QPalette black = m->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m->setPalette(black);

    Метка1 = new LinkLabel(QStringLiteral("Velmora"), this);
    Метка1->setObjectName(QStringLiteral("Метка1"));
    Метка1->setFont(windowhelpers::BoldItalic(9.75, true));
    Метка1->setCursor(Qt::PointingHandCursor);
    Метка1->setFocusPolicy(Qt::TabFocus);
    Метка1->setAccessibleName(QStringLiteral("Velmora"));
    Метка1->setAccessibleDescription(QStringLiteral("Страница программы в интернете"));
    connect(Метка1, &LinkLabel::clicked, this, [this] {
        if (m_services.openWebPage) {
            m_services.openWebPage();
        }
    });

    // the answers come first for the keyboard; the question text last, for reading it again
    setTabOrder(var[0], var[1]);
    setTabOrder(var[1], var[2]);
    setTabOrder(var[2], var[3]);
    setTabOrder(var[3], cmdNext);
    setTabOrder(cmdNext, Метка1);
    setTabOrder(Метка1, question);
    var[0]->setFocus();
}

void frmtest::buildLayout()
{
    auto *answers = new QVBoxLayout;
    answers->setContentsMargins(8, 6, 8, 4);
    answers->setSpacing(3);
    answers->addWidget(question);
    answers->addWidget(met);
    for (VariantButton *button : var) {
        answers->addWidget(button);
    }
    answers->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m);
    bottom->addStretch();
    bottom->addWidget(cmdNext);
    answers->addLayout(bottom);
    auto *link = new QHBoxLayout;
    link->addStretch();
    link->addWidget(Метка1);
    answers->addLayout(link);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_picture, 0, Qt::AlignTop);
    outer->addLayout(answers);
    // every question keeps the same window, whatever number of variants it shows
    setFixedSize(sizeHint().expandedTo(QSize(0, 250)));
}

void frmtest::buildTimers(TickClock *clock)
{
    timer = new SteppedTimer(clock, this);
    timer->setObjectName(QStringLiteral("timer"));
    timer->setStepMs(testclocks::kCountdownStepMs);
    connect(timer, &SteppedTimer::tick, this, &frmtest::timer_Timer);
    timer2 = new SteppedTimer(clock, this);
    timer2->setObjectName(QStringLiteral("timer2"));
    timer2->setMinimumWakeMs(kElapsedWakeMs);
    connect(timer2, &SteppedTimer::tick, this, &frmtest::timer2_Timer);
}

// Reads the first question (or the question a cut-off run stood at) and starts
// both clocks; a test that cannot begin leaves its reason in loadError().
void frmtest::startRun(const RunJournalState *resume)
{
    windowhelpers::WaitCursor busy;
    RunStep first;
    if (resume) {
        first = m_run.Resume(resume->answers, resume->order, QString());
    } else {
        const QString options = QStringLiteral("Options");
        m_run.shuffleQuestions = ReadSetting(options, QStringLiteral("ShuffleQuestions"),
                                             QStringLiteral("0")) == QStringLiteral("1");
        m_run.shuffleVariants = ReadSetting(options, QStringLiteral("ShuffleVariants"),
                                            QStringLiteral("0")) == QStringLiteral("1");
        m_run.random = m_services.random;
        first = m_run.Start();
    }
    if (first.kind != RunStep::Kind::Question) {
        m_loadError = first.message;
        m_over = true;
        return;
    }
    rr = first.rr;
    showView(first.view);
    const testclocks::Periods periods = testclocks::periodsFromEnvironment();
    timer->setInterval(periods.timer);
    timer2->setInterval(periods.timer2);
    timer2->setStepMs(periods.timer2);
    elapsed.reset(periods.timer2);
    if (resume) {
        // the time the question had left and the time used, as journalled
        const RunClocks &c = resume->clocks;
        countdown.limitMin = c.limitMin;
        countdown.minLeft = c.minLeft;
        countdown.secLeft = c.secLeft;
        countdown.tickLeft = c.tickLeft;
        elapsed.minUsed = c.minUsed;
        elapsed.secUsed = c.secUsed;
        elapsed.tickUsed = int16_t(qMin<int>(c.tickUsed, elapsed.ticksPerSecond - 1));
        elapsed.hl = testclocks::timeText(elapsed.minUsed, elapsed.secUsed, elapsed.tickUsed);
        hl = elapsed.hl;
        m->setText(countdown.updateText());
        // the selection stays from the last answer, as in a run never cut off
        if (!resume->answers.isEmpty()) {
            const int32_t shown = int32_t(resume->answers.size());
            for (int slot = 1; slot <= 4; ++slot) {
                if (m_run.order.fileVariant(shown, slot) == resume->answers.constLast().variant) {
                    var[slot - 1]->setChecked(true);
                }
            }
        }
    } else {
        countdown.limitMin = testclocks::limitFromSetting(
            ReadSetting(QStringLiteral("Options"), QStringLiteral("time"), QStringLiteral("2")));
        countdown.start();
        setWindowTitle(m_run.FirstCaption());
    }
    timer->start();
    timer2->start();
}

frmtest::~frmtest() = default;

void frmtest::showView(const QuestionView &view)
{
    // a text too long to read is cut short, and one long run of letters
    // wraps anywhere: either would otherwise hold up the window for minutes
    question->setWordWrapMode(textview::hasLongRun(view.question) ? QTextOption::WrapAnywhere
                                                                  : QTextOption::WordWrap);
    question->setPlainText(textview::bounded(view.question, textview::kShownQuestion));
    for (int k = 0; k < 4; ++k) {
        // the selection stays as it was, also on a button that is now hidden
        // a teacher's "&" is shown as written, not taken as an access letter
        var[k]->setText(textview::bounded(view.captions[k], textview::kShownVariant)
                            .replace(u'&', QStringLiteral("&&")));
        var[k]->setVisible(view.visible[k]);
    }
    setWindowTitle(view.caption);
    // long variant texts take more lines: the window grows to show them whole
    // (and keeps that height for the rest of the run, so it does not jump)
    if (QLayout *box = layout()) {
        box->invalidate();
        box->activate(); // drops the cached sizes of the nested layouts too
        int needed = box->hasHeightForWidth() ? box->totalHeightForWidth(width())
                                              : box->totalSizeHint().height();
        if (needed > height()) {
            // however long the texts, the Next button stays on the screen
            const QScreen *screen = this->screen();
            const QRect area = screen ? screen->availableGeometry() : QRect();
            if (area.isValid()) {
                needed = qMin(needed, area.height() - 40);
            }
            setFixedHeight(qMax(height(), needed));
            if (area.isValid() && frameGeometry().bottom() > area.bottom()) {
                move(x(), qMax(area.top(), area.bottom() - frameGeometry().height()));
            }
        }
    }
}

int frmtest::selectedVariant() const
{
    for (int k = 0; k < 4; ++k) {
        if (var[k]->isChecked()) {
            return k + 1;
        }
    }
    return 0;
}

void frmtest::Next()
{
    if (m_over) {
        return;
    }
    RunStep step;
    {
        windowhelpers::WaitCursor busy;
        step = m_run.Next(rr, selectedVariant());
        switch (step.kind) {
        case RunStep::Kind::Question:
            rr = step.rr;
            showView(step.view);
            countdown.start();
            timer->setInterval(1);
            if (m_journal) {
                busy.release();
                journalled(m_journal->recordAnswer(m_run.answers.constLast(), clocks()));
            }
            return;
        case RunStep::Kind::Finished:
            m_finished = true;
            stopClocks();
            if (m_journal) {
                busy.release();
                journalled(
                    m_journal->recordAnswer(m_run.answers.constLast(), clocks(), m_run.endCount()));
            }
            accept();
            return;
        case RunStep::Kind::CountBroken:
        case RunStep::Kind::Unreadable:
            break;
        }
    }
    // the message comes with the normal pointer
    abandon(step.message);
}

RunClocks frmtest::clocks() const
{
    return {countdown.limitMin, countdown.minLeft, countdown.secLeft, countdown.tickLeft,
            elapsed.minUsed,    elapsed.secUsed,   elapsed.tickUsed};
}

void frmtest::journalled(const QString &problem)
{
    // said once: the run goes on, only its safety net is gone
    if (problem.isEmpty() || m_journalWarned) {
        return;
    }
    m_journalWarned = true;
    Prompt::info(this, QStringLiteral("Не удаётся сохранять ход теста на диск: %1. Тест "
                                      "продолжается, но после сбоя компьютера продолжить его "
                                      "будет нельзя.")
                           .arg(problem));
}

void frmtest::abandon(const QString &message)
{
    stopClocks();
    Prompt::error(this, message);
    reject();
}

void frmtest::stopClocks()
{
    m_over = true;
    // the elapsed time is brought up to the moment the run ends (a time-out
    // handled late ended it at its tick, not at the late wake-up)
    timer2->catchUpTo(timer->tickTime());
    timer->stop();
    timer2->stop();
}

void frmtest::timer_Timer()
{
    if (!countdown.step()) {
        m->setText(countdown.updateText());
        return;
    }
    Next();
    if (!m_over) {
        m->setText(countdown.updateText());
    }
}

void frmtest::timer2_Timer()
{
    elapsed.step();
    hl = elapsed.hl;
    // the clocks of the journal, once a second of the run's time
    const int32_t second = int32_t(elapsed.minUsed) * 60 + elapsed.secUsed;
    if (m_journal && !m_over && second != m_journalledSecond) {
        m_journalledSecond = second;
        journalled(m_journal->recordClocks(clocks()));
    }
}

void frmtest::keyPressEvent(QKeyEvent *event)
{
    // no cancel button: Esc must not throw away a run
    if (windowhelpers::SwallowEscape(event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmtest::done(int result)
{
    if (!m_over) {
        stopClocks();
    }
    QDialog::done(result);
}
