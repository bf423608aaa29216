#include "Form1.h"
#include "ui_Form1.h"

#include "Form2.h"
#include "fileopen.h"
#include "glyphs.h"
#include "keys.h"
#include "lessontools.h"
#include "mouseentry.h"
#include "printing.h"
#include "prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

using grelfin::Drawing;
using grelfin::KeyCommand;
namespace Prompt = grelfin::Prompt;

namespace {
// Buttons draw their text with ButtonText and labels with WindowText, so both roles are set and
// one helper serves either kind of widget.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed pixel layout
// whatever the screen's DPI.
QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
} // namespace

// CustomizeWindowHint drops the default title bar controls, so the ones wanted are listed. There
// is no maximize button among them, which suits the fixed size set in setupControls.
Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::Form1>())
{
    ui->setupUi(this);
    // This order matters: setupControls sets the title that FormCreate takes as caption prefix,
    // and connects the signals through which FormCreate's changes to m_drawing reach the label and
    // the title.
    setupControls();
    FormCreate();
    // The help window is a child of this form, so Qt deletes it together with the form and the
    // destructor leaves it alone.
    m_helpWindow = new Form2(this);
    m_helpWindow->hide();
    qApp->installEventFilter(this);

    // lesson tools; their filter comes after the key preview's, so it sees a
    // key first and ends a check before any other command runs
    m_lessonTools = new LessonTools(this, m_drawing, ui->Image1, [this] { commitTyping(); });
}

Form1::~Form1()
{
    // The filter sits on the application and sees events for all its objects. It is taken off
    // before the members it uses are destroyed.
    qApp->removeEventFilter(this);
}

void Form1::setupControls()
{
    setFixedSize(559, 422);
    setWindowTitle(QStringLiteral("Рисуем по координатам. "));
    setFont(pixelFont(QStringLiteral("Arial"), 11));
    setupTable();
    setupBoard();
    setupButtons();
}

void Form1::setupTable()
{
    QTableView *grid = ui->StringGrid1;
    grid->setModel(&m_drawing.table());
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumSectionSize(16);
    grid->horizontalHeader()->setDefaultSectionSize(33);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setFixedHeight(16);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->verticalHeader()->setMinimumSectionSize(16);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // F2 is the save key here, so it does not also open the cell editor
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    QPalette silver = grid->palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    grid->setPalette(silver);
    grid->setAccessibleName(QStringLiteral("Таблица точек"));
    grid->setAccessibleDescription(
        QStringLiteral("Столбцы X, Y и отметка начала новой линии; до 255 строк"));
    // the first cell is current from the start, so the table taking the focus
    // is no cell change and leaves board mode alone
    grid->setCurrentIndex(m_drawing.table().index(0, 0));
    connect(grid, &QTableView::clicked, this, &Form1::StringGrid1Click);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Form1::StringGrid1Click);
    // a typed change is a change of the picture, so closing asks to save it
    connect(&m_drawing.table(), &grelfin::PointTable::cellEdited, this,
            [this] { m_drawing.Modified = true; });
}

void Form1::setupBoard()
{
    ui->Image1->setFixedSize(Drawing::BoardWidth, Drawing::BoardHeight);
    ui->Image1->setImage(&m_drawing.board());
    // a click on the board ends typing in a cell before a stroke can fill it
    ui->Image1->setFocusPolicy(Qt::ClickFocus);
    connect(&m_drawing, &Drawing::boardChanged, ui->Image1, qOverload<>(&QWidget::update));
    connect(ui->Image1, &BoardView::mouseDown, this,
            [this](QPoint at) { Image1MouseDown(at.x(), at.y()); });
    connect(ui->Image1, &BoardView::mouseMove, this,
            [this](QPoint at) { Image1MouseMove(at.x(), at.y()); });
    connect(ui->Image1, &BoardView::mouseUp, this,
            [this](QPoint at) { Image1MouseUp(at.x(), at.y()); });

    connect(&m_drawing, &Drawing::countLabelChanged, ui->Label1, &QLabel::setText);
    connect(&m_drawing, &Drawing::captionChanged, this, &QWidget::setWindowTitle);

    ui->Label1->setFont(pixelFont(QStringLiteral("Arial"), 12));
    setTextColour(ui->Label1, QColor(128, 0, 128));
    // the label grows to its text inside the bevel, as an auto-sized label does
    ui->Label1->resize(62, 15);
    ui->Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->Label1->setAccessibleDescription(QStringLiteral("в таблице"));
}

