// frmSummary, the summary window of stored results: table, filters, statistics,
// band chart, item analysis, export and print.
#pragma once

#include "summary/itemanalysis.h"
#include "summary/resultsummary.h"
#include "summary/summaryreport.h"

#include <QDialog>
#include <QHash>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class ResultsSource;

// The bar chart of the score bands; each bar's tooltip is its band's comment.
class BandChartView : public QWidget
{
    Q_OBJECT
public:
    explicit BandChartView(QWidget *parent = nullptr);
    void setCounts(const std::array<int, 8> &counts);
    const std::array<int, 8> &counts() const { return m_counts; }
    // What the tooltip over band 1 to 8 says.
    QString toolTipFor(int band) const;
    QRectF chartArea() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::array<int, 8> m_counts{};
};

// "Сводная таблица результатов": every stored record as a row, filters by
// test, topic, name and date, the statistics and band chart of what is
// shown, the item analysis of one test, export to CSV or a spreadsheet book
// and a printed report.
class frmSummary : public QDialog
{
    Q_OBJECT
public:
    explicit frmSummary(ResultsSource &source, QWidget *parent = nullptr);

    // Why the records could not be read; empty when they were.
    QString loadError() const { return m_loadError; }

    SummaryTableModel &tableModel() { return m_model; }
    SummaryFilterModel &filterModel() { return m_filter; }
    resultsummary::Filter currentFilter() const;
    const resultsummary::Stats &stats() const { return m_stats; }
    const QList<itemanalysis::Item> &items() const { return m_items; }

    void applyFilter();
    void showItems();
    // CSV or a spreadsheet book, as the file dialog chose
    void exportTable();
    void printReport();
    void savePdf();

    // Where the report goes when a printer is installed; tests put in their own.
    // It sets up a printer, lets the user choose, and calls render on it.
    using PrinterRun = std::function<void(QWidget *parent,
                                          const std::function<bool(QPagedPaintDevice *)> &render)>;
    static void setPrinterRun(const PrinterRun &run);
    // Called with the progress dialog at every step of a long export, report
    // or print, once the step is shown (tests cancel there, at a step of the
    // work itself rather than after some time); none by default.
    using ProgressWatch = std::function<void(QProgressDialog *)>;
    static void setProgressWatch(const ProgressWatch &watch);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillItemRows(const QHash<int32_t, itemanalysis::QuestionText> &texts);
    QGridLayout *buildFilters();
    QWidget *buildResultsPage();
    QWidget *buildItemsPage();
    QHBoxLayout *buildButtons();
    void connectControls();
    // Shares the table's width among the columns, so that all are in view:
    // the columns of numbers keep their width, the texts give way, none
    // narrower than its title. Stops once the teacher sizes a column.
    void fitColumns();
    void load();
    void fillChoices();
    // the tests of the item analysis, made when its page is shown
    void fillItemChoices();
    // Draws the report on device with a progress dialog; false when it
    // failed or was cancelled (the user has been told of a failure).
    bool render(QPagedPaintDevice *device);
    summaryreport::Content reportContent() const;

    ResultsSource &m_source;
    SummaryTableModel m_model;
    SummaryFilterModel m_filter;
    resultsummary::Stats m_stats;
    QList<itemanalysis::Item> m_items;
    QString m_loadError;
    bool m_itemChoicesStale = true;
    std::array<int, SummaryTableModel::ColumnCount> m_preferredWidths{};
    bool m_fitting = false;
    bool m_sizedByHand = false;
    bool m_widened = false;

    QComboBox *cbTest;
    QComboBox *cbTopic;
    QLineEdit *txtName;
    QCheckBox *chkFrom;
    QDateEdit *dateFrom;
    QCheckBox *chkTo;
    QDateEdit *dateTo;
    QPushButton *cmdToday;
    QPushButton *cmdReset;
    QLabel *lblCount;
    QTabWidget *tabs;
    QTableView *tblResults;
    QLabel *lblStats;
    BandChartView *chart;
    QComboBox *cbItemTest;
    QLabel *lblItems;
    QTableWidget *tblItems;
    QPushButton *cmdExport;
    QPushButton *cmdPrint;
    QPushButton *cmdPdf;
    QPushButton *cmdClose;
};
