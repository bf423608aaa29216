// frmServer, the window that sets the results server.
#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// "Сервер результатов": the teacher names the PostgreSQL server that keeps
// the results of every computer, tries the connection and stores it in the
// settings. Never a password: libpq reads it from its own files.
class frmServer : public QDialog
{
    Q_OBJECT
public:
    explicit frmServer(QWidget *parent = nullptr);

    // Tries the text in the box and shows what works or what failed; ""
    // when connected, else what failed.
    QString tryConnection();
    // Stores the text (after a try) and closes; an empty text means this
    // computer's own file.
    void accept() override;

private:
    QHBoxLayout *buildButtons();
    void showOrigin();
    // The check's result, on screen and for a screen reader.
    void showStatus(const QString &text);

    QLineEdit *txtConnection;
    QLabel *lblOrigin;
    QLabel *lblStatus;
    QPushButton *cmdTry;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