// The mode picture, the picture buttons and the captioned buttons; every
// button ends typing in a cell before its command runs.
void Form1::setupButtons()
{
    ui->Image2->setIconSize(QSize(25, 25));
    ui->Image2->setAutoRaise(true);
    ui->Image2->setAccessibleName(QStringLiteral("Таблица / доска"));
    connect(ui->Image2, &QToolButton::clicked, this, &Form1::Image2Click);

    // picture buttons
    const struct
    {
        QToolButton *button;
        QIcon icon;
        void (Form1::*handler)();
    } pictures[] = {
        {ui->SpeedButton11, glyphs::arrow(Qt::RightArrow), &Form1::SpeedButton11Click},
        {ui->SpeedButton12, glyphs::arrow(Qt::LeftArrow), &Form1::SpeedButton12Click},
        {ui->SpeedButton9, glyphs::arrow(Qt::UpArrow), &Form1::SpeedButton9Click},
        {ui->SpeedButton10, glyphs::arrow(Qt::DownArrow), &Form1::SpeedButton10Click},
        {ui->SpeedButton6, glyphs::triangle(true), &Form1::SpeedButton6Click},
        {ui->SpeedButton7, glyphs::triangle(false), &Form1::SpeedButton7Click},
    };
    for (const auto &picture : pictures) {
        picture.button->setIcon(picture.icon);
        picture.button->setIconSize(picture.icon.availableSizes().value(0, QSize(19, 19)));
        picture.button->setAccessibleName(picture.button->toolTip());
        connect(picture.button, &QToolButton::clicked, this, [this, handler = picture.handler] {
            commitTyping();
            (this->*handler)();
        });
    }

    // captioned buttons
    const QColor maroon(128, 0, 0), navy(0, 0, 128), blue(0, 0, 255);
    const struct
    {
        QToolButton *button;
        QColor colour;
        QString family;
        void (Form1::*handler)();
    } captions[] = {
        {ui->SpeedButton1, maroon, QStringLiteral("Sans Serif"), &Form1::SpeedButton1Click},
        {ui->SpeedButton3, maroon, QStringLiteral("Sans Serif"), &Form1::SpeedButton3Click},
        {ui->SpeedButton4, navy, QStringLiteral("Sans Serif"), &Form1::SpeedButton4Click},
        {ui->SpeedButton2, navy, QStringLiteral("Arial"), &Form1::SpeedButton2Click},
        {ui->SpeedButton5, blue, QStringLiteral("Sans Serif"), &Form1::SpeedButton5Click},
    };
    for (const auto &caption : captions) {
        caption.button->setFont(pixelFont(caption.family, 11));
        setTextColour(caption.button, caption.colour);
        caption.button->setAccessibleName(caption.button->text());
        caption.button->setAccessibleDescription(caption.button->toolTip());
        connect(caption.button, &QToolButton::clicked, this, [this, handler = caption.handler] {
            commitTyping();
            (this->*handler)();
        });
    }
    ui->SpeedButton13->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    setTextColour(ui->SpeedButton13, maroon);
    ui->SpeedButton13->setAccessibleName(QStringLiteral("Помощь"));
    connect(ui->SpeedButton13, &QToolButton::clicked, this, [this] {
        commitTyping();
        SpeedButton13Click();
    });
}

void Form1::FormCreate()
{
    // the table's titles are fixed in its header
    m_drawing.ClearBoard();
    m_drawing.startupView();
    m_drawing.DrawGrid();
    m_drawing.StartFolder = QDir::currentPath();
    m_drawing.CaptionPrefix = windowTitle();
    m_drawing.setCaption(windowTitle());
    m_drawing.BoardMode = true;

    QStringList problems;
    const QString pic = m_drawing.readPicFile();
    if (!pic.isEmpty()) {
        problems << pic;
    }
    if (const QString missing = showModePicture(true); !missing.isEmpty()) {
        m_reportedPictures << modePictureName(true);
        problems << missing;
    }

    m_drawing.NextRow = 1;
    m_drawing.FirstEmptyRow = 1;
    m_drawing.refreshLabel();
    m_drawing.Modified = false;
    // told once the window is on the screen, so the box stands over it
    m_startupProblems = problems.join(QLatin1Char('\n'));
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_startupProblems.isEmpty()) {
        return;
    }
    QTimer::singleShot(0, this, [this, text = std::exchange(m_startupProblems, QString())] {
        Prompt::error(this, text);
    });
}

