/*
 * Runs the worksheet, picture and check commands for a window and its board. Commands that open a
 * dialog pass through later(), which queues them and lets one run at a time. A check paints its
 * result straight into the shared board image, so startCheck() first stores the image, pen
 * position and description, and leaveCheck() puts them back. While a check is on, an
 * application-wide event filter ends it as soon as the user does something else in the window.
 */
#include "lessontools.h"

#include "drawing.h"
#include "picturefiles.h"
#include "prompt.h"
#include "worksheetprint.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace segmentcheck = grelfin::segmentcheck;
namespace Prompt = grelfin::Prompt;

namespace {
// Appends to the texts the control already has, so those must be set before this runs. A name that
// matches no child is skipped.
void addHint(QWidget *window, const char *button, const QString &line)
{
    // a screen reader hears the hint too
    if (QWidget *widget = window->findChild<QWidget *>(QLatin1String(button))) {
        widget->setToolTip(widget->toolTip() + QLatin1Char('\n') + line);
        widget->setAccessibleDescription(widget->accessibleDescription() + QStringLiteral("; ") +
                                         line);
    }
}
} // namespace

LessonTools::LessonTools(QWidget *window, grelfin::Drawing &drawing, QWidget *board,
                         std::function<void()> beforeCommand)
    : QObject(window), m_window(window), m_drawing(drawing), m_board(board),
      m_beforeCommand(std::move(beforeCommand))
{
    addHint(window, "SpeedButton1", QStringLiteral("проверить по образцу (F7)"));
    addHint(window, "SpeedButton3", QStringLiteral("рисунок в PNG, SVG, PDF (F12)"));
    addHint(window, "SpeedButton5", QStringLiteral("лист задания (F9), в PDF (F10)"));

    board->setAccessibleDescription(board->accessibleDescription() +
                                    QStringLiteral("; правая кнопка мыши открывает меню: лист "
                                                   "задания, рисунок в файл, проверка"));
    board->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(board, &QWidget::customContextMenuRequested, this, &LessonTools::showMenu);
    // Installed on the application, the filter sees a key or mouse press before the target widget
    // does, whichever control that is.
    qApp->installEventFilter(this);
}

LessonTools::~LessonTools()
{
    qApp->removeEventFilter(this);
}

void LessonTools::later(std::function<void()> command)
{
    // one at a time: a key pressed twice opens one dialog, not a second over it
    if (m_commandPending) {
        return;
    }
    // Stays set until the command returns, so requests made while its dialog is open are dropped,
    // not queued up.
    m_commandPending = true;
    // A zero timer fires once control is back in the event loop. With this object as its context,
    // the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, command = std::move(command)] {
        if (m_beforeCommand) {
            m_beforeCommand();
        }
        command();
        m_commandPending = false;
    });
}

void LessonTools::Check()
{
    if (m_checking) {
        // Ending a check opens no dialog, so it is done at once and not queued.
        leaveCheck();
        return;
    }
    later([this] { startCheck(); });
}

void LessonTools::Worksheet(bool toPdf)
{
    // Needed for the menu path: a popup menu is a window of its own, so eventFilter() does not end
    // the check for a choice made there, and the check colours would still be on the board.
    leaveCheck();
    later([this, toPdf] { grelfin::worksheetprint::PrintWorksheet(m_window, m_drawing, toPdf); });
}

void LessonTools::SavePicture()
{
    leaveCheck();
    later([this] { grelfin::picturefiles::SavePicture(m_window, m_drawing); });
}

