// The summary window: filters, statistics, chart, item analysis, export and print.
#include "common/prompt.h"
#include "shell/frmMain.h"
#include "summary/bandchart.h"
#include "summary/frmSummary.h"
#include "summary/localsource.h"
#include "tempsettings.h"
#include "testhelpers.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A run of the three-question test "Планеты" (right variants 2, 1, 3).
ResultRecord planets(const QString &name, const QList<int> &chosen)
{
    // The scores follow from these variants. The choices {2, 1, 1} match the first two, so
    // rightCount is 2 and the percentage is int(100.0 / 3 * 2) = 66: the cast cuts the fraction
    // off and does not round. The list of choices needs at least three entries, as the loop reads
    // chosen[0] to chosen[2].
    const int correct[] = {2, 1, 3};
    ResultRecord r;
    r.pupilName = name;
    r.testTitle = QStringLiteral("Планеты");
    r.testTopic = QStringLiteral("Астрономия");
    r.usedTime = QStringLiteral("00:40:00");
    r.questionCount = QStringLiteral("3");
    for (int q = 0; q < 3; ++q) {
        const bool right = chosen[q] == correct[q];
        // Questions are numbered from 1 in the record, while q indexes both lists from 0.
        r.answers.append({q + 1, chosen[q], right});
        r.rightCount += right ? 1 : 0;
    }
    r.result = QStringLiteral("Работа выполнена на %1%").arg(int(100.0 / 3 * r.rightCount));
    return r;
}

} // namespace