QString Form1::modePictureName(bool boardMode)
{
    return boardMode ? QStringLiteral("tr35.bmp") : QStringLiteral("tr11.bmp");
}

QString Form1::missingPictureText(const QString &name)
{
    return QStringLiteral("Не удалось открыть файл «%1» с картинкой режима.").arg(name);
}

QString Form1::showModePicture(bool boardMode)
{
    // only a regular file is read, so a FIFO in its place cannot hold the window
    QPixmap picture;
    QFile file;
    if (grelfin::openRegularFile(file,
                                 QDir(m_drawing.StartFolder).filePath(modePictureName(boardMode)))
            .isEmpty()) {
        picture = QPixmap::fromImage(QImageReader(&file).read());
    }
    ui->Image2->setAccessibleName(boardMode ? QStringLiteral("Режим: доска")
                                            : QStringLiteral("Режим: таблица"));
    if (picture.isNull()) {
        ui->Image2->setIcon(QIcon());
        ui->Image2->setText(boardMode ? QStringLiteral("Д") : QStringLiteral("Т"));
        return missingPictureText(modePictureName(boardMode));
    }
    ui->Image2->setText(QString());
    ui->Image2->setIcon(QIcon(picture));
    return QString();
}

// --- commands --------------------------------------------------------------

void Form1::SpeedButton1Click()
{
    // SaveQuestion gives no answer back, so loading goes on whether the user saved or declined.
    SaveQuestion();
    LoadTable();
}

void Form1::SpeedButton2Click()
{
    SaveQuestion();
    ClearTable();
}

void Form1::SpeedButton3Click()
{
    SaveTable();
}

void Form1::SpeedButton4Click()
{
    reportFitFailure(m_drawing.DrawCommand());
}

void Form1::SpeedButton5Click()
{
    PrintPicture();
}

void Form1::SpeedButton6Click()
{
    if (!m_drawing.ZoomIn()) {
        Prompt::info(this, zoomInRefusedText());
    }
}

void Form1::SpeedButton7Click()
{
    m_drawing.ZoomOut();
}

void Form1::SpeedButton9Click()
{
    // Up is +1 here, the reverse of widget pixels, where y grows downward.
    m_drawing.MoveWindow(0, +1);
}

void Form1::SpeedButton10Click()
{
    m_drawing.MoveWindow(0, -1);
}

void Form1::SpeedButton11Click()
{
    m_drawing.MoveWindow(+1, 0);
}

void Form1::SpeedButton12Click()
{
    m_drawing.MoveWindow(-1, 0);
}

void Form1::SpeedButton13Click()
{
    ShowHelp();
}

void Form1::PrintPicture()
{
    grelfin::printing::PrintPicture(this, m_drawing);
}

void Form1::ShowHelp()
{
    const QString failure = m_helpWindow->ShowHelp(m_drawing.StartFolder);
    if (!failure.isEmpty()) {
        Prompt::error(this, failure);
    }
}

void Form1::HideHelp()
{
    if (m_helpWindow) {
        m_helpWindow->hide();
    }
}

void Form1::Image2Click()
{
    m_drawing.BoardMode = !m_drawing.BoardMode;
    if (m_drawing.BoardMode) {
        m_drawing.NextRow = static_cast<uint8_t>(m_drawing.FirstEmptyRow);
    }
    setModePicture(m_drawing.BoardMode);
    ui->Image2->setToolTip(m_drawing.BoardMode ? QStringLiteral("Переключение на таблицу")
                                               : QStringLiteral("Переключение на доску"));
}

void Form1::StringGrid1Click()
{
    if (m_drawing.BoardMode || ui->Image2->icon().isNull()) {
        setModePicture(false);
    }
    m_drawing.BoardMode = false;
    const QModelIndex current = ui->StringGrid1->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const int row = current.row() + 1;
    if (row > m_drawing.FirstEmptyRow - 1) {
        return;
    }
    m_drawing.HighlightSegment(row);
}

