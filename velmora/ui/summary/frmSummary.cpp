/*
 * Shows stored test results in a filtered table with statistics, a chart and an analysis of one
 * test's questions, and exports, prints or saves them as PDF. load reads the records into m_model;
 * m_filter sits on top of it, and applyFilter recomputes the figures from the rows it lets
 * through. The answers for the analysis are read only when its page is in view. Reads run on a
 * worker thread through readOffThread, while exports and reports run in the window's thread and
 * report to Progress; both can be cancelled. Exports and reports take the filtered rows too.
 */
#include "frmSummary.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "shell/settingsstore.h"
#include "summary/bandchart.h"
#include "summary/csvexport.h"
#include "summary/resultsource.h"
#include "summary/xlsxexport.h"
#include "system/workerthread.h"
#include "taking/grading.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <QSet>

#include <atomic>
#include <functional>

namespace {

// The name a test finds the control by.
QWidget *named(QWidget *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// A label that is its buddy's name for a screen reader too.
QLabel *labelFor(QWidget *parent, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    buddy->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
    return l;
}

const QString kAll = QStringLiteral("(все)");

frmSummary::ProgressWatch &progressWatch()
{
    static frmSummary::ProgressWatch watch;
    return watch;
}

// A cancellable progress dialog for long work; it shows itself only when the
// work lasts.
class Progress
{
public:
    Progress(QWidget *parent, const QString &label, int total)
        : m_dialog(label, QStringLiteral("Отмена"), 0, total, parent)
    {
        m_dialog.setObjectName(QStringLiteral("progress"));
        m_dialog.setWindowTitle(QStringLiteral("Сводная таблица результатов"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setValue(0);
    }
    // Answers false once the user has cancelled, and the callers pass that on to stop the work.
    // The maximum is corrected first because the caller's first guess may differ from the real
    // total. In a window-modal dialog setValue also processes events, which lets the cancel button
    // react although the work holds this thread.
    bool step(qsizetype done, qsizetype total)
    {
        if (m_dialog.maximum() != int(total)) {
            m_dialog.setMaximum(int(total));
        }
        m_dialog.setValue(int(done));
        if (progressWatch()) {
            progressWatch()(&m_dialog);
        }
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

// Runs a read of the source on a thread of its own, so that the window keeps
// painting and answering while a server is slow or gone; after a moment a
// dialog offers "Отмена", which cuts the read. "" or the read's message.
QString readOffThread(QWidget *parent, ResultsSource &source, const QString &label,
                      const std::function<QString()> &read)
{
    const windowhelpers::WaitCursor wait(parent); // the dialog keeps the arrow
    std::atomic<bool> cancel{false};
    // The source now holds the address of a local variable, so the pointer must be taken back
    // before this function returns.
    source.setCancel(&cancel);
    QString answer;
    QEventLoop loop;
    QProgressDialog dialog(label, QStringLiteral("Отмена"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("reading"));
    dialog.setWindowTitle(QStringLiteral("Сводная таблица результатов"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    dialog.setValue(0); // starts the wait before it shows itself
    // Cancelling only raises the flag. The loop keeps running until the read itself returns,
    // because the worker still writes to answer and to the caller's data.
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] { cancel = true; });
    // The worker refers to answer and loop, so both are declared before it. The quit is queued to
    // the loop's thread: if the read ends before exec() starts, the event waits in the queue and
    // still ends the loop.
    WorkerThread worker([&] {
        answer = read();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // After the join the worker no longer writes, so answer and whatever read filled may be used
    // from this thread.
    worker.join();
    source.setCancel(nullptr);
    // The condition takes in both tests before the question mark. A cancel wins even over a read
    // that finished in the meantime, so the caller may get this message together with filled data.
    return cancel || dialog.wasCanceled() ? QStringLiteral("Чтение записей отменено.") : answer;
}

frmSummary::PrinterRun &printerRun()
{
    static frmSummary::PrinterRun run;
    return run;
}

void systemPrinterRun(QWidget *parent, const std::function<bool(QPagedPaintDevice *)> &render)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Сводная таблица результатов"));
    // The page is set up before the dialog opens, so the dialog starts from the report's layout
    // and the user's changes come after it.
    summaryreport::SetUpPage(&printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать сводной таблицы"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // render answers false for a failure and for a cancel; in both cases the job is aborted
    // instead of being finished as a partial report.
    if (!render(&printer)) {
        printer.abort();
    }
}

QString percent(double share)
{
    // share is a fraction: 0.756 becomes "76%".
    return QString::number(share * 100, 'f', 0) + u'%';
}

QString decimal(double value)
{
    // QString::number writes a point whatever the locale, so replacing it is the whole conversion:
    // 0.25 becomes "0,25".
    return QString::number(value, 'f', 2).replace(u'.', u',');
}

} // namespace

// ----------------------------------------------------------------- chart

BandChartView::BandChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chart"));
    setAccessibleName(QStringLiteral("Диаграмма: число работ по группам баллов"));
    setMinimumSize(260, 160);
    setAttribute(Qt::WA_Hover);
}

void BandChartView::setCounts(const std::array<int, 8> &counts)
{
    m_counts = counts;
    QStringList parts;
    // Band b is stored at index b - 1. The description repeats the counts as text because the
    // chart is only painted, which a screen reader cannot read.
    for (int band = 1; band <= 8; ++band) {
        parts << QStringLiteral("%1: %2")
                     .arg(resultsummary::BandLabel(band))
                     .arg(counts[size_t(band - 1)]);
    }
    setAccessibleDescription(parts.join(QStringLiteral("; ")));
    update();
}

QString BandChartView::toolTipFor(int band) const
{
    // Guards the array index below. A pointer outside the bands ends up here, and event() takes
    // the empty text as a sign to hide the tip.
    if (band < 1 || band > 8) {
        return QString();
    }
    return QStringLiteral("%1\nБаллы %2, работ: %3")
        .arg(grading::Comment(band), resultsummary::BandLabel(band))
        .arg(m_counts[size_t(band - 1)]);
}

// Painting and the tooltip's hit test share this rectangle; if they used different ones, the tip
// would name another band than the one under the pointer.
QRectF BandChartView::chartArea() const
{
    return QRectF(rect()).adjusted(6, 4, -6, -4);
}

QSize BandChartView::sizeHint() const
{
    return {300, 240};
}

void BandChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    bandchart::Draw(painter, chartArea(), m_counts);
}

bool BandChartView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipFor(bandchart::BandAt(chartArea(), help->pos()));
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- window

void frmSummary::setProgressWatch(const ProgressWatch &watch)
{
    progressWatch() = watch;
}

// The runner is one for the whole program, not one per window. While it is set, printReport calls
// it in place of the printer check and the print dialog.
void frmSummary::setPrinterRun(const PrinterRun &run)
{
    printerRun() = run;
}

frmSummary::frmSummary(ResultsSource &source, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_source(source)
{
    setObjectName(QStringLiteral("frmSummary"));
    windowhelpers::NameComboBoxes();
    setWindowTitle(QStringLiteral("Сводная таблица результатов"));
    // The filter gets its source before the pages are built, since buildResultsPage puts it into
    // the table.
    m_filter.setSourceModel(&m_model);

    auto *layout = new QVBoxLayout(this);
    // The order of these steps matters: buildButtons also sets up cmdToday and cmdReset, which
    // buildFilters creates, and connectControls needs the controls of every build method.
    layout->addLayout(buildFilters());
    lblCount = new QLabel(this);
    named(lblCount, QStringLiteral("lblCount"));
    layout->addWidget(lblCount);
    tabs = new QTabWidget(this);
    named(tabs, QStringLiteral("tabs"));
    tabs->addTab(buildResultsPage(), QStringLiteral("&Результаты"));
    tabs->addTab(buildItemsPage(), QStringLiteral("&Вопросы"));
    layout->addWidget(tabs, 1);
    layout->addLayout(buildButtons());
    connectControls();

    // Reads the source inside the constructor, which therefore returns only after the read has
    // ended or been cancelled.
    load();

    resize(1100, 680);
    if (const QScreen *screen = parent ? parent->screen() : this->screen()) {
        const QRect area = screen->availableGeometry();
        // Leaves a margin around the window: on an available area of 1024 by 728 the size 1100 by
        // 680 is cut to 984 by 668.
        resize(size().boundedTo(area.size() - QSize(40, 60)));
        move(area.center() - rect().center());
    }
}

// Test, topic, part of a name and the days stored.
QGridLayout *frmSummary::buildFilters()
{
    cbTest = new QComboBox(this);
    named(cbTest, QStringLiteral("cbTest"));
    cbTopic = new QComboBox(this);
    named(cbTopic, QStringLiteral("cbTopic"));
    for (QComboBox *cb : {cbTest, cbTopic}) {
        // Sized by a number of characters and not by the longest entry, so a long test title does
        // not widen the window.
        cb->setMinimumContentsLength(18);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    txtName = new QLineEdit(this);
    named(txtName, QStringLiteral("txtName"));
    txtName->setClearButtonEnabled(true);
    chkFrom = new QCheckBox(QStringLiteral("&с"), this);
    named(chkFrom, QStringLiteral("chkFrom"));
    chkTo = new QCheckBox(QStringLiteral("п&о"), this);
    named(chkTo, QStringLiteral("chkTo"));
    dateFrom = new QDateEdit(QDate::currentDate(), this);
    named(dateFrom, QStringLiteral("dateFrom"));
    dateTo = new QDateEdit(QDate::currentDate(), this);
    named(dateTo, QStringLiteral("dateTo"));
    for (QDateEdit *d : {dateFrom, dateTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Enabled by its check box, see connectControls. Until then currentFilter does not read
        // the date.
        d->setEnabled(false);
    }
    // the boxes' own captions "с" and "по" say nothing when read alone
    chkFrom->setAccessibleName(QStringLiteral("Только сохранённые начиная с даты"));
    chkTo->setAccessibleName(QStringLiteral("Только сохранённые не позже даты"));
    dateFrom->setAccessibleName(QStringLiteral("Сохранено с"));
    dateTo->setAccessibleName(QStringLiteral("Сохранено по"));
    cmdToday = new QPushButton(QStringLiteral("Се&годня"), this);
    named(cmdToday, QStringLiteral("cmdToday"));
    cmdReset = new QPushButton(QStringLiteral("&Сбросить"), this);
    named(cmdReset, QStringLiteral("cmdReset"));

    auto *filters = new QGridLayout;
    filters->addWidget(labelFor(this, QStringLiteral("&Тест:"), cbTest), 0, 0);
    filters->addWidget(cbTest, 0, 1);
    filters->addWidget(labelFor(this, QStringLiteral("Т&ема:"), cbTopic), 0, 2);
    filters->addWidget(cbTopic, 0, 3);
    filters->addWidget(labelFor(this, QStringLiteral("&Имя содержит:"), txtName), 1, 0);
    filters->addWidget(txtName, 1, 1);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Сохранено:"), this));
    dates->addWidget(chkFrom);
    dates->addWidget(dateFrom);
    dates->addWidget(chkTo);
    dates->addWidget(dateTo);
    dates->addWidget(cmdToday);
    dates->addStretch();
    dates->addWidget(cmdReset);
    filters->addLayout(dates, 1, 2, 1, 2);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    return filters;
}

// The table of records beside the statistics and the chart.
QWidget *frmSummary::buildResultsPage()
{
    tblResults = new QTableView(this);
    named(tblResults, QStringLiteral("tblResults"));
    tblResults->setAccessibleName(QStringLiteral("Таблица результатов"));
    tblResults->setModel(&m_filter);
    tblResults->setSortingEnabled(true);
    // Section -1 stands for no sorting column, so the rows keep the model's order until a heading
    // is clicked. It comes after setSortingEnabled, which sorts at once by the header's current
    // section.
    tblResults->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    tblResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblResults->setWordWrap(false);
    tblResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblResults->verticalHeader()->setDefaultSectionSize(tblResults->fontMetrics().height() + 6);
    tblResults->horizontalHeader()->setStretchLastSection(true);
    // One width per model column, in the model's order. The loop below runs to ColumnCount, so a
    // new column needs an entry here as well.
    const int widths[] = {180, 140, 130, 70, 70, 60, 180, 60, 110};
    // wide enough for the data, and never narrower than the column's title
    for (int c = 0; c < SummaryTableModel::ColumnCount; ++c) {
        m_preferredWidths[size_t(c)] =
            qMax(widths[c], tblResults->horizontalHeader()->sectionSizeHint(c));
    }
    // a whole date and time, in the table's own font
    int &stored = m_preferredWidths[size_t(SummaryTableModel::Stored)];
    stored =
        qMax(stored,
             tblResults->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + 12);
    fitColumns();
    // The viewport is watched and not the table, because its width also changes when the vertical
    // scroll bar comes or goes.
    tblResults->viewport()->installEventFilter(this);
    // the last column stretches by itself with the table
    connect(tblResults->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c) {
        // fitColumns raises m_fitting around its own changes, so they do not count as the user's.
        // Once m_sizedByHand is set, fitColumns returns at once and leaves the widths as they are.
        if (!m_fitting && c != SummaryTableModel::ColumnCount - 1) {
            m_sizedByHand = true;
        }
    });

    lblStats = new QLabel(this);
    named(lblStats, QStringLiteral("lblStats"));
    lblStats->setTextFormat(Qt::PlainText);
    chart = new BandChartView(this);
    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(lblStats);
    sideLayout->addWidget(chart, 1);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tblResults);
    split->addWidget(side);
    // Extra width goes to the table alone when the window grows; the side panel keeps its own.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // the table takes what the statistics and the chart leave
    split->setSizes({840, 260});
    return split;
}

// The item analysis of one test.
QWidget *frmSummary::buildItemsPage()
{
    auto *itemsPage = new QWidget(this);
    cbItemTest = new QComboBox(itemsPage);
    named(cbItemTest, QStringLiteral("cbItemTest"));
    cbItemTest->setMinimumContentsLength(24);
    lblItems = new QLabel(itemsPage);
    named(lblItems, QStringLiteral("lblItems"));
    lblItems->setWordWrap(true);
    // A QLabel left to itself guesses whether a text is rich text. The messages of the source land
    // in this label, and they are to appear character for character.
    lblItems->setTextFormat(Qt::PlainText);
    tblItems = new QTableWidget(itemsPage);
    named(tblItems, QStringLiteral("tblItems"));
    tblItems->setAccessibleName(QStringLiteral("Анализ вопросов"));
    tblItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblItems->setColumnCount(10);
    // fillItemRows addresses these columns by plain numbers: 0 to 3 as listed, 4 to 7 for the
    // variants, 8 and 9 for the last two. Moving a column means changing both places.
    tblItems->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Вопрос"),
                                         QStringLiteral("Ответили"), QStringLiteral("Верно"),
                                         QStringLiteral("Вариант 1"), QStringLiteral("Вариант 2"),
                                         QStringLiteral("Вариант 3"), QStringLiteral("Вариант 4"),
                                         QStringLiteral("Индекс"), QStringLiteral("Внимание")});
    tblItems->verticalHeader()->hide();
    tblItems->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *itemsLayout = new QVBoxLayout(itemsPage);
    auto *itemsTop = new QHBoxLayout;
    itemsTop->addWidget(labelFor(this, QStringLiteral("Тест для &анализа:"), cbItemTest));
    itemsTop->addWidget(cbItemTest, 1);
    itemsLayout->addLayout(itemsTop);
    itemsLayout->addWidget(lblItems);
    itemsLayout->addWidget(tblItems, 1);
    return itemsPage;
}

QHBoxLayout *frmSummary::buildButtons()
{
    cmdExport = new QPushButton(QStringLiteral("&Экспорт в таблицу…"), this);
    named(cmdExport, QStringLiteral("cmdExport"));
    cmdPrint = new QPushButton(QStringLiteral("&Печать…"), this);
    named(cmdPrint, QStringLiteral("cmdPrint"));
    cmdPdf = new QPushButton(QStringLiteral("Отчёт в P&DF…"), this);
    named(cmdPdf, QStringLiteral("cmdPdf"));
    cmdClose = new QPushButton(QStringLiteral("&Закрыть"), this);
    named(cmdClose, QStringLiteral("cmdClose"));
    // Push buttons in a QDialog are auto-default, so Enter in the name box would press one of
    // them, for example the export.
    cmdClose->setAutoDefault(false);
    for (QPushButton *b : {cmdToday, cmdReset, cmdExport, cmdPrint, cmdPdf}) {
        b->setAutoDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdPdf);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    return buttons;
}

void frmSummary::connectControls()
{
    connect(cbTest, &QComboBox::currentIndexChanged, this, &frmSummary::applyFilter);
    connect(cbTopic, &QComboBox::currentIndexChanged, this, &frmSummary::applyFilter);
    connect(txtName, &QLineEdit::textChanged, this, &frmSummary::applyFilter);
    for (auto [check, date] : {std::pair{chkFrom, dateFrom}, std::pair{chkTo, dateTo}}) {
        connect(check, &QCheckBox::toggled, date, &QWidget::setEnabled);
        connect(check, &QCheckBox::toggled, this, &frmSummary::applyFilter);
        connect(date, &QDateEdit::dateChanged, this, &frmSummary::applyFilter);
    }
    connect(cmdToday, &QPushButton::clicked, this, [this] {
        // Blocked so that the changes below lead to one applyFilter instead of one for each. The
        // blocked toggled signals would also have enabled the date boxes, so that is done by hand.
        const QSignalBlocker a(dateFrom), b(dateTo), c(chkFrom), d(chkTo);
        dateFrom->setDate(QDate::currentDate());
        dateTo->setDate(QDate::currentDate());
        chkFrom->setChecked(true);
        chkTo->setChecked(true);
        dateFrom->setEnabled(true);
        dateTo->setEnabled(true);
        applyFilter();
    });
    connect(cmdReset, &QPushButton::clicked, this, [this] {
        // The dates are not reset, only their boxes unticked, so they need no blocker. As for
        // cmdToday, the enabled state is set by hand because toggled is blocked.
        const QSignalBlocker a(cbTest), b(cbTopic), c(txtName), d(chkFrom), e(chkTo);
        cbTest->setCurrentIndex(0);
        cbTopic->setCurrentIndex(0);
        txtName->clear();
        chkFrom->setChecked(false);
        chkTo->setChecked(false);
        dateFrom->setEnabled(false);
        dateTo->setEnabled(false);
        applyFilter();
    });
    connect(cbItemTest, &QComboBox::currentIndexChanged, this, &frmSummary::showItems);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 1 is the analysis, from the order of the addTab calls. Opening it reads the answers
        // anew, since they may have to come from a slow source.
        if (page == 1) {
            showItems();
        }
    });
    connect(cmdExport, &QPushButton::clicked, this, &frmSummary::exportTable);
    connect(cmdPrint, &QPushButton::clicked, this, &frmSummary::printReport);
    connect(cmdPdf, &QPushButton::clicked, this, &frmSummary::savePdf);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSummary::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at the first show only. The flag is set even when nothing has to grow, so a later show
    // does not undo a size the user has chosen.
    if (m_widened) {
        return;
    }
    m_widened = true;
    // wider when the titles of the columns would not fit side by side, as
    // far as the screen allows
    layout()->activate();
    const QTableView *t = tblResults;
    // What the table needs besides its columns: the row header, the frame on both sides, and the
    // vertical scroll bar, counted whether or not it is showing.
    int least = t->verticalHeader()->sizeHint().width() + 2 * t->frameWidth() +
                t->verticalScrollBar()->sizeHint().width();
    // the numbers at their width, the texts at their titles', as fitColumns gives way
    using Model = SummaryTableModel;
    for (int c = 0; c < Model::ColumnCount; ++c) {
        if (t->isColumnHidden(c)) {
            continue;
        }
        const bool text =
            c == Model::Name || c == Model::Title || c == Model::Topic || c == Model::Result;
        least += text ? t->horizontalHeader()->sectionSizeHint(c) : m_preferredWidths[size_t(c)];
    }
    // The layout was activated above, so the table's width here is the one it really gets and not
    // a default from before the first layout.
    const int missing = least - t->width();
    const QScreen *screen = this->screen();
    if (missing <= 0 || !screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // With least 1000, a table of 900 and a window of 1100, 100 are missing and the window grows
    // to 1200; on an area 1220 wide it stops at 1180. The splitter gives the gain to the table.
    const int width = std::min(this->width() + missing, area.width() - 40);
    if (width > this->width()) {
        resize(width, height());
        move(area.center() - rect().center());
    }
}

bool frmSummary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tblResults->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QDialog::eventFilter(watched, event);
}

void frmSummary::fitColumns()
{
    if (m_sizedByHand) {
        return;
    }
    using Model = SummaryTableModel;
    const int texts[] = {Model::Name, Model::Title, Model::Topic, Model::Result};
    // Each call starts again from the preferred widths, so columns that were squeezed widen when
    // the table grows.
    std::array<int, Model::ColumnCount> widths = m_preferredWidths;
    int total = 0;
    int textTotal = 0;
    for (int c = 0; c < Model::ColumnCount; ++c) {
        total += tblResults->isColumnHidden(c) ? 0 : widths[size_t(c)];
    }
    for (const int c : texts) {
        textTotal += widths[size_t(c)];
    }
    const int available = tblResults->viewport()->width();
    if (total > available && textTotal > 0) {
        // the texts share what the numbers leave, in proportion, each at
        // least its title; one held at its title leaves the rest to the others
        int room = available - (total - textTotal);
        std::array<bool, Model::ColumnCount> held{};
        // Example: the texts prefer 200, 100, 100 and 100, their titles need 40, 40, 40 and 70,
        // and room is 250. The first pass gives 100, 50, 50 and 50; the last is below its title,
        // so it is held at 70 and room drops to 180. The second pass shares that among the other
        // three as 90, 45 and 45. A repeat needs a newly held column, so with four texts there are
        // at most five passes.
        for (bool again = true; again;) {
            again = false;
            int share = 0;
            for (const int c : texts) {
                share += held[size_t(c)] ? 0 : m_preferredWidths[size_t(c)];
            }
            for (const int c : texts) {
                // With every text held, share is 0; skipping here keeps the division below from
                // being reached.
                if (held[size_t(c)] || share <= 0) {
                    continue;
                }
                const int least = tblResults->horizontalHeader()->sectionSizeHint(c);
                // When the numbers alone fill the table, room is zero or negative. The width then
                // comes out as 0, the column is held at its title, and the table scrolls sideways.
                widths[size_t(c)] = m_preferredWidths[size_t(c)] * std::max(room, 0) / share;
                if (widths[size_t(c)] < least) {
                    widths[size_t(c)] = least;
                    held[size_t(c)] = true;
                    room -= least;
                    again = true;
                }
            }
        }
    }
    m_fitting = true;
    for (int c = 0; c < Model::ColumnCount; ++c) {
        tblResults->setColumnWidth(c, widths[size_t(c)]);
    }
    m_fitting = false;
}

void frmSummary::load()
{
    QList<SummaryRecord> records;
    // records is filled on the worker thread and used here after the join. An error is kept in
    // m_loadError and does not stop the load: the window opens with whatever was read.
    m_loadError = readOffThread(this, m_source, QStringLiteral("Чтение записей…"),
                                [&] { return m_source.readRecords(&records); });
    m_model.setRecords(std::move(records));
    // Must come before applyFilter, which reads the chosen test and topic from these boxes through
    // currentFilter.
    fillChoices();
    // a store that keeps no time cannot be filtered by date
    bool timed = false;
    for (const SummaryRecord &r : m_model.records()) {
        if (r.stored.isValid()) {
            timed = true;
            break;
        }
    }
    // Hidden when there are records and none of them has a valid time. One dated record is enough
    // to keep the column, and so is an empty store.
    tblResults->setColumnHidden(SummaryTableModel::Stored, !timed && m_model.rowCount() > 0);
    fitColumns();
    applyFilter();
}

void frmSummary::fillChoices()
{
    QSet<QString> titleSet, topicSet;
    for (const SummaryRecord &r : m_model.records()) {
        titleSet.insert(r.fields.testTitle);
        topicSet.insert(r.fields.testTopic);
    }
    QStringList titles(titleSet.begin(), titleSet.end()), topics(topicSet.begin(), topicSet.end());
    titles.sort();
    topics.sort();
    // Without the blockers clear() and addItem() would emit currentIndexChanged and run
    // applyFilter on half-filled boxes. The first entry added to an empty box becomes current, so
    // both end up on kAll.
    const QSignalBlocker a(cbTest), b(cbTopic);
    cbTest->clear();
    cbTopic->clear();
    cbTest->addItem(kAll, QString());
    cbTopic->addItem(kAll, QString());
    for (const QString &t : titles) {
        // The caption is made readable, while the data keeps the title exactly as stored.
        // Filtering, reading answers and looking up the test file go by the data, so the caption
        // must not be used in its place.
        cbTest->addItem(resultsummary::Readable(t), t);
    }
    for (const QString &t : topics) {
        cbTopic->addItem(resultsummary::Readable(t), t);
    }
}

resultsummary::Filter frmSummary::currentFilter() const
{
    resultsummary::Filter f;
    f.title = cbTest->currentData().toString();
    f.topic = cbTopic->currentData().toString();
    f.name = txtName->text().trimmed();
    // An unticked box leaves this end of the range as Filter creates it, whatever date the
    // disabled control still holds.
    if (chkFrom->isChecked()) {
        f.from = dateFrom->date();
    }
    if (chkTo->isChecked()) {
        f.to = dateTo->date();
    }
    return f;
}

void frmSummary::applyFilter()
{
    m_filter.setFilter(currentFilter());
    // These are row numbers of m_model, not positions in the sorted table, so they fit
    // m_model.stats and m_model.record directly.
    const QList<int> shown = m_filter.shownRows();
    m_stats = m_model.stats(shown);
    lblCount->setText(
        QStringLiteral("Показано записей: %1 из %2").arg(m_stats.count).arg(m_model.rowCount()));
    lblStats->setText(summaryreport::StatsLines(m_stats).join(u'\n'));
    chart->setCounts(m_stats.bands);

    // The tests offered for analysis depend on the shown records. They are only marked as out of
    // date here, and rebuilt at once if the page is open; otherwise typing a name would read
    // answers nobody is looking at.
    m_itemChoicesStale = true;
    if (tabs->currentIndex() == 1) {
        showItems();
    }
}

void frmSummary::fillItemChoices()
{
    // the tests among the shown records
    QSet<QString> distinct;
    for (int row : m_filter.shownRows()) {
        distinct.insert(m_model.record(row).fields.testTitle);
    }
    QStringList titles(distinct.begin(), distinct.end());
    titles.sort();
    // Taken before clear() below wipes the box. A test picked in the main filter wins; with none
    // picked, the earlier choice for the analysis is kept.
    const QString chosen = currentFilter().title.isEmpty() ? cbItemTest->currentData().toString()
                                                           : currentFilter().title;
    // showItems calls this method and is itself connected to the box, so an unblocked change would
    // enter it again while the list is half built.
    const QSignalBlocker block(cbItemTest);
    cbItemTest->clear();
    for (const QString &t : titles) {
        cbItemTest->addItem(resultsummary::Readable(t), t);
    }
    const int at = cbItemTest->findData(chosen);
    // A choice no longer among the shown records falls back to the first test. With no tests the
    // index is -1, which showItems answers with a message.
    cbItemTest->setCurrentIndex(at >= 0 ? at : (cbItemTest->count() > 0 ? 0 : -1));
    m_itemChoicesStale = false;
}

void frmSummary::showItems()
{
    if (m_itemChoicesStale) {
        fillItemChoices();
    }
    // The old figures go first, so the early returns below cannot leave another test's rows under
    // a new message.
    tblItems->setRowCount(0);
    m_items.clear();
    if (cbItemTest->currentIndex() < 0) {
        lblItems->setText(QStringLiteral("Нет записей для анализа."));
        return;
    }
    const QString title = cbItemTest->currentData().toString();
    QHash<QString, AnswerMarks> answers;
    QString error;
    // Asks for the answers by title alone; the date, name and topic filters come in below, where
    // only shown records are matched with them.
    error = readOffThread(this, m_source, QStringLiteral("Чтение ответов…"),
                          [&] { return m_source.readAnswers(title, &answers); });
    if (!error.isEmpty()) {
        lblItems->setText(error);
        return;
    }
    QList<AnswerMarks> runs;
    int without = 0, shown = 0;
    for (const SummaryRecord *r : m_filter.shown()) {
        if (r->fields.testTitle != title) {
            continue;
        }
        ++shown;
        // Records and answers meet by key. A missing entry and an empty one count alike as a run
        // without answers, so runs and without add up to shown: 12 records with 3 lacking answers
        // give "9 из 12".
        const auto it = answers.constFind(r->key);
        if (it == answers.cend() || it->isEmpty()) {
            ++without;
        } else {
            runs.append(*it);
        }
    }
    m_items = itemanalysis::Analyse(runs);

    // the texts from the test file, when the catalogue still lists it
    QList<int32_t> numbers;
    // Collects the numbers of the analysed questions, so that texts are requested for these and no
    // others.
    for (const itemanalysis::Item &item : m_items) {
        numbers.append(item.question);
    }
    const QHash<int32_t, itemanalysis::QuestionText> texts =
        itemanalysis::ReadTexts(ReadSetting(QStringLiteral("Tests"), title, QString()), numbers);

    QString note =
        QStringLiteral("Работ с ответами по вопросам: %1 из %2.").arg(runs.size()).arg(shown);
    if (without > 0) {
        note += QStringLiteral(" Работы без ответов по вопросам (сохранённые раньше) не учтены.");
    }
    // Figures without a single text: the analysis still stands, and fillItemRows falls back to
    // question numbers.
    if (!m_items.isEmpty() && texts.isEmpty()) {
        note +=
            QStringLiteral(" Файл теста не найден в списке тестов: тексты вопросов не показаны.");
    }
    note += QStringLiteral(" «Индекс» — насколько вопрос отделяет знающих тему от незнающих "
                           "(корреляция с баллом за остальные вопросы); ниже %1 — стоит проверить.")
                .arg(decimal(itemanalysis::kWeakIndex));
    lblItems->setText(note);
    fillItemRows(texts);
}

// One row per question: its figures, its variants, and why it is worth a look.
void frmSummary::fillItemRows(const QHash<int32_t, itemanalysis::QuestionText> &texts)
{
    tblItems->setRowCount(int(m_items.size()));
    const QColor attention(255, 225, 225);
    for (int row = 0; row < m_items.size(); ++row) {
        const itemanalysis::Item &item = m_items[row];
        // value() gives an empty QuestionText for a question without a text, so the fallbacks
        // below work and need no separate test.
        const itemanalysis::QuestionText text = texts.value(item.question);
        // Fills one cell of the current row and returns it for further styling; setItem hands its
        // ownership to the table. Without a tip of its own the cell shows its full value there,
        // which helps where the column cuts it off.
        const auto put = [&](int column, const QString &value, const QString &tip = QString()) {
            auto *cell = new QTableWidgetItem(value);
            cell->setToolTip(tip.isEmpty() ? value : tip);
            if (item.worthALook) {
                cell->setBackground(attention);
            }
            tblItems->setItem(row, column, cell);
            return cell;
        };
        put(0, QString::number(item.question));
        put(1, text.text.isEmpty() ? QStringLiteral("Вопрос №%1").arg(item.question) : text.text);
        put(2, QString::number(item.answered));
        // facility is optional; without a value the cell stays blank instead of showing 0%.
        put(3, item.facility ? percent(*item.facility) : QString());
        for (int v = 1; v <= 4; ++v) {
            // Three numberings meet here: chosen is indexed by the variant's own number, variants
            // starts at 0, and the columns are 3 + v. For v = 2 these are index 2, index 1 and
            // column 5; 3 choices among 12 answers read "3 (25%)".
            const int n = item.chosen[size_t(v)];
            QString value =
                QStringLiteral("%1 (%2)").arg(n).arg(percent(double(n) / item.answered));
            if (v == item.correct) {
                value += QStringLiteral(" ✓");
            }
            QTableWidgetItem *cell = put(3 + v, value, text.variants[size_t(v - 1)]);
            // The wrong variant stands out in bold only if somebody chose it.
            if (v == item.likeliestWrong && n > 0) {
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
            }
        }
        put(8, item.discrimination ? decimal(*item.discrimination) : QStringLiteral("—"),
            item.discrimination ? QString()
                                : QStringLiteral("Все ответили одинаково: индекс не определён"));
        put(9, itemanalysis::Describe(itemanalysis::ConcernsOf(item)));
    }
    tblItems->resizeColumnsToContents();
    tblItems->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void frmSummary::exportTable()
{
    const QString csvFilter = QStringLiteral("Таблица CSV (*.csv)");
    const QString bookFilter = QStringLiteral("Книга Excel (*.xlsx)");
    // the name a file gets: the format its extension names, else the chosen one
    QString filter = csvFilter;
    // Reads filter by reference, and saveFile gets its address, so the result follows the format
    // picked in the dialog. With the book format "marks" becomes "marks.xlsx" and "marks.v2"
    // becomes "marks.v2.xlsx", while "marks.csv" keeps its name.
    const auto writtenAs = [&](const QString &chosen) {
        if (chosen.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
            chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
            return chosen;
        }
        return chosen + (filter == bookFilter ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
    };
    const QString chosen =
        Prompt::saveFile(this, QStringLiteral("Экспорт в таблицу"),
                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                         csvFilter + QStringLiteral(";;") + bookFilter,
                         QStringLiteral("Результаты.csv"), writtenAs, &filter);
    if (chosen.isEmpty()) {
        return;
    }
    const QString path = writtenAs(chosen);
    // The final name decides the format, not the picked filter: a name typed with .csv is written
    // as CSV even under the book filter.
    const bool book = path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    const QList<int> rows = m_filter.shownRows();
    QString problem;
    bool stopped = false;
    {
        // The block ends the progress dialog's life before one of the messages below opens.
        Progress progress(this, QStringLiteral("Запись таблицы…"), int(rows.size()));
        const auto step = [&](qsizetype done, qsizetype total) {
            // Keeps a cancel apart from a completed export: if Save then reports no problem,
            // neither the error nor the count of saved records is shown.
            stopped = !progress.step(done, total);
            return !stopped;
        };
        problem = book ? xlsxexport::Save(path, m_model, rows, step)
                       : csvexport::Save(path, m_model, rows, step);
    }
    if (!problem.isEmpty()) {
        Prompt::error(this, problem);
    } else if (!stopped) {
        Prompt::info(this, QStringLiteral("Записей сохранено: %1, файл «%2».")
                               .arg(rows.size())
                               .arg(QDir::toNativeSeparators(path)));
    }
}

summaryreport::Content frmSummary::reportContent() const
{
    summaryreport::Content c;
    c.filters = currentFilter().describe();
    c.stats = m_stats;
    // The content points to the window's model instead of copying it, so it must not outlive this
    // window. The rows are model row numbers that go with it.
    c.model = &m_model;
    c.rows = m_filter.shownRows();
    c.made = QDateTime::currentDateTime();
    return c;
}

bool frmSummary::render(QPagedPaintDevice *device)
{
    const summaryreport::Content content = reportContent();
    // The number of pages depends on the device's page, so it is measured on the same device that
    // is drawn on.
    const int pages = summaryreport::PageCount(summaryreport::Measure(device), content.rows.size());
    Progress progress(this, QStringLiteral("Печать отчёта…"), pages);
    bool stopped = false;
    const QString problem = summaryreport::Render(device, content, [&](int done, int total) {
        stopped = !progress.step(done, total);
        return !stopped;
    });
    if (!problem.isEmpty()) {
        Prompt::error(this, problem);
    }
    // False covers an error, already shown above, as well as a cancel, which needs no message;
    // systemPrinterRun aborts the job on either.
    return problem.isEmpty() && !stopped;
}

void frmSummary::printReport()
{
    const auto renderOn = [this](QPagedPaintDevice *device) { return render(device); };
    // Tested before the printers, so an installed runner gets the report even on a computer
    // without one.
    if (printerRun()) {
        printerRun()(this, renderOn);
        return;
    }
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        systemPrinterRun(this, renderOn);
        return;
    }
    // With no printer installed the report can still go to a file: agreeing leads into savePdf,
    // which asks for a name of its own.
    if (Prompt::ask(this, QStringLiteral("Информация"),
                    QStringLiteral("Принтер не установлен, напечатать отчёт нельзя.\n"
                                   "Сохранить отчёт в файл PDF? Его можно напечатать позже "
                                   "или на другом компьютере."),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes) {
        savePdf();
    }
}

void frmSummary::savePdf()
{
    QString path =
        Prompt::saveFile(this, QStringLiteral("Сохранение отчёта в PDF"),
                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                         QStringLiteral("PDF (*.pdf)"), QStringLiteral("Сводная таблица.pdf"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    const summaryreport::Content content = reportContent();
    QString problem;
    {
        // The 1 is a placeholder, as the pages are not counted here. Progress::step takes over the
        // real total with the first call from SavePdf.
        Progress progress(this, QStringLiteral("Запись отчёта…"), 1);
        problem = summaryreport::SavePdf(
            path, content, [&](int done, int total) { return progress.step(done, total); });
    }
    if (!problem.isEmpty()) {
        Prompt::error(this, problem);
    }
}
