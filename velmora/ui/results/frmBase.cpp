#include "frmBase.h"
#include "ui_frmBase.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "results/resultsserver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// A read-only box looks it (the window's colour, not the white of a box to
// type into) and says so to a screen reader.
void setEditable(QLineEdit *box, bool editable)
{
    box->setReadOnly(!editable);
    QPalette p = box->palette();
    p.setColor(QPalette::Base,
               QApplication::palette(box).color(editable ? QPalette::Base : QPalette::Window));
    box->setPalette(p);
    box->setAccessibleDescription(editable ? QString() : QStringLiteral("только для чтения"));
}

std::shared_ptr<const BrowsedResults> chosenServer()
{
    const ResultsServerSetting setting = ResultsServer::setting();
    if (setting.connection.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<ResultsServer>(setting.connection);
}

} // namespace

frmBase::frmBase(QWidget *parent) : frmBase(chosenServer(), ResultsDatabase(), parent) {}

frmBase::frmBase(const ResultsDatabase &database, QWidget *parent)
    : frmBase(nullptr, database, parent)
{
}

frmBase::frmBase(std::shared_ptr<const BrowsedResults> server, const ResultsDatabase &local,
                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmBase>()), m_server(std::move(server)), m_local(local),
      m_showsServer(m_server != nullptr)
{
    // while a server is chosen, this computer's records wait for it, not for the file
    if (m_server) {
        m_local.setKeepsPending(false);
    }
    setup();
    load();
}

void frmBase::setup()
{
    ui->setupUi(this);
    setFixedSize(size());
    // centred on the screen, not over the main window
    windowhelpers::CentreOnScreen(this, parentWidget());

    // each text box is known by the field it shows; all but "Результат" are
    // read-only and look it, so that nobody tries to type into them
    m_boxes = {ui->txtName, ui->txtTitle, ui->txtTopic, ui->txtRight,
               ui->txtTime, ui->txtCount, ui->txtResult};
    const QStringList fields = ResultsDatabase::fieldNames();
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setObjectName(fields.at(i));
    }
    for (QLineEdit *box : std::as_const(m_boxes)) {
        setEditable(box, false);
    }

    connect(ui->cmdFirst, &QPushButton::clicked, this, [this] { move(&ResultsBrowser::first); });
    connect(ui->cmdPrevious, &QPushButton::clicked, this,
            [this] { move(&ResultsBrowser::previous); });
    connect(ui->cmdNext, &QPushButton::clicked, this, [this] { move(&ResultsBrowser::next); });
    connect(ui->cmdLast, &QPushButton::clicked, this, [this] { move(&ResultsBrowser::last); });
    connect(ui->cmdDelete, &QPushButton::clicked, this, &frmBase::deleteCurrent);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdSource, &QPushButton::clicked, this, [this] {
        if (storeEdit()) {
            showSource(!m_showsServer);
        }
    });
    ui->cmdSource->setVisible(m_server != nullptr);

    // the mapper-free boxes would take Esc as "undo"; here it closes the
    // window (storing the edit), like everywhere else
    for (QLineEdit *box : std::as_const(m_boxes)) {
        box->installEventFilter(this);
    }
}

frmBase::~frmBase()
{
    unload();
}

QString frmBase::currentKey() const
{
    return hasRecord() ? m_browser->record().key : QString();
}

int frmBase::recordCount() const
{
    int records = 0;
    if (m_browser && !m_browser->count(&records).isEmpty()) {
        return -1;
    }
    return records;
}

void frmBase::unload()
{
    // the browser holds the connection; it goes before the connection is removed
    m_browser.reset();
    m_connection.close();
}

void frmBase::load()
{
    unload();
    const BrowsedResults &source =
        m_showsServer ? *m_server : static_cast<const BrowsedResults &>(m_local);
    const windowhelpers::WaitCursor wait; // a server that does not answer is cut within its bound
    m_openError = source.open(m_connection);
    if (m_openError.isEmpty()) {
        m_browser = std::make_unique<ResultsBrowser>(m_connection.database());
        if (!m_browser->first().isEmpty()) {
            m_openError = QStringLiteral("Не удалось прочитать таблицу «%1» базы данных "
                                         "результатов.")
                              .arg(ResultsDatabase::tableName()) +
                          ResultsServer::explain(m_browser->lastError());
            m_browser.reset();
        }
    }
    showRecord();
    showSourceCaption();
}

