#pragma once

#include "resultsdb.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QDataWidgetMapper;
class QLineEdit;

namespace Ui {
class frmBase;
}

// The results database window: browses the stored runs one record at a time,
// lets the teacher correct "Результат" and delete records. Every opening runs
// the location steps of the database afresh.
class frmBase : public QDialog
{
    Q_OBJECT
public:
    explicit frmBase(QWidget *parent = nullptr);
    explicit frmBase(const ResultsDatabase &database, QWidget *parent = nullptr);
    ~frmBase() override;

    // The row of the current record, -1 when there is none.
    int currentRow() const { return m_current; }
    int recordCount() const;
    // Why the database could not be opened; empty when it was.
    QString openError() const { return m_openError; }

    // Closing by any way (button, Esc, close box) stores a pending edit first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void moveTo(int row);
    void showRow(int row);
    bool storeEdit();
    void deleteCurrent();

    std::unique_ptr<Ui::frmBase> ui;
    ResultsDatabase m_database;
    ResultsConnection m_connection;
    ResultsTableModel *m_model = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    QList<QLineEdit *> m_boxes;
    int m_current = -1;
    QString m_openError;
    bool m_errorShown = false;
};
