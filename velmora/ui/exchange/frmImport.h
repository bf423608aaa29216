// frmImport, the preview of imported questions: what came in and what did not.
#pragma once

#include "exchange/imported.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// Lists every question read from the file, in the file's order: those taken
// and, with the reason, those that do not fit a test. "Д&алее" goes on to
// the test's header when at least one question was taken.
class frmImport : public QDialog
{
    Q_OBJECT
public:
    frmImport(const exchange::Imported &imported, const QString &fileName,
              QWidget *parent = nullptr);

    // The summary line above the list.
    static QString summary(qsizetype taken, qsizetype refused);

private:
    QLabel *lblSummary = nullptr;
    QTableView *lstQuestions = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdCancel = nullptr;
};
