#include "frmMain.h"
#include "ui_frmMain.h"

#include "authoring/frmAddNew.h"
#include "authoring/frmAddRed.h"
#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "exchange/exchangecommands.h"
#include "frmAbout.h"
#include "frmOptions.h"
#include "frmPass.h"
#include "frmSeach.h"
#include "results/chosenstore.h"
#include "results/frmBase.h"
#include "results/frmServer.h"
#include "shell/settingsstore.h"
#include "shell/textfit.h"
#include "summary/frmSummary.h"
#include "summary/localsource.h"
#include "summary/serversource.h"
#include "taking/cutoffruns.h"
#include "taking/frmLogin.h"
#include "taking/runjournal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

// --- frmMain ---

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()), m_catalogue(*this)
{
    ui->setupUi(this);
    spis = ui->spis;
    tema = ui->tema;
    Author = ui->Author;

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowIcon(QIcon(QStringLiteral(":/shell/velmora.png")));
    windowhelpers::CentreOnScreen(this);

    // the frame's caption is Arial 8.25, which a .ui file cannot say
    QFont frameFont = ui->Рамка1->font();
    frameFont.setPointSizeF(8.25);
    ui->Рамка1->setFont(frameFont);

    spis->setSelectionMode(QAbstractItemView::SingleSelection);
    spis->setSortingEnabled(false); // mdlMenu decides the order
    ui->label->setBuddy(spis);
    ui->centralwidget->installEventFilter(this);

    connectMenus();
    connectButtonsAndList();

    services.openWebPage = [this] { mnuWeb_Click(); };
    // finished runs go to the results store the settings choose; what waits
    // on this computer for the server is sent at the start
    m_results = std::make_unique<ChosenResultsStore>();
    services.store = m_results.get();
    // every run keeps a journal, so that a crash does not cost the pupil the test
    services.journalFolder = RunJournal::defaultFolder();

    Form_Load();
    m_results->sendPendingInBackground();
}