void Form1::setModePicture(bool boardMode)
{
    const QString missing = showModePicture(boardMode);
    if (missing.isEmpty()) {
        return;
    }
    // a missing picture is told once; the mode changes all the same
    const QString name = modePictureName(boardMode);
    if (m_reportedPictures.contains(name)) {
        return;
    }
    m_reportedPictures << name;
    Prompt::error(this, missing);
}

void Form1::reportFitFailure(Drawing::FitResult fit)
{
    if (fit == Drawing::FitResult::ZeroSize) {
        Prompt::error(this, Drawing::zeroSizeMessage());
    }
}

// --- the table and its files -----------------------------------------------

void Form1::SaveQuestion()
{
    if (!m_drawing.saveQuestionDue()) {
        return;
    }
    if (Prompt::confirm(this, saveQuestionText())) {
        SaveTable();
    }
}

void Form1::SaveTable()
{
    if (m_drawing.countForSave() == 0) {
        return;
    }
    // pictures are kept in "pict": a missing folder is made again and told
    bool created = false;
    const QString folderProblem = m_drawing.makePictFolder(&created);
    if (!folderProblem.isEmpty()) {
        Prompt::error(this, folderProblem);
        return;
    }
    if (created) {
        Prompt::info(this, m_drawing.pictFolderCreatedText());
    }
    const QString path = Prompt::saveFile(this, saveTitle(), m_drawing.pictFolder(), tableFilter(),
                                          m_drawing.BaseName + QStringLiteral(".kpt"));
    if (path.isEmpty()) {
        return;
    }
    const QString failure = m_drawing.saveTo(path);
    if (!failure.isEmpty()) {
        Prompt::error(this, failure);
    }
}

void Form1::LoadTable()
{
    m_drawing.ClearBoard();
    if (!QFileInfo(m_drawing.pictFolder()).isDir()) {
        Prompt::error(this, m_drawing.pictFolderMissingText());
        return;
    }
    const QString path = Prompt::openFile(this, openTitle(), m_drawing.pictFolder(), tableFilter(),
                                          m_drawing.BaseName + QStringLiteral(".kpt"));
    if (path.isEmpty()) {
        return;
    }
    const QString note = m_drawing.loadFrom(path);
    if (!note.isEmpty()) {
        Prompt::error(this, note);
    }
}

void Form1::LoadTableFile(const QString &path)
{
    SaveQuestion();
    m_drawing.ClearBoard();
    // a file from elsewhere (a double click) is named by its own name, not by
    // what stands where the pict folder's names stand
    const QString note = m_drawing.loadFrom(path, grelfin::Drawing::Naming::OwnOutsidePict);
    if (!note.isEmpty()) {
        Prompt::error(this, note);
    }
}

void Form1::ClearTable()
{
    m_drawing.ClearTable();
}

// --- board mouse -------------------------------------------------------------

void Form1::Image1MouseDown(int X, int Y)
{
    const QString note = grelfin::MouseDown(m_drawing, {Dragging, Anchor, RubberEnd}, {X, Y});
    if (!note.isEmpty()) {
        Prompt::info(this, note);
    }
}

void Form1::Image1MouseMove(int X, int Y)
{
    grelfin::MouseMove(m_drawing, {Dragging, Anchor, RubberEnd}, {X, Y});
}

void Form1::Image1MouseUp(int X, int Y)
{
    const QString note = grelfin::MouseUp(m_drawing, {Dragging, Anchor, RubberEnd}, {X, Y});
    if (!note.isEmpty()) {
        Prompt::info(this, note);
    }
}

// --- keys and closing ----------------------------------------------------------

