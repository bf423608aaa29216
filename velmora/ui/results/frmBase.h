// frmBase, the results database window.
#pragma once

#include "results/resultsbrowser.h"
#include "results/resultsdb.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QLineEdit;

namespace Ui {
class frmBase;
}

// The results database window: browses the stored runs one record at a time,
// lets the teacher correct "Результат" and delete records. Every opening runs
// the location steps of the database afresh. With a results server chosen it
// shows the server's table, and can switch to this computer's own file.
class frmBase : public QDialog
{
    Q_OBJECT
public:
    // The store chosen in the settings.
    explicit frmBase(QWidget *parent = nullptr);
    // This computer's file only.
    explicit frmBase(const ResultsDatabase &database, QWidget *parent = nullptr);
    // The server, with this computer's file a button away.
    frmBase(std::shared_ptr<const BrowsedResults> server, const ResultsDatabase &local,
            QWidget *parent = nullptr);
    ~frmBase() override;

    bool hasRecord() const { return m_browser && m_browser->hasRecord(); }
    // The key of the record shown; empty when there is none.
    QString currentKey() const;
    // The number of records; -1 when it cannot be read.
    int recordCount() const;
    // Why the database could not be opened; empty when it was.
    QString openError() const { return m_openError; }
    bool showsServer() const { return m_showsServer; }
    // Switches between the server and this computer's file.
    void showSource(bool server);

    // Closing by any way (button, Esc, close box) stores a pending edit first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setup();
    void load();
    void unload();
    void showRecord();
    void move(QString (ResultsBrowser::*step)());
    bool storeEdit();
    void deleteCurrent();
    void reportFailure(const QString &what);
    void showSourceCaption();

    std::unique_ptr<Ui::frmBase> ui;
    std::shared_ptr<const BrowsedResults> m_server;
    ResultsDatabase m_local;
    bool m_showsServer = false;
    ResultsConnection m_connection;
    std::unique_ptr<ResultsBrowser> m_browser;
    QList<QLineEdit *> m_boxes;
    QString m_openError;
    bool m_errorShown = false;
};