// The menu commands, with the ones the .ui file does not hold (questions in and
// out, the summary) put in their places.
void frmMain::connectMenus()
{
    connect(ui->mnuTestNew, &QAction::triggered, this, &frmMain::mnuNew_Click);
    connect(ui->mnuTestRedact, &QAction::triggered, this, &frmMain::mnuRedact_Click);
    // questions in and out, under the editing commands
    const auto testCommand = [this](QAction *&action, const QString &name, const QString &text,
                                    const QKeySequence &key, void (frmMain::*slot)()) {
        action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(key);
        ui->mnuTest->insertAction(ui->mnuEnd, action);
        connect(action, &QAction::triggered, this, slot);
    };
    testCommand(mnuTestImport, QStringLiteral("mnuTestImport"), QStringLiteral("&Импорт вопросов…"),
                QKeySequence(Qt::CTRL | Qt::Key_I), &frmMain::mnuImport_Click);
    testCommand(mnuTestExport, QStringLiteral("mnuTestExport"), QStringLiteral("&Экспорт теста…"),
                QKeySequence(Qt::CTRL | Qt::Key_E), &frmMain::mnuExport_Click);
    testCommand(mnuTestPrint, QStringLiteral("mnuTestPrint"), QStringLiteral("&Печать теста…"),
                QKeySequence(Qt::CTRL | Qt::Key_P), &frmMain::mnuPrint_Click);
    ui->mnuTest->insertSeparator(ui->mnuEnd);
    connect(ui->mnuEnd, &QAction::triggered, this, &frmMain::mnuEnd_Click);
    connect(ui->mnuAddTest, &QAction::triggered, this, &frmMain::mnuAddTest_Click);
    connect(ui->mnuBeginTest, &QAction::triggered, this, &frmMain::mnuBeginTest_Click);
    connect(ui->mnuResultResult, &QAction::triggered, this, &frmMain::mnuBase_Click);
    connect(ui->mnuResultServer, &QAction::triggered, this, &frmMain::mnuServer_Click);
    // the summary of all results, right under the results database
    mnuResultSummary = new QAction(QStringLiteral("Сводная таблица результатов"), this);
    mnuResultSummary->setObjectName(QStringLiteral("mnuResultSummary"));
    mnuResultSummary->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
    const QList<QAction *> extras = ui->mnuResult->actions();
    const qsizetype at = extras.indexOf(ui->mnuResultResult);
    ui->mnuResult->insertAction(at + 1 < extras.size() ? extras.at(at + 1) : nullptr,
                                mnuResultSummary);
    connect(mnuResultSummary, &QAction::triggered, this, &frmMain::mnuSummary_Click);
    connect(ui->mnuResultOptions, &QAction::triggered, this, &frmMain::mnuOptions_Click);
    connect(ui->mnuHelpHelp, &QAction::triggered, this, &frmMain::mnuHelp_Click);
    connect(ui->mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    connect(ui->mnuHelpMail, &QAction::triggered, this, &frmMain::mnuMail_Click);
    connect(ui->mnuHelpWeb, &QAction::triggered, this, &frmMain::mnuWeb_Click);
}

// The buttons, the list and the keys that stand for the default and cancel buttons.
void frmMain::connectButtonsAndList()
{
    connect(ui->cmdBeginTest, &QPushButton::clicked, this, &frmMain::mnuBeginTest_Click);
    connect(ui->cmdAddNewTest, &QPushButton::clicked, this, &frmMain::mnuAddTest_Click);
    connect(ui->cmdClearSpis, &QPushButton::clicked, this, &frmMain::cmdClearSpis_Click);
    connect(ui->Комманда1, &QPushButton::clicked, this, &frmMain::mnuSearch_Click);
    connect(ui->cmdEnd, &QPushButton::clicked, this, &frmMain::mnuEnd_Click);

    connect(spis, &QListWidget::itemClicked, this, &frmMain::spis_Click);
    // keyboard moves and selection by the search window count as clicks
    connect(spis, &QListWidget::itemSelectionChanged, this, [this] {
        if (!spis->selectedItems().isEmpty()) {
            spis_Click();
        }
    });
    connect(spis, &QListWidget::itemDoubleClicked, this, &frmMain::mnuBeginTest_Click);

    // Enter acts as the default button cmdBeginTest, Esc as the cancel button cmdEnd.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                &frmMain::enterPressed);
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, ui->cmdEnd,
            &QPushButton::click);
}

frmMain::~frmMain() = default;

QString frmMain::testNotFoundMessage()
{
    return QStringLiteral("Файл теста не найден!");
}

QString frmMain::unreadableSettingsMessage(const QString &reason)
{
    QString text = QStringLiteral("Не удаётся прочитать файл настроек программы «%1»")
                       .arg(QDir::toNativeSeparators(SettingsFilePath()));
    if (!reason.isEmpty()) {
        text += QStringLiteral(": ") + reason;
    }
    return text + QStringLiteral(".\nПрограмма запущена в режиме ученика: команды учителя "
                                 "недоступны, настройки не будут изменены.");
}