void frmBase::showSource(bool server)
{
    if (server && !m_server) {
        return;
    }
    m_showsServer = server;
    m_errorShown = false;
    load();
    if (isVisible() && !m_openError.isEmpty()) {
        m_errorShown = true;
        Prompt::error(this, m_openError);
    }
}

void frmBase::showSourceCaption()
{
    QString caption =
        m_showsServer
            ? QStringLiteral("Записи сервера результатов.")
            : QStringLiteral("Записи этого компьютера (%1).").arg(ResultsDatabase::fileName());
    const BrowsedResults &home =
        m_server ? *m_server : static_cast<const BrowsedResults &>(m_local);
    const int waiting = home.pendingCount();
    if (waiting > 0) {
        caption += QStringLiteral(" Ждут записи%1: %2.")
                       .arg(m_server ? QStringLiteral(" на сервер") : QString())
                       .arg(waiting);
    }
    // set aside, never deleted: the teacher sees how many and why
    const QList<PendingResults::Refused> refused = home.refusedRecords();
    if (!refused.isEmpty()) {
        caption += QStringLiteral(" Не приняты%1: %2 (%3; файлы в папке «%4»).")
                       .arg(m_server ? QStringLiteral(" сервером") : QString())
                       .arg(refused.size())
                       .arg(refused.last().reason.simplified(),
                            QDir::toNativeSeparators(QFileInfo(refused.last().file).path()));
    }
    ui->lblSource->setText(caption);
    ui->cmdSource->setText(m_showsServer ? QStringLiteral("&Этот компьютер")
                                         : QStringLiteral("&Сервер"));
    ui->cmdSource->setAccessibleName(m_showsServer
                                         ? QStringLiteral("Показать записи этого компьютера")
                                         : QStringLiteral("Показать записи сервера"));
}

void frmBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_openError.isEmpty() && !m_errorShown) {
        m_errorShown = true;
        QTimer::singleShot(0, this, [this] { Prompt::error(this, m_openError); });
    }
}

void frmBase::showRecord()
{
    if (!hasRecord()) {
        for (QLineEdit *box : std::as_const(m_boxes)) {
            box->clear();
        }
        setEditable(ui->txtResult, false);
        return;
    }
    const ResultRecord &r = m_browser->record();
    const QStringList values{
        r.pupilName, r.testTitle,     r.testTopic, QString::number(r.rightCount),
        r.usedTime,  r.questionCount, r.result};
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setText(values.at(i));
        // a long name or title is read from its beginning, not scrolled to its end
        m_boxes[i]->setCursorPosition(0);
    }
    setEditable(ui->txtResult, true);
}

void frmBase::reportFailure(const QString &what)
{
    Prompt::error(this, what + ResultsServer::explain(m_browser->lastError()));
}

void frmBase::move(QString (ResultsBrowser::*step)())
{
    // an edit that could not be stored keeps its record current
    if (!m_browser || !storeEdit()) {
        return;
    }
    if (!((*m_browser).*step)().isEmpty()) {
        reportFailure(QStringLiteral("Не удалось прочитать запись базы данных результатов."));
    }
    showRecord();
}

bool frmBase::storeEdit()
{
    if (!hasRecord()) {
        return true;
    }
    const QString typed = ui->txtResult->text();
    if (typed == m_browser->record().result) {
        return true;
    }
    switch (m_browser->setResult(typed)) {
    case ResultsBrowser::Change::Done:
        return true;
    case ResultsBrowser::Change::Gone:
        // someone else deleted it meanwhile: there is nothing to change
        Prompt::error(this, QStringLiteral("Изменение поля «Результат» не сохранено: этой записи "
                                           "больше нет в базе данных результатов."));
        return true;
    case ResultsBrowser::Change::Failed:
        break;
    }
    // the text stays in the box, to be stored by the next try
    reportFailure(QStringLiteral("Изменение поля «Результат» не сохранено: базу данных "
                                 "результатов не удалось записать."));
    return false;
}

void frmBase::deleteCurrent()
{
    // without a current record there is nothing to delete
    if (!hasRecord() || !storeEdit()) {
        return;
    }
    if (m_browser->deleteRecord() == ResultsBrowser::Change::Failed) {
        reportFailure(QStringLiteral("Запись не удалена: базу данных результатов не "
                                     "удалось записать."));
    }
    showRecord();
}

bool frmBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmBase::done(int result)
{
    storeEdit();
    QDialog::done(result);
}
