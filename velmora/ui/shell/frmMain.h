// frmMain, the main window: the test catalogue, the menus and their commands.
#pragma once

// Command handlers of the main window, one per command:
//   mnuNew_Click()       "Тест" / "&Создать тест", Ctrl+N         (pupil mode: off)
//   mnuRedact_Click()    "Тест" / "&Редактирование теста", Ctrl+A (pupil mode: off)
//   mnuImport_Click()    "Тест" / "&Импорт вопросов…", Ctrl+I     (pupil mode: off)
//   mnuExport_Click()    "Тест" / "&Экспорт теста…", Ctrl+E       (pupil mode: off)
//   mnuPrint_Click()     "Тест" / "&Печать теста…", Ctrl+P        (pupil mode: off)
//   mnuEnd_Click()       "Тест" / "&Выход", Ctrl+Q; also cmdEnd, Esc, the close box
//   mnuAddTest_Click()   "Тестирование" / "&Добавить тест", Ctrl+F1; also cmdAddNewTest
//   mnuBeginTest_Click() "Тестирование" / "&Начать тестирование", F12; also
//                        cmdBeginTest, Enter, a double click on spis
//   mnuBase_Click()      "Дополнительно" / "&База данных результатов", F7 (pupil mode: off)
//   mnuServer_Click()    "Дополнительно" / "Сервер результатов…"    (pupil mode: off)
//   mnuSummary_Click()   "Дополнительно" / "Сводная таблица результатов", Shift+F7
//                        (pupil mode: off)
//   mnuOptions_Click()   "Дополнительно" / "Настройки", F11          (pupil mode: off)
//   mnuHelp_Click()      "Помощь" / "&Справка", F1
//   mnuAbout_Click()     "Помощь" / "О &программе", F2
//   mnuMail_Click()      "Помощь" / "Письмо автору", Ctrl+Ins
//   mnuWeb_Click()       "Помощь" / "Домашняя страничка", Shift+Ins; also
//                        services.openWebPage (the product label of the test window)
//   mnuSearch_Click()    button "По&иск теста" (Комманда1)
//   cmdClearSpis_Click() button "О&чистить список"                  (pupil mode: off)
//   showAccessWindow()   at load, when "Options"/"Pass" is "1"

#include "common/filedialog.h"
#include "documents/clsINI.h"
#include "shell/mdlMenu.h"
#include "taking/testrunservices.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class ChosenResultsStore;
class QAction;
class QLabel;
class QListWidget;
class QPushButton;

namespace Ui {
class frmMain;
}

class frmMain : public QMainWindow, private mdlMenu::Window
{
    Q_OBJECT
public:
    // Builds the window and performs its load: the test list, then the
    // access window when teacher access is on. Call before show().
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Fields other windows read and write.
    QString a;  // file name chosen in the new-test save dialog
    QString b;  // full path of the new test file
    QString a1; // file name chosen in the add-test dialog
    QString b1; // the test being added, or the test to run
    QString a2; // file name chosen by the edit command
    QString b2; // full path of the test being edited
    SharedFileDialog dlg;
    clsINI rdtest;
    TestRunServices services;

    QListWidget *spis = nullptr;
    QLabel *tema = nullptr;
    QLabel *Author = nullptr;

    mdlMenu &catalogue() { return m_catalogue; }

    // Pupil mode disables the teacher commands, their shortcuts too.
    void setPupilMode(bool on);
    bool pupilMode() const { return m_pupilMode; }

    void mnuNew_Click();
    void mnuRedact_Click();
    void mnuImport_Click();
    void mnuExport_Click();
    void mnuPrint_Click();
    void mnuEnd_Click();
    void mnuAddTest_Click();
    void mnuBeginTest_Click();
    void mnuBase_Click();
    void mnuServer_Click();
    void mnuSummary_Click();
    void mnuOptions_Click();
    void mnuHelp_Click();
    void mnuAbout_Click();
    void mnuMail_Click();
    void mnuWeb_Click();
    void mnuSearch_Click();
    void cmdClearSpis_Click();
    void showAccessWindow();
    // A test file handed over at start (a double click on it): selected when
    // listed already, else added by the rules of the add-test command and
    // selected; a missing file is reported.
    void openTestFile(const QString &path);

    static QString testNotFoundMessage();
    // Shown at start when the settings file exists but cannot be read.
    static QString unreadableSettingsMessage(const QString &reason);

Q_SIGNALS:
    // The main window was closed: the program ends.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectMenus();
    void connectButtonsAndList();
    void Form_Load();
    void spis_Click();
    void enterPressed();

    // mdlMenu::Window
    QStringList listItems() const override;
    void appendItem(const QString &title) override;
    void appendItems(const QStringList &titles) override;
    void clearItems() override;
    QString currentText() const override;
    QString testPath() const override;
    void setTopicCaption(const QString &caption) override;
    void setAuthorCaption(const QString &caption) override;
    void showInfo(const QString &text) override;

    std::unique_ptr<Ui::frmMain> ui;
    mdlMenu m_catalogue;
    bool m_pupilMode = false;
    std::unique_ptr<ChosenResultsStore> m_results;
    QAction *mnuResultSummary = nullptr;
    QAction *mnuTestImport = nullptr;
    QAction *mnuTestExport = nullptr;
    QAction *mnuTestPrint = nullptr;
    // The file of the test selected in the list; "" when none is.
    QString selectedTestPath() const;
};