void frmMain::Form_Load()
{
    // runs cut off by a crash come before anything else; discarding one is
    // the teacher's, when the settings say who that is
    cutoffruns::Offer(this, services, [this] {
        if (!SettingsReadError().isEmpty()) {
            return false;
        }
        if (ReadSetting(QStringLiteral("Options"), QStringLiteral("Pass"), QStringLiteral("0")) !=
            QStringLiteral("1")) {
            return true;
        }
        return frmPass::confirmTeacher(this);
    });
    // over this window only: the access window keeps the arrow
    windowhelpers::WaitCursor wait(this);
    m_catalogue.LoadTestList();
    if (const QString reason = SettingsReadError(); !reason.isEmpty()) {
        // the access setting is unknown: nobody gets teacher commands
        wait.release();
        Prompt::error(this, unreadableSettingsMessage(reason));
        setPupilMode(true);
        return;
    }
    if (ReadSetting(QStringLiteral("Options"), QStringLiteral("Pass"), QStringLiteral("0")) ==
        QStringLiteral("1")) {
        showAccessWindow();
    }
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // the etched line along the top of the client area, under the menu bar
    if (watched == ui->centralwidget && event->type() == QEvent::Paint) {
        QPainter p(ui->centralwidget);
        const int right = ui->centralwidget->width() - 1;
        p.setPen(QColor(128, 128, 128));
        p.drawLine(0, 0, right, 0);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(0, 1, right, 1);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::setPupilMode(bool on)
{
    m_pupilMode = on;
    for (QAction *command :
         {ui->mnuTestNew, ui->mnuTestRedact, mnuTestImport, mnuTestExport, mnuTestPrint,
          ui->mnuResultResult, ui->mnuResultServer, mnuResultSummary, ui->mnuResultOptions}) {
        command->setEnabled(!on);
    }
    ui->cmdClearSpis->setEnabled(!on);
    // a mail program or a browser has file dialogs of its own
    ui->mnuHelpMail->setEnabled(!on);
    ui->mnuHelpWeb->setEnabled(!on);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Settings are written as they change, so there is nothing to save or ask.
    event->accept();
    Q_EMIT ended();
}

void frmMain::enterPressed()
{
    // Like a default button: a focused button takes Enter itself.
    if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled()) {
        button->click();
    } else {
        ui->cmdBeginTest->click();
    }
}

void frmMain::spis_Click()
{
    m_catalogue.ShowTestInfo();
}

// --- commands ---

void frmMain::mnuNew_Click()
{
    tess::NewTestCommand(this, dlg, a, b);
}

void frmMain::mnuRedact_Click()
{
    redact::EditTestCommand(this, dlg, a2, b2, rdtest);
}

void frmMain::mnuImport_Click()
{
    const QString path = exchangecommands::ImportQuestions(this, dlg);
    if (path.isEmpty()) {
        return;
    }
    // the new test goes into the list as the add-test command adds it
    a1 = QFileInfo(path).fileName();
    b1 = path;
    m_catalogue.AddTest();
}

void frmMain::mnuExport_Click()
{
    exchangecommands::ExportTest(this, selectedTestPath());
}

void frmMain::mnuPrint_Click()
{
    exchangecommands::PrintTest(this, selectedTestPath());
}

QString frmMain::selectedTestPath() const
{
    if (spis->selectedItems().isEmpty()) {
        return QString();
    }
    return ReadSetting(QStringLiteral("Tests"), currentText(), QString());
}

void frmMain::mnuEnd_Click()
{
    close();
}

void frmMain::mnuAddTest_Click()
{
    b1.clear();
    dlg.Prepare(QStringLiteral("Файл теста|*.vlm"));
    dlg.ShowOpen(this);
    a1 = dlg.FileTitle;
    b1 = dlg.FileName;
    if (!a1.isEmpty()) {
        m_catalogue.AddTest();
    }
}

void frmMain::mnuBeginTest_Click()
{
    // Nothing selected means no test, even if a file without a title was
    // once added under the empty name.
    const QString title = currentText();
    const bool selected = !spis->selectedItems().isEmpty();
    b1 = selected ? ReadSetting(QStringLiteral("Tests"), title, QString()) : QString();
    if (b1.isEmpty() || !QFileInfo(b1).isFile()) {
        Prompt::error(this, testNotFoundMessage());
        return;
    }
    frmLogin::RunTest(this, b1, services);
}

void frmMain::mnuBase_Click()
{
    // what waits here goes to the server on the sending thread, not the window's
    m_results->sendPendingInBackground();
    frmBase window(this);
    window.exec();
}

void frmMain::mnuServer_Click()
{
    frmServer window(this);
    window.exec();
}

void frmMain::mnuSummary_Click()
{
    // the store the records go to: the server when one is set
    const QString server = ResultsServer::setting().connection;
    m_results->sendPendingInBackground();
    std::unique_ptr<ResultsSource> source;
    if (server.isEmpty()) {
        source = std::make_unique<LocalResultsSource>();
    } else {
        source = std::make_unique<ServerResultsSource>(server);
    }
    frmSummary window(*source, this);
    if (!window.loadError().isEmpty()) {
        Prompt::error(this, window.loadError());
    }
    window.exec();
}

void frmMain::mnuOptions_Click()
{
    frmOptions window(this);
    window.exec();
}

void frmMain::mnuHelp_Click()
{
    frmAbout::ShowHelp(this, m_pupilMode);
}

void frmMain::mnuAbout_Click()
{
    frmAbout window(this, !m_pupilMode);
    window.exec();
}

void frmMain::mnuMail_Click()
{
    if (!m_pupilMode) {
        frmAbout::SendMail(this);
    }
}

void frmMain::mnuWeb_Click()
{
    if (!m_pupilMode) {
        frmAbout::OpenWebPage(this);
    }
}

void frmMain::mnuSearch_Click()
{
    // the list follows the search through its own selection signal
    frmSeach window({spis, &b1, {}, services}, this);
    window.exec();
}

void frmMain::cmdClearSpis_Click()
{
    (void)m_catalogue.ClearList(); // a failure has been shown to the teacher
}

void frmMain::showAccessWindow()
{
    frmPass window([this] { setPupilMode(true); }, this);
    window.exec();
}

void frmMain::openTestFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        // a typed name of no file: nothing to add to the list
        Prompt::error(this, testNotFoundMessage());
        return;
    }
    a1 = file.fileName();
    b1 = file.absoluteFilePath();
    // the entry that leads to this file, whatever way its path was written
    const QString wanted = file.canonicalFilePath();
    const auto select = [this, &wanted] {
        for (int i = 0; i < spis->count(); ++i) {
            QListWidgetItem *item = spis->item(i);
            const QString path = ReadSetting(QStringLiteral("Tests"), item->text(), QString());
            if (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == wanted) {
                spis->setCurrentItem(item);
                spis->scrollToItem(item);
                return true;
            }
        }
        return false;
    };
    // a test listed already is selected, not offered for renaming
    if (select()) {
        return;
    }
    m_catalogue.AddTest();
    (void)select(); // not there when the title was taken by another file
}

