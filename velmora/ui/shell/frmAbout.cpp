/*
 * Runs the about dialog and the three static commands for help, mail and the web page. The
 * constructor turns two labels into links by installing the dialog as their event filter. Each
 * event on them passes through eventFilter(), which sets the hover look, draws the focus frame
 * and, on a click or Space, calls SendMail() or OpenWebPage() unless m_linksOpen is false.
 * ShowHelp() tries the external viewer first and falls back to the pages of frmHelp; for a pupil
 * it goes straight to those pages.
 */
#include "frmAbout.h"
#include "ui_frmAbout.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "frmHelp.h"
#include "shell/helpcommands.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

namespace {
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);

// The palette is copied, changed in one role and set back, so the label keeps its other colours.
void setTextColour(QWidget *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Expects a watched object that is a QWidget, which holds for the two labels that eventFilter()
// passes. A release counts only inside the label: on a link 100 wide and 20 high, a press dragged
// to (120, 5) and let go there opens nothing.
bool isActivation(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        return mouse->button() == Qt::LeftButton &&
               static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint());
    }
    // Space follows a focused link; Enter stays with the default button "&OK"
    if (event->type() == QEvent::KeyPress) {
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    return false;
}
} // namespace

frmAbout::frmAbout(QWidget *parent, bool linksOpen)
    : QDialog(parent), ui(std::make_unique<Ui::frmAbout>()), m_linksOpen(linksOpen)
{
    windowhelpers::LoadAccessPictures();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // centred on the screen, not on the main window
    windowhelpers::CentreOnScreen(this, parent);

    // Both captions take this one font, so the web caption also gets the family and weight of the
    // mail caption.
    QFont captionFont = ui->lblMailCaption->font();
    captionFont.setPointSizeF(9.75);
    ui->lblMailCaption->setFont(captionFont);
    ui->lblWebCaption->setFont(captionFont);
    QPalette bannerPalette = ui->banner->palette();
    bannerPalette.setColor(QPalette::Window, Qt::white);
    ui->banner->setPalette(bannerPalette);

    // The name is built from the label's own text, so this has to come after setupUi().
    ui->mailme->setAccessibleName(QStringLiteral("Послать письмо: ") + ui->mailme->text());
    ui->web->setAccessibleName(QStringLiteral("Посетить сайт программы: ") + ui->web->text());
    for (QWidget *link : {static_cast<QWidget *>(ui->mailme), static_cast<QWidget *>(ui->web)}) {
        link->setAccessibleDescription(linksOpen ? QStringLiteral("Ссылка: нажмите пробел")
                                                 : QStringLiteral("Недоступно в режиме ученика"));
        // The labels stay enabled in pupil mode and still react to hover and focus; only
        // eventFilter() keeps them from opening.
        if (!linksOpen) {
            link->setCursor(Qt::ArrowCursor);
        }
    }

    // Without tracking, Qt sends move events only while a button is held, and the hover state
    // would not follow a plain pointer move.
    setMouseTracking(true);
    for (QWidget *link : {static_cast<QWidget *>(ui->mailme), static_cast<QWidget *>(ui->web)}) {
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }
    setHover(Hover::None);

    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // the first stop of the tab order: "&OK", then the two links
    setTabOrder(ui->cmdOK, ui->mailme);
    setTabOrder(ui->mailme, ui->web);
    ui->cmdOK->setFocus();
}

// Defined here because unique_ptr needs the complete Ui::frmAbout to delete it, and the header
// only declares that class.
frmAbout::~frmAbout() = default;

// Both labels are coloured on each call, so the previous link needs no remembering.
void frmAbout::setHover(Hover hover)
{
    setTextColour(ui->mailme, hover == Hover::Mail ? kRed : kNavy);
    setTextColour(ui->web, hover == Hover::Web ? kRed : kNavy);
    switch (hover) {
    case Hover::None:
        setWindowTitle(QStringLiteral("О программе"));
        break;
    case Hover::Mail:
        setWindowTitle(QStringLiteral("Послать письмо"));
        break;
    case Hover::Web:
        setWindowTitle(QStringLiteral("Посетить сайт программы"));
        break;
    }
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    const bool mail = watched == ui->mailme;
    if (mail || watched == ui->web) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            setHover(mail ? Hover::Mail : Hover::Web);
        }
        // a thin frame shows which link has the keyboard focus
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto *link = static_cast<QLabel *>(watched);
            link->setFrameStyle(event->type() == QEvent::FocusIn ? QFrame::Box | QFrame::Plain
                                                                 : QFrame::NoFrame);
        }
        if (isActivation(watched, event)) {
            if (!m_linksOpen) {
                return true; // pupil mode: a mail program or a browser reaches files
            }
            if (mail) {
                SendMail(this);
            } else {
                OpenWebPage(this);
            }
            // Returning true ends the event here; the label's own handler does not see it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::mouseMoveEvent(QMouseEvent *event)
{
    setHover(Hover::None);
    QDialog::mouseMoveEvent(event);
}

void frmAbout::ShowHelp(QWidget *parent, bool pupil)
{
    // the viewer's own Open and Print dialogs reach every file of the
    // account: a pupil reads the pages inside the program
    if (pupil) {
        if (const QString failed = frmHelp::ShowPages(parent, true); !failed.isEmpty()) {
            Prompt::error(parent, QStringLiteral("Справку открыть не удалось: ") + failed +
                                      QStringLiteral("."));
        }
        return;
    }
    // A QPointer turns null when the widget is destroyed, so the callback below holds no dangling
    // parent if it runs later. ShowPages() accepts a null parent.
    const QPointer<QWidget> owner(parent);
    const auto ownPages = [owner](helpcommands::Outcome outcome) {
        // no viewer, no help file or a viewer that failed: the pages inside the program
        if (!frmHelp::ShowPages(owner).isEmpty()) {
            Prompt::error(owner, helpcommands::unavailableMessage(outcome));
        }
    };
    // The fallback can be reached in two ways: through the callback, which reports Failed, or
    // through a returned outcome other than Opened.
    const helpcommands::Outcome outcome =
        helpcommands::openHelp([ownPages] { ownPages(helpcommands::Outcome::Failed); });
    if (outcome != helpcommands::Outcome::Opened) {
        ownPages(outcome);
    }
}

void frmAbout::SendMail(QWidget *)
{
    helpcommands::sendMail();
}

void frmAbout::OpenWebPage(QWidget *parent)
{
    // The address is part of the message, so the page can still be opened by hand.
    if (helpcommands::openWebPage() != helpcommands::Outcome::Opened) {
        Prompt::error(parent, QStringLiteral("Не удалось открыть страницу программы: ") +
                                  helpcommands::kWebAddress);
    }
}
