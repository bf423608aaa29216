#include "frmBase.h"
#include "ui_frmBase.h"

#include "prompt.h"
#include "windowhelpers.h"

#include <QDataWidgetMapper>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

frmBase::frmBase(QWidget *parent) : frmBase(ResultsDatabase(), parent) {}

frmBase::frmBase(const ResultsDatabase &database, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmBase>()), m_database(database)
{
    ui->setupUi(this);
    setFixedSize(size());
    // centred on the screen, not over the main window
    windowhelpers::CentreOnScreen(this, parent);

    // each text box is known by the field it shows
    m_boxes = {ui->txtName, ui->txtTitle, ui->txtTopic, ui->txtRight,
               ui->txtTime, ui->txtCount, ui->txtResult};
    const QStringList fields = ResultsDatabase::fieldNames();
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setObjectName(fields.at(i));

    connect(ui->cmdFirst, &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(ui->cmdPrevious, &QPushButton::clicked, this,
            [this] { moveTo(m_current > 0 ? m_current - 1 : 0); });
    connect(ui->cmdNext, &QPushButton::clicked, this, [this] { moveTo(m_current + 1); });
    connect(ui->cmdLast, &QPushButton::clicked, this, [this] { moveTo(recordCount() - 1); });
    connect(ui->cmdDelete, &QPushButton::clicked, this, &frmBase::deleteCurrent);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    load();
}

frmBase::~frmBase()
{
    // the model and mapper hold the connection; they go before it is removed
    delete m_mapper;
    delete m_model;
    m_connection.close();
}

int frmBase::recordCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

void frmBase::load()
{
    m_openError = m_database.open(m_connection);
    if (m_openError.isEmpty()) {
        m_model = new ResultsTableModel(m_connection.database());
        if (!m_model->select()) {
            m_openError =
                QStringLiteral("Не удалось прочитать таблицу «%1» базы данных результатов.")
                    .arg(ResultsDatabase::tableName());
            delete m_model;
            m_model = nullptr;
        }
    }
    if (m_model) {
        m_mapper = new QDataWidgetMapper;
        m_mapper->setModel(m_model);
        m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
        for (int i = 0; i < m_boxes.size(); ++i)
            m_mapper->addMapping(m_boxes[i], i);
    }
    // the mapper's delegate would take Esc as "undo the edit"; here it closes
    // the window (storing the edit), like everywhere else
    for (QLineEdit *box : m_boxes)
        box->installEventFilter(this);
    showRow(0);
}

void frmBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_openError.isEmpty() && !m_errorShown) {
        m_errorShown = true;
        QTimer::singleShot(0, this, [this] { Prompt::error(this, m_openError); });
    }
}

void frmBase::showRow(int row)
{
    const int count = recordCount();
    if (count == 0) {
        m_current = -1;
        for (QLineEdit *box : m_boxes)
            box->clear();
        ui->txtResult->setReadOnly(true);
        return;
    }
    m_current = qBound(0, row, count - 1);
    m_mapper->setCurrentIndex(m_current);
    // a long name or title is read from its beginning, not scrolled to its end
    for (QLineEdit *box : m_boxes)
        box->setCursorPosition(0);
    ui->txtResult->setReadOnly(false);
}

void frmBase::moveTo(int row)
{
    // an edit that could not be stored keeps its record current
    if (storeEdit())
        showRow(row);
}

bool frmBase::storeEdit()
{
    if (!m_model || m_current < 0)
        return true;
    m_mapper->submit();
    if (!m_model->isDirty())
        return true;
    const int row = m_current;
    const QString typed = ui->txtResult->text();
    const bool stored = m_model->store();
    // storing reads the table again; the same record stays current
    showRow(row);
    if (!stored) {
        // the text stays in the box, to be stored by the next try
        ui->txtResult->setText(typed);
        Prompt::error(this, QStringLiteral("Изменение поля «Результат» не сохранено: базу данных "
                                           "результатов не удалось записать."));
    }
    return stored;
}

void frmBase::deleteCurrent()
{
    // without a current record there is nothing to delete
    if (!m_model || m_current < 0)
        return;
    if (!storeEdit())
        return;
    bool ok = true;
    const int next = m_model->deleteRecord(m_current, &ok);
    showRow(next);
    if (!ok)
        Prompt::error(this, QStringLiteral("Запись не удалена: базу данных результатов не "
                                           "удалось записать."));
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