void Form1::commitTyping()
{
    // the text being typed goes into the table and the editor closes, so it
    // cannot later write its old text over what the command changed
    QTableView *grid = ui->StringGrid1;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) {
        return;
    }
    QWidget *editor = grid->indexWidget(current);
    if (!editor) {
        return;
    }
    if (QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(current)) {
        Q_EMIT delegate->commitData(editor);
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void Form1::endStroke()
{
    // a command may redraw the board or open a window: a stroke under way
    // ends here, its rubber line taken off, so no later move inverts a line
    // that is no longer there
    if (!Dragging) {
        return;
    }
    grelfin::DrawRubberLine(m_drawing.board(), Anchor, RubberEnd, true);
    Dragging = false;
    m_drawing.boardUpdated();
}

QString Form1::zoomInRefusedText()
{
    return QStringLiteral("Крупнее сетку сделать нельзя.");
}

bool Form1::FormKeyDown(int key)
{
    const KeyCommand command = grelfin::keyCommand(key);
    if (command == KeyCommand::None) {
        return false;
    }
    // The key goes on to the focused control first; its command runs once
    // that delivery is over. So a window the command opens, or a cell editor
    // it closes, never disappears while Qt still hands it the key.
    QMetaObject::invokeMethod(
        this, [this, command] { runKeyCommand(command); }, Qt::QueuedConnection);
    return true;
}

void Form1::runKeyCommand(KeyCommand command)
{
    // Only the address of a key event is remembered, and a later event can get the same address.
    // Forgetting it here keeps a new key, perhaps pressed after a dialog of this command, from
    // being taken for the old one.
    m_lastKey = nullptr;
    m_lastKeyTarget = nullptr;
    // Hiding the help changes neither table nor board, so an open cell editor and a stroke under
    // way may go on.
    if (command != KeyCommand::HideHelp) {
        commitTyping();
        endStroke();
    }
    switch (command) {
    case KeyCommand::None:
        break;
    case KeyCommand::HideHelp:
        HideHelp();
        break;
    case KeyCommand::Help:
        SpeedButton13Click();
        break;
    case KeyCommand::Save:
        // Save, Load and Clear call the table operation itself, so Load and Clear run from the
        // keyboard without the question their buttons ask first.
        SaveTable();
        break;
    case KeyCommand::Load:
        LoadTable();
        break;
    case KeyCommand::Draw:
        SpeedButton4Click();
        break;
    case KeyCommand::ZoomIn:
        SpeedButton6Click();
        break;
    case KeyCommand::ZoomOut:
        SpeedButton7Click();
        break;
    case KeyCommand::Clear:
        ClearTable();
        break;
    case KeyCommand::Print:
        SpeedButton5Click();
        break;
    // lesson tools: each dialog opens after the key event
    case KeyCommand::Check:
        // m_lessonTools is created after the key filter is installed. Queued commands wait for the
        // event loop, so the pointer is set by the time they get here.
        m_lessonTools->Check();
        break;
    case KeyCommand::Worksheet:
        m_lessonTools->Worksheet(false);
        break;
    case KeyCommand::WorksheetPdf:
        m_lessonTools->Worksheet(true);
        break;
    case KeyCommand::SavePicture:
        m_lessonTools->SavePicture();
        break;
    }
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_lastKey = nullptr;
        m_lastKeyTarget = nullptr;
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget *widget = static_cast<QWidget *>(watched);
        // The filter also sees keys meant for the help window and for dialogs; only those inside
        // this window count as commands.
        if (widget->window() == this && isEnabled()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // the same event passed on from a child to its parent: seen already
            const bool passedOn = key == m_lastKey && m_lastKeyTarget &&
                                  m_lastKeyTarget != watched &&
                                  widget->isAncestorOf(static_cast<QWidget *>(m_lastKeyTarget));
            // A key that a widget ignores is sent on to its parent as the same event object. If a
            // cell editor ignores F2, the grid and the form get it too, and each delivery passes
            // through here. The first one queues the save; the others match the remembered event
            // and come from ancestors of the first target, so they are skipped.
            if (!passedOn) {
                m_lastKey = key;
                m_lastKeyTarget = watched;
                FormKeyDown(key->key());
            }
        }
    }
    // The base class returns false, so the key is not swallowed and still reaches the focused
    // control.
    return QWidget::eventFilter(watched, event);
}

void Form1::FormClose()
{
    commitTyping(); // a cell still being typed in counts as entered
    SaveQuestion();
    const QString failure = m_drawing.writePicFile();
    if (!failure.isEmpty()) {
        Prompt::error(this, failure);
    }
}

void Form1::closeEvent(QCloseEvent *event)
{
    FormClose();
    if (m_helpWindow) {
        m_helpWindow->close();
    }
    event->accept();
}
