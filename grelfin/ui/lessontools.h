// LessonTools: the worksheet, picture file and check commands of the main window.
#pragma once

#include "segmentcheck.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <functional>

class QMenu;
class QWidget;

namespace grelfin {
class Drawing;
}

// The lesson tools of the main window: the worksheet (F9, F10), the picture
// as a file (F12) and checking the table against a reference picture (F7),
// also reached by the board's context menu. Commands that open a dialog run
// after the event that asked for them, so a key or menu event is over first.
class LessonTools : public QObject
{
    Q_OBJECT

public:
    // beforeCommand runs before each command (the main window commits a cell
    // being typed in).
    LessonTools(QWidget *window, grelfin::Drawing &drawing, QWidget *board,
                std::function<void()> beforeCommand);
    ~LessonTools() override;

    // F7: ends a running check, else asks for the reference and checks.
    void Check();
    // F9 (printer, PDF without one) and F10 (PDF).
    void Worksheet(bool toPdf);
    // F12.
    void SavePicture();

    bool checking() const { return m_checking; }
    const grelfin::segmentcheck::Result &checkResult() const { return m_result; }
    // Puts the board back as it was before the check.
    void leaveCheck();

    // The board's context menu, as it is shown now.
    QMenu *buildMenu(QWidget *parent);

    static QString checkDialogTitle() { return QStringLiteral("Проверка по образцу"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startCheck();
    void showMenu(QPoint at);
    void later(std::function<void()> command);

    QWidget *m_window;
    grelfin::Drawing &m_drawing;
    QWidget *m_board;
    std::function<void()> m_beforeCommand;

    bool m_commandPending = false;
    bool m_checking = false;
    grelfin::segmentcheck::Result m_result;
    QImage m_savedBoard;
    QPoint m_savedPen;
    QString m_savedDescription;
};