// Drives the summary window through its widgets, found by object name, against a small results
// store that init() builds afresh in a temporary directory. Except in the test with the real file
// dialog, questions and file names are answered through Prompt. The answers must be set before the
// click, because the click returns only after the command has run.
class tst_frmSummary : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TempSettings> m_settings;

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }

    // Qt Test calls this before each test function and each data row, so a row such as "CSV typed"
    // finds the same four records and no file exported by the row before it.
    void init()
    {
        qunsetenv("TMP"); // Windows makes temporary folders under TMP: not the last test's
        // make_unique builds the new directory before the assignment deletes the old one. If TMP
        // still named the old one, the new directory could lie inside it and be deleted along with
        // it.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<TempSettings>();
        // From here on, temporary files that follow TMP are made in this test's directory and go
        // when it goes.
        qputenv("TMP", m_tmp->path().toLocal8Bit());
        Prompt::clearRecord();
        // Four runs: 100, 66 and 33 per cent in "Планеты", then {1, 1, 1} under another title and
        // topic, which matches only question 2 and scores 33. The counts and names expected in the
        // tests rest on these. append() returns an error text, so an empty string means that the
        // record was stored.
        ResultsDatabase db(m_tmp->path());
        QCOMPARE(db.append(planets(QStringLiteral("Иванов Пётр"), {2, 1, 3})), QString());
        QCOMPARE(db.append(planets(QStringLiteral("Петрова Аня"), {2, 1, 1})), QString());
        QCOMPARE(db.append(planets(QStringLiteral("Сидоров Иван"), {3, 2, 3})), QString());
        ResultRecord other = planets(QStringLiteral("Иванова Маша"), {1, 1, 1});
        other.testTitle = QStringLiteral("Дроби");
        other.testTopic = QStringLiteral("Математика");
        QCOMPARE(db.append(other), QString());
        // the catalogue knows the test, so its questions can be shown
        QCOMPARE(WriteSetting(QStringLiteral("Tests"), QStringLiteral("Планеты"),
                              QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm")),
                 QString());
    }

    void cleanup()
    {
        // Both hooks are static and outlive the window. The tests give them lambdas that refer to
        // local variables, and a failed check leaves a test before its own reset. Qt Test calls
        // cleanup() after a failure too, so the hooks are emptied here.
        frmSummary::setPrinterRun({});
        frmSummary::setProgressWatch({});
    }

    void filtersStatisticsAndChart()
    {
        // The source is declared before the window built on it, and so is destroyed after it. The
        // other tests keep the same order.
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);
        QCOMPARE(w.loadError(), QString());
        QCOMPARE(child<QLabel>(w, "lblCount")->text(), QStringLiteral("Показано записей: 4 из 4"));

        auto *test = child<QComboBox>(w, "cbTest");
        test->setCurrentIndex(test->findText(QStringLiteral("Планеты")));
        QCOMPARE(child<QLabel>(w, "lblCount")->text(), QStringLiteral("Показано записей: 3 из 4"));
        // The statistics cover the filtered rows, not the whole store: the run in "Дроби" is left
        // out, so the count is 3 and not 4.
        QCOMPARE(w.stats().count, 3);
        // 100, 66, 33: bands 8, 5, 3; median 66
        QCOMPARE(*w.stats().median, 66.0);
        auto *chart = w.findChild<BandChartView *>(QStringLiteral("chart"));
        // counts() is indexed from 0 while the bands are numbered from 1, so bands 3, 5 and 8 are
        // the elements 2, 4 and 7. The parentheses keep the commas in the braces from splitting
        // the macro's arguments.
        QCOMPARE(chart->counts(), (std::array<int, 8>{0, 0, 1, 0, 1, 0, 0, 1}));
        QVERIFY(chart->toolTipFor(8).startsWith(QStringLiteral("Извините. вы случайно не гений")));
        QVERIFY(chart->toolTipFor(5).contains(QStringLiteral("61–75, работ: 1")));
        // the tooltip at a bar's place is that band's
        const QRectF area = chart->chartArea();
        // The eight bars share the width equally, so 2.5 / 8 of it is the middle of the third bar.
        QCOMPARE(bandchart::BandAt(
                     area, QPointF(area.left() + area.width() * 2.5 / 8, area.center().y())),
                 3);

        // The filters add up. Three names contain "иван" whatever the letter case, but Иванова
        // Маша took "Дроби" and the test filter is still on, which leaves Иванов Пётр and Сидоров
        // Иван. cmdToday keeps both, since init() has just stored them, and leaves the other
        // filters alone; cmdReset brings back all four records.
        child<QLineEdit>(w, "txtName")->setText(QStringLiteral("иван"));
        QCOMPARE(child<QLabel>(w, "lblCount")->text(), QStringLiteral("Показано записей: 2 из 4"));
        QTest::mouseClick(child<QPushButton>(w, "cmdToday"), Qt::LeftButton);
        QCOMPARE(w.currentFilter().from, QDate::currentDate());
        QCOMPARE(child<QLabel>(w, "lblCount")->text(), QStringLiteral("Показано записей: 2 из 4"));
        QTest::mouseClick(child<QPushButton>(w, "cmdReset"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(w, "lblCount")->text(), QStringLiteral("Показано записей: 4 из 4"));

        // a click on a column header sorts by it
        auto *table = child<QTableView>(w, "tblResults");
        table->sortByColumn(SummaryTableModel::ScoreColumn, Qt::DescendingOrder);
        // In descending order 100 comes first. Compared as text, "66" and "33" would both stand
        // before "100", so this row also shows that scores are sorted as numbers.
        QCOMPARE(w.filterModel().index(0, 0).data().toString(), QStringLiteral("Иванов Пётр"));
    }

    // Each control as a screen reader reads it: a name, and the value apart.
    void screenReaderReadsEveryControl()
    {
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);
        w.show();
        QCOMPARE(unnamedControls(&w), QStringList());
        const struct
        {
            // box is the object name of the combo box; name is what a screen reader should call
            // it, whichever entry is chosen.
            const char *box;
            QString name;
        } boxes[] = {{"cbTest", QStringLiteral("Тест")},
                     {"cbTopic", QStringLiteral("Тема")},
                     {"cbItemTest", QStringLiteral("Тест для анализа")}};
        for (const auto &b : boxes) {
            auto *box = child<QComboBox>(w, b.box);
            const Announced read = announced(box);
            QCOMPARE(read.name, b.name);
            QCOMPARE(read.value, box->currentText());
        }
        auto *test = child<QComboBox>(w, "cbTest");
        QCOMPARE(announced(test).value, QStringLiteral("(все)"));
        // A new choice must change the value alone; the name stays "Тест".
        test->setCurrentIndex(test->findText(QStringLiteral("Планеты")));
        QCOMPARE(announced(test).name, QStringLiteral("Тест"));
        QCOMPARE(announced(test).value, QStringLiteral("Планеты"));
        QCOMPARE(announced(child<QLabel>(w, "lblCount")).name,
                 QStringLiteral("Показано записей: 3 из 4"));
        QCOMPARE(announced(child<QTableView>(w, "tblResults")).name,
                 QStringLiteral("Таблица результатов"));
        // QTabWidget hides the pages that are not current, so the names are looked over again once
        // the second page is in front.
        child<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        QCOMPARE(unnamedControls(&w), QStringList());
    }

    // On a school screen every column is in view without a sideways scroll;
    // a column the teacher widens stays as wide.
    void allColumnsInViewAtTheDefaultSize()
    {
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);
        w.resize(1280, 680); // as wide as a school screen
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *table = child<QTableView>(w, "tblResults");
        // A scroll range of 0 means that the columns fit. The widths settle while events are
        // processed after the window appears, so the check is repeated until it holds or its time
        // runs out.
        QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
        const QHeaderView *header = table->horizontalHeader();
        for (int c = 0; c < SummaryTableModel::ColumnCount; ++c) {
            // The right edge of the column must lie within the viewport. On failure the message
            // gives the title of the column that does not fit.
            QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <=
                         table->viewport()->width(),
                     qPrintable(SummaryTableModel::columnTitle(c)));
            // The fit must not come from squeezing: a column is at least as wide as its header
            // asks for. The last column is exempt from this.
            QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c) ||
                    c == SummaryTableModel::ColumnCount - 1);
        }
        table->horizontalHeader()->resizeSection(SummaryTableModel::Name, 400);
        w.resize(1000, 680);
        // Wait until the narrower window has reached the table. Read too early, the width would
        // still be 400 merely because no new layout had taken place.
        QTRY_VERIFY(table->viewport()->width() < 800);
        QCOMPARE(header->sectionSize(SummaryTableModel::Name), 400);
    }

    void itemAnalysisOfTheChosenTest()
    {
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);
        auto *test = child<QComboBox>(w, "cbTest");
        // The filter is set before the analysis tab is opened, and cbItemTest must take over its
        // test without a choice of its own.
        test->setCurrentIndex(test->findText(QStringLiteral("Планеты")));
        child<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        QCOMPARE(child<QComboBox>(w, "cbItemTest")->currentText(), QStringLiteral("Планеты"));
        auto *items = child<QTableWidget>(w, "tblItems");
        QCOMPARE(items->rowCount(), 3);
        QCOMPARE(items->item(0, 1)->text(), QStringLiteral("Какая планета ближе всего к Солнцу?"));
        // Question 1 was answered with variants 2, 2 and 3, and variant 2 is right: 2 of 3 is
        // 66.7, rounded here to 67%. The result text of a run cuts the fraction off instead, which
        // is why the chart test expects 66. Column 5 is about variant 2: two runs chose it, 67% of
        // them, and the tick marks it as right.
        QCOMPARE(items->item(0, 3)->text(), QStringLiteral("67%"));
        QCOMPARE(items->item(0, 5)->text(), QStringLiteral("2 (67%) ✓"));
        // The wording comes from the file that init() entered in the catalogue. The recorded
        // answers hold just variant numbers and whether they were right.
        QCOMPARE(items->item(0, 5)->toolTip(), QStringLiteral("Меркурий"));
        QCOMPARE(w.items().size(), 3);
        QVERIFY(child<QLabel>(w, "lblItems")
                    ->text()
                    .startsWith(QStringLiteral("Работ с ответами по вопросам: 3 из 3.")));
    }

    void exportPrintAndPdf()
    {
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);

        // The name has no extension and no filter is given with it, so the export itself has to
        // add ".csv".
        const QString csv = m_tmp->filePath(QStringLiteral("класс"));
        Prompt::setNextFileName(csv);
        QTest::mouseClick(child<QPushButton>(w, "cmdExport"), Qt::LeftButton);
        QFile file(csv + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Five line ends for four records: one line besides them, and no line break inside a
        // field.
        QCOMPARE(file.readAll().count("\r\n"), 5);
        QCOMPARE(Prompt::shown().last().text, QStringLiteral("Записей сохранено: 4, файл «%1».")
                                                  .arg(QDir::toNativeSeparators(file.fileName())));

        // with a printer: the report goes to it
        int printed = 0;
        // The hook takes the place of the printer. It is handed the function that renders the
        // report and runs it on a PDF writer in memory. The page is set up first, as a layout
        // changed after painting has begun does not apply to the page being painted. A render that
        // returns false is not counted.
        frmSummary::setPrinterRun(
            [&](QWidget *, const std::function<bool(QPagedPaintDevice *)> &render) {
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                QPdfWriter writer(&buffer);
                summaryreport::SetUpPage(&writer);
                printed += render(&writer) ? 1 : 0;
            });
        QTest::mouseClick(child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
        QCOMPARE(printed, 1);
        // The hook is emptied so that the next click goes the way it does without one.
        frmSummary::setPrinterRun({});

        // without one: asked, then saved as PDF
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is installed here");
        // On a machine with a printer the skip above leaves the function, after the CSV and
        // printer checks have run. Otherwise the next click asks two things in a row, so the
        // answer and the file name are both laid ready before it.
        const QString pdf = m_tmp->filePath(QStringLiteral("отчёт"));
        Prompt::setNextAnswer(QMessageBox::Yes);
        Prompt::setNextFileName(pdf);
        QTest::mouseClick(child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
        // The question is the last message recorded, so saving the PDF adds no message of its own.
        QVERIFY(Prompt::shown().last().text.startsWith(QStringLiteral("Принтер не установлен")));
        QFile report(pdf + QStringLiteral(".pdf"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().startsWith("%PDF"));
    }

    // The format follows the file dialog's choice, or the extension typed.
    void exportFormatAsChosen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        const QString csv = QStringLiteral("Таблица CSV (*.csv)");
        const QString book = QStringLiteral("Книга Excel (*.xlsx)");
        // The first two rows type a bare name, so the chosen filter decides. In the last two the
        // typed extension contradicts the filter and wins, and "XLSX" keeps its capitals in the
        // name of the file written.
        QTest::newRow("book chosen") << "класс" << book << "класс.xlsx";
        QTest::newRow("CSV chosen") << "класс" << csv << "класс.csv";
        QTest::newRow("book typed") << "класс.XLSX" << csv << "класс.XLSX";
        QTest::newRow("CSV typed") << "класс.csv" << book << "класс.csv";
    }

    void exportFormatAsChosen()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);
        Prompt::setNextFileName(m_tmp->filePath(name), filter);
        QTest::mouseClick(child<QPushButton>(w, "cmdExport"), Qt::LeftButton);
        QCOMPARE(Prompt::fileDialogs().last().filter,
                 QStringLiteral("Таблица CSV (*.csv);;Книга Excel (*.xlsx)"));
        QFile file(m_tmp->filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An .xlsx file is a ZIP package and begins with the bytes "PK", 3, 4. Comparing the two
        // truth values checks both directions: a book must have this signature and a CSV file must
        // not.
        QCOMPARE(file.read(4) == "PK\x03\x04", written.endsWith(u"xlsx", Qt::CaseInsensitive));
        // Exactly one file may appear: no second format beside it and no doubled extension such as
        // "класс.XLSX.xlsx".
        QCOMPARE(QDir(m_tmp->path()).entryList({"класс*"}), QStringList{written});
        QCOMPARE(Prompt::shown().last().text, QStringLiteral("Записей сохранено: 4, файл «%1».")
                                                  .arg(QDir::toNativeSeparators(file.fileName())));
    }

    // The real dialog: the book's filter chosen and a bare name typed give a
    // book at once, with no further question.
    void realDialogChoosesTheFormatOnce()
    {
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);
        w.show();
        // With test mode off, Prompt opens real dialogs. The guard turns the mode on again even if
        // a check below leaves the function early, so the tests that follow do not wait for a
        // user.
        Prompt::setTestMode(false);
        const auto back = qScopeGuard([] { Prompt::setTestMode(true); });
        // a Return that the name's completer takes leaves the same dialog
        // open, and is typed again at the next tick
        QSet<QFileDialog *> dialogs;
        QStringList told;
        ModalDriver driver;
        driver.everyTick = true;
        // The export click runs each dialog in an event loop of its own and does not return until
        // it closes, so the answers have to come from inside that loop. The same dialog may be
        // seen at several ticks; the set still counts it once.
        driver.answer = [&](QWidget *modal) {
            if (auto *d = qobject_cast<QFileDialog *>(modal)) {
                dialogs.insert(d);
                // A failed check returns from this lambda only. Without the rejection the dialog
                // would stay open and the click would not come back.
                const auto giveUp = qScopeGuard([d] {
                    if (QTest::currentTestFailed())
                        d->reject();
                });
                QCOMPARE(d->windowTitle(), QStringLiteral("Экспорт в таблицу"));
                QCOMPARE(d->nameFilters(), (QStringList{QStringLiteral("Таблица CSV (*.csv)"),
                                                        QStringLiteral("Книга Excel (*.xlsx)")}));
                d->setDirectory(m_tmp->path());
                d->selectNameFilter(QStringLiteral("Книга Excel (*.xlsx)"));
                // This is the object name of the name field in Qt's own file dialog; a native
                // dialog has no such child.
                auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(edit);
                edit->setFocus();
                edit->clear();
                QTest::keyClicks(edit, QStringLiteral("class7b")); // keys for Latin letters only
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                told << box->text();
                box->accept();
            }
        };
        QTest::mouseClick(child<QPushButton>(w, "cmdExport"), Qt::LeftButton);
        // one file dialog and one message: the format is asked for once
        QCOMPARE(dialogs.size(), 1);
        const QString book = m_tmp->filePath(QStringLiteral("class7b.xlsx"));
        QCOMPARE(told, QStringList{QStringLiteral("Записей сохранено: 4, файл «%1».")
                                       .arg(QDir::toNativeSeparators(book))});
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArray("PK\x03\x04"));
        QVERIFY(!QFile::exists(m_tmp->filePath(QStringLiteral("class7b.csv"))));
    }

    void cancelledWorkLeavesNoFile_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("cancelAt"); // the step whose dialog is cancelled, from 1
        // The records are added to the four from init(). There must be enough of them for the work
        // to reach the step given by cancelAt.
        QTest::newRow("report") << "cmdPdf"
                                << "большой.pdf"
                                << ""
                                << "Запись отчёта…" << 2000 << 2;
        QTest::newRow("book, among the rows") << "cmdExport"
                                              << "большой.xlsx"
                                              << "Книга Excel (*.xlsx)"
                                              << "Запись таблицы…" << 5000 << 1;
        // the steps after the rows: before the book is packed, and once it is
        QTest::newRow("book, before packing") << "cmdExport"
                                              << "большой.xlsx"
                                              << "Книга Excel (*.xlsx)"
                                              << "Запись таблицы…" << 5000 << 3;
        QTest::newRow("book, packed") << "cmdExport"
                                      << "большой.xlsx"
                                      << "Книга Excel (*.xlsx)"
                                      << "Запись таблицы…" << 5000 << 4;
        QTest::newRow("table") << "cmdExport"
                               << "большой.csv"
                               << "Таблица CSV (*.csv)"
                               << "Запись таблицы…" << 5000 << 1;
    }

    // The cancel comes at a step of the work itself, so it is the same on a
    // slow machine and a fast one.
    void cancelledWorkLeavesNoFile()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, label);
        QFETCH(int, records);
        QFETCH(int, cancelAt);
        {
            // The block ends the life of the connection before the window opens the store. The
            // query is declared after the connection and so is destroyed first, as it must not
            // outlive it.
            ResultsConnection c;
            QCOMPARE(ResultsDatabase(m_tmp->path()).open(c), QString());
            QSqlQuery q(c.database());
            // One transaction holds the thousands of inserts, which would otherwise be committed
            // one at a time. In the statement arg() replaces %1 only: the % after 33 is followed
            // by a quote, not by a digit.
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            // the key comes from the store's own trigger
            for (int i = 0; i < records; ++i)
                QVERIFY(q.exec(
                    QStringLiteral("INSERT INTO Base VALUES ('Ученик %1', 'Дроби', 'Математика', "
                                   "1, '00:10:00', '3', 'Работа выполнена на 33%', NULL)")
                        .arg(i)));
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        LocalResultsSource source{ResultsDatabase(m_tmp->path())};
        frmSummary w(source);
        w.show();
        const QString path = m_tmp->filePath(name);
        // A file already stands at the chosen path, so a cancelled export must also keep what was
        // there, not merely avoid leaving a new file. The block closes the file, which writes its
        // content out before the export starts.
        const QByteArray earlier("earlier file");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(earlier);
        }
        int steps = 0;
        bool cancelled = false;
        // The watch is called with the progress dialog at each step. With cancelAt = 3, the first
        // two calls let the work go on and the third cancels it.
        frmSummary::setProgressWatch([&](QProgressDialog *progress) {
            QCOMPARE(progress->labelText(), label);
            if (++steps == cancelAt) {
                progress->cancel();
                cancelled = true;
            }
        });
        Prompt::setNextFileName(path, filter);
        Prompt::setNextAnswer(QMessageBox::Yes); // replace the earlier file
        QTest::mouseClick(child<QPushButton>(w, qPrintable(button)), Qt::LeftButton);
        frmSummary::setProgressWatch({});
        // Had the work taken fewer steps than cancelAt, nothing would have been cancelled, and the
        // checks below would look at a finished export.
        QVERIFY(cancelled);
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), earlier);
        // no temporary file beside it
        QCOMPARE(QDir(m_tmp->path())
                     .entryList({QStringLiteral("*.pdf*"), QStringLiteral("*.xlsx*"),
                                 QStringLiteral("*.csv*")},
                                QDir::Files | QDir::Hidden),
                 QStringList{name});
        // the question to replace it, then neither done nor failed
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().text, Prompt::replaceQuestion(path));
    }

    void teacherCommandInTheMenu()
    {
        frmMain w;
        auto *summary = w.findChild<QAction *>(QStringLiteral("mnuResultSummary"));
        QVERIFY(summary);
        const QList<QAction *> extras =
            w.findChild<QMenu *>(QStringLiteral("mnuResult"))->actions();
        // Positions in the menu's own action list are compared: the summary has to stand directly
        // after mnuResultResult.
        QCOMPARE(extras.indexOf(summary),
                 extras.indexOf(w.findChild<QAction *>(QStringLiteral("mnuResultResult"))) + 1);
        QVERIFY(summary->isEnabled());
        // The mode changes while the window exists, so the action has to follow it and not just
        // the state at the start.
        w.setPupilMode(true);
        QVERIFY(!summary->isEnabled());
    }
};

// QTEST_MAIN supplies main() with a QApplication and runs the private slots. The .moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_frmSummary)
#include "tst_frmSummary.moc"