// --- what the catalogue sees of the window ---

QStringList frmMain::listItems() const
{
    QStringList items;
    items.reserve(spis->count());
    for (int i = 0; i < spis->count(); ++i) {
        items.append(spis->item(i)->text());
    }
    return items;
}

void frmMain::appendItem(const QString &title)
{
    const qsizetype pos = mdlMenu::insertPosition(
        spis->count(), [this](qsizetype i) { return spis->item(int(i))->text(); }, title);
    spis->insertItem(int(pos), title);
}

void frmMain::appendItems(const QStringList &titles)
{
    if (spis->count() > 0) {
        mdlMenu::Window::appendItems(titles);
        return;
    }
    QStringList sorted = titles;
    mdlMenu::sortForList(sorted);
    spis->addItems(sorted);
}

void frmMain::clearItems()
{
    spis->clear();
}

QString frmMain::currentText() const
{
    const QList<QListWidgetItem *> selected = spis->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QString frmMain::testPath() const
{
    return b1;
}

// A long topic or author ends in "…" inside the frame; the whole text is
// the tooltip and what a screen reader announces.
void frmMain::setTopicCaption(const QString &caption)
{
    const QString shown = FitLines(caption, tema->font(), tema->contentsRect().width(), 2);
    tema->setText(shown);
    tema->setToolTip(shown == caption ? QString() : caption);
    tema->setAccessibleName(caption);
}

void frmMain::setAuthorCaption(const QString &caption)
{
    const int room = ui->Рамка1->width() - 2 * Author->x(); // the same margin on both sides
    const QString shown = FitLines(caption, Author->font(), room, 1);
    Author->setText(shown);
    Author->setToolTip(shown == caption ? QString() : caption);
    Author->setAccessibleName(caption);
    Author->adjustSize(); // the label is as wide as its text
    if (Author->width() > room) {
        Author->resize(room, Author->height());
    }
}

void frmMain::showInfo(const QString &text)
{
    Prompt::info(this, text);
}
