// Form1, the main window: point table, board and command buttons.
#pragma once

#include "drawing.h"
#include "keys.h"

#include <QPoint>
#include <QWidget>
#include <memory>

namespace Ui {
class Form1;
}
class Form2;
class LessonTools;
class QKeyEvent;

// The main window: the point table, the board, the mode picture and the
// command buttons. Every command is a handler named after its control; the
// state they share lives in drawing() (see drawing.h).
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    grelfin::Drawing &drawing() { return m_drawing; }
    Form2 *helpWindow() const { return m_helpWindow; }
    LessonTools *lessonTools() const { return m_lessonTools; }

    // --- command handlers ---
    void SpeedButton1Click();  // "Загрузить": save question, then load
    void SpeedButton2Click();  // "Очистить": save question, then clear
    void SpeedButton3Click();  // "Сохранить"
    void SpeedButton4Click();  // "Нарисовать"
    void SpeedButton5Click();  // "Печатать"
    void SpeedButton6Click();  // grid larger
    void SpeedButton7Click();  // grid smaller
    void SpeedButton9Click();  // window up
    void SpeedButton10Click(); // window down
    void SpeedButton11Click(); // window right
    void SpeedButton12Click(); // window left
    void SpeedButton13Click(); // "?"
    void Image2Click();        // table / board mode switch
    void StringGrid1Click();   // a table cell was chosen

    // The key preview; returns true when the key has a command. The key still
    // goes on to the focused control, and the command runs right after that
    // delivery (queued), exactly once.
    bool FormKeyDown(int key);
    // The one place where a key's command is carried out.
    void runKeyCommand(grelfin::KeyCommand command);

    // --- table operations with their dialogs ---
    void SaveQuestion(); // asks to save unsaved points; OK saves
    void SaveTable();
    void LoadTable();
    // A table handed over at start (a double click on it): loaded as the
    // "Загрузить" button loads, the save question first, without the dialog.
    void LoadTableFile(const QString &path);
    void ClearTable();

    // --- board mouse, in board pixels ---
    void Image1MouseDown(int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp(int X, int Y);

    // Dialog texts.
    static QString saveTitle() { return QStringLiteral("Сохранение таблицы"); }
    static QString openTitle() { return QStringLiteral("Загрузка таблиц"); }
    static QString tableFilter() { return QStringLiteral("*.kpt (*.kpt)"); }
    static QString saveQuestionText() { return QStringLiteral("Есть рисунок. Сохранить его?"); }
    static QString zoomInRefusedText();

protected:
    // Prints grid, picture and coordinate list (the print command, F11).
    void PrintPicture();
    // Opens the help window (the "?" button, F1).
    void ShowHelp();
    // Hides the help window (Esc).
    void HideHelp();
    // Closing: the save question, then "pic" is rewritten. It cannot be cancelled.
    void FormClose();

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void setupControls();
    void setupTable();
    void setupBoard();
    void setupButtons();
    // Loads "tr35.bmp" (board mode) or "tr11.bmp" into Image2; "" or the
    // message that it is missing.
    [[nodiscard]] QString showModePicture(bool boardMode);
    // The same, telling a missing picture once per run.
    void setModePicture(bool boardMode);
    static QString modePictureName(bool boardMode);
    static QString missingPictureText(const QString &name);
    void reportFitFailure(grelfin::Drawing::FitResult fit);
    // A cell being typed in counts before a command runs, as if already entered.
    void commitTyping();
    // Ends a mouse stroke under way before a command redraws the board.
    void endStroke();

    std::unique_ptr<Ui::Form1> ui;
    grelfin::Drawing m_drawing;
    Form2 *m_helpWindow = nullptr;

    // mouse strokes on the board
    bool Dragging = false;
    QPoint Anchor;
    QPoint RubberEnd;

    // the key event last seen by the preview and where it was first delivered,
    // so a key passed on to parent widgets is handled once
    const QKeyEvent *m_lastKey = nullptr;
    QObject *m_lastKeyTarget = nullptr;
    QStringList m_reportedPictures;
    // what went wrong at start-up, told once the window is shown
    QString m_startupProblems;

    // worksheet, picture file and check (F7, F9, F10, F12, the board's menu)
    LessonTools *m_lessonTools = nullptr;
};