void LessonTools::startCheck()
{
    // A second start would store the board with the check colours on it as the picture to go back
    // to.
    if (m_checking) {
        return;
    }
    // the folder and filter of the load dialog
    const QString pict = m_drawing.pictFolder();
    const QString path = Prompt::openFileReadOnly(
        m_window, checkDialogTitle(), QFileInfo(pict).isDir() ? pict : m_drawing.StartFolder,
        QStringLiteral("*.kpt (*.kpt)"));
    if (path.isEmpty()) {
        return;
    }
    QList<segmentcheck::Row> reference;
    const QString failure = segmentcheck::loadReference(path, &reference);
    if (!failure.isEmpty()) {
        Prompt::error(m_window, failure);
        return;
    }
    const grelfin::PointTable &table = m_drawing.table();
    m_result = segmentcheck::compare(
        segmentcheck::segments(reference),
        segmentcheck::segments(segmentcheck::tableRows(table, table.CountPoints())));

    // Must be taken before anything is painted. QImage shares its pixels until one copy is written
    // to, so the painter below detaches the board's image and leaves this one unchanged.
    m_savedBoard = m_drawing.board();
    m_savedPen = m_drawing.penPos();
    m_savedDescription = m_board->accessibleDescription();
    m_checking = true;
    // what the colours show, for those who cannot see them
    m_board->setAccessibleDescription(
        QStringLiteral("Проверка по образцу. %1. Совпавшие отрезки показаны цветом рисунка, "
                       "недостающие зелёным пунктиром, лишние красным. F7 заканчивает "
                       "проверку.")
            .arg(segmentcheck::summary(m_result)));
    {
        // The inner block ends the painter before boardUpdated() announces the new picture.
        QImage &board = m_drawing.board();
        QPainter painter(&board);
        const grelfin::View view =
            segmentcheck::checkView(m_result, grelfin::Drawing::BoardWidth,
                                    grelfin::Drawing::BoardHeight, grelfin::Drawing::Margin);
        segmentcheck::paintCheck(painter, view, m_result, grelfin::Drawing::BoardWidth,
                                 grelfin::Drawing::BoardHeight);
    }
    m_drawing.boardUpdated();
    Prompt::info(m_window, segmentcheck::summary(m_result));
}

void LessonTools::leaveCheck()
{
    if (!m_checking) {
        return;
    }
    // Cleared first, so further calls do nothing until the next check starts.
    m_checking = false;
    m_board->setAccessibleDescription(m_savedDescription);
    // The whole image is replaced, so anything painted on the board since the check began goes
    // too.
    m_drawing.board() = m_savedBoard;
    m_drawing.setPenPos(m_savedPen);
    m_savedBoard = QImage();
    m_drawing.boardUpdated();
}

QMenu *LessonTools::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mnuBoard"));
    menu->setAccessibleName(QStringLiteral("Меню доски"));
    const auto add = [&](const char *name, const QString &text, const QString &key,
                         std::function<void()> command) {
        // QMenu shows the text after the tab in its shortcut column but binds no key to it.
        QAction *action = menu->addAction(text + QLatin1Char('\t') + key);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, std::move(command));
    };
    // The caption is fixed when the menu is built, which is why showMenu() builds a new one each
    // time.
    add("mnuCheck",
        m_checking ? QStringLiteral("Закончить проверку")
                   : QStringLiteral("Проверить по образцу..."),
        QStringLiteral("F7"), [this] { Check(); });
    menu->addSeparator();
    add("mnuWorksheet", QStringLiteral("Лист задания на принтер"), QStringLiteral("F9"),
        [this] { Worksheet(false); });
    add("mnuWorksheetPdf", QStringLiteral("Лист задания в PDF..."), QStringLiteral("F10"),
        [this] { Worksheet(true); });
    add("mnuSavePicture", QStringLiteral("Сохранить рисунок в файл..."), QStringLiteral("F12"),
        [this] { SavePicture(); });
    return menu;
}

void LessonTools::showMenu(QPoint at)
{
    QMenu *menu = buildMenu(m_window);
    // The menu is a child of the window; without this, one more would be kept for every right
    // click until the window is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_board->mapToGlobal(at));
}

bool LessonTools::eventFilter(QObject *watched, QEvent *event)
{
    // This filter only watches: it returns false on every path, so the event still reaches its
    // target.
    if (!m_checking || !watched->isWidgetType()) {
        return false;
    }
    QWidget *widget = static_cast<QWidget *>(watched);
    // Input in menus and dialogs does not end the check. Otherwise a click on "Закончить проверку"
    // would end it on the press, and Check(), finding none running, would start a new one.
    if (widget->window() != m_window) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A modifier pressed alone is not yet a command, so the check stays on until the key that
        // follows it.
        const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control ||
                                  key == Qt::Key_Alt || key == Qt::Key_Meta;
        // F7 ends the check itself; any other key or command first brings the
        // board back, so it acts on the picture as it was
        if (key != Qt::Key_F7 && !modifierOnly) {
            leaveCheck();
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // the right button on the board opens the menu, which offers the end of the check
        if (!(widget == m_board && mouse->button() == Qt::RightButton)) {
            leaveCheck();
        }
    }
    return false;
}
