/*
 * Shows the outcome of an import before a test is made from it. The constructor takes a finished
 * exchange::Imported: the summary line counts its questions and refusals, and a table model lists
 * its entries straight from that object, without a copy. Nothing is changed here; the dialog's
 * answer is its result code alone. The Imported has to stay alive and unchanged as long as the
 * dialog exists.
 */
#include "frmImport.h"

#include "common/windowhelpers.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The entries as rows: number, place in the file, question, what became of it.
class EntriesModel : public QAbstractTableModel
{
public:
    // Keeps a reference to entries, so the vector must outlive the model. Rows added later would
    // not reach the view, as no model signals are sent.
    explicit EntriesModel(const std::vector<exchange::Entry> &entries, QObject *parent)
        : QAbstractTableModel(parent), m_entries(entries)
    {
    }
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is the entry's position in the vector, which keeps the file's order. The index
        // has to be valid: the row is not checked here.
        const exchange::Entry &e = m_entries[size_t(index.row())];
        // The tooltip repeats the cell's text, so that a question or reason cut off by the
        // column's width can still be read.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            switch (index.column()) {
            case 0:
                return index.row() + 1;
            case 1:
                return e.where;
            case 2:
                return e.text;
            default:
                return e.reason.isEmpty() ? QStringLiteral("взят в тест")
                                          : QStringLiteral("не взят: ") + e.reason;
            }
        }
        if (role == Qt::ForegroundRole && index.column() == 3 && !e.reason.isEmpty()) {
            return QBrush(QColor(170, 0, 0));
        }
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return QVariant();
        }
        // Sections run from 0 to 3, matching columnCount() and the cases in data(); a new column
        // has to be added in all three places.
        static const QString names[] = {QStringLiteral("№"), QStringLiteral("Где в файле"),
                                        QStringLiteral("Вопрос"), QStringLiteral("Итог")};
        return names[section];
    }

private:
    const std::vector<exchange::Entry> &m_entries;
};

} // namespace

// The total is the sum of the two counts: 12 taken and 3 refused read as 15, 12 and 3.
QString frmImport::summary(qsizetype taken, qsizetype refused)
{
    QString text = QStringLiteral("Прочитано вопросов: %1. Взято в тест: %2. Не подходят: %3.")
                       .arg(taken + refused)
                       .arg(taken)
                       .arg(refused);
    // Tested first, so that a file with no questions at all (0 and 0) also gets the line saying
    // that no test can be made.
    if (taken == 0) {
        text += QStringLiteral("\nНи один вопрос не подходит для теста: создать тест нельзя.");
    } else if (refused > 0) {
        text += QStringLiteral("\nВопросы, которые не подходят, в тест не войдут; причина указана "
                               "в столбце «Итог».");
    }
    return text;
}

frmImport::frmImport(const exchange::Imported &imported, const QString &fileName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Импорт вопросов — %1").arg(QDir::toNativeSeparators(fileName)));
    resize(900, 520);

    lblSummary =
        new QLabel(summary(qsizetype(imported.questions.size()), imported.refused()), this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    if (!imported.notes.isEmpty()) {
        lblSummary->setText(lblSummary->text() + u'\n' + imported.notes.join(u'\n'));
    }

    lstQuestions = new QTableView(this);
    lstQuestions->setObjectName(QStringLiteral("lstQuestions"));
    lstQuestions->setAccessibleName(QStringLiteral("Прочитанные вопросы"));
    // A view does not own its model; the parent given here makes the model go with the table.
    lstQuestions->setModel(new EntriesModel(imported.entries, lstQuestions));
    lstQuestions->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstQuestions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstQuestions->verticalHeader()->hide();
    // one line per question, so that a long list shows many at once
    lstQuestions->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    lstQuestions->setWordWrap(false);
    QHeaderView *header = lstQuestions->horizontalHeader();
    header->setResizeContentsPrecision(200); // a long list is not measured row by row
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Not sized to its contents, or a long question would push the reason out of sight. It starts
    // at 300 pixels and can be dragged.
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->resizeSection(2, 300);
    header->setStretchLastSection(true); // the reason takes the rest
    lblSummary->setBuddy(lstQuestions);

    cmdNext = new QPushButton(QStringLiteral("Д&алее"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setDefault(true);
    // Agrees with the taken == 0 case of summary(): with nothing taken there is no going on, only
    // cancelling.
    cmdNext->setEnabled(!imported.questions.empty());
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdNext, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(lstQuestions, 1);
    layout->addLayout(buttons);
    windowhelpers::CentreOnScreen(this, parent);
}
