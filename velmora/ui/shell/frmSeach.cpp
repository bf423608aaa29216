/*
 * Searches the titles in the main window's list and offers a link that starts the test found.
 * searchClick selects the matches through Host, shows the link and keeps the typed title in
 * m_titleToStart; linkClick later looks that title up in the settings and hands the path to
 * frmLogin::RunTest. The event filter makes a plain label act as a link for mouse and keyboard.
 */
#include "frmSeach.h"
#include "ui_frmSeach.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "shell/settingsstore.h"
#include "shell/testsearch.h"
#include "taking/frmLogin.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {
const QColor kLinkColour(0, 0, 255);
const QColor kLinkHoverColour(128, 128, 255);
} // namespace

frmSeach::frmSeach(Host host, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmSeach>()), m_host(std::move(host))
{
    windowhelpers::LoadAccessPictures();
    ui->setupUi(this);
    ui->cmdSearch->setObjectName(QStringLiteral("Комманда1"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // centred on the screen, not on the main window
    windowhelpers::CentreOnScreen(this, parent);

    QFont linkFont = ui->lbllink->font();
    linkFont.setPointSizeF(8.25);
    ui->lbllink->setFont(linkFont);
    ui->lbllink->setAccessibleName(ui->lbllink->text());
    setLinkHover(false);

    // Without tracking, move events come only while a button is held. The link needs them to light
    // up, and m and the window itself need them to put the colour back.
    setMouseTracking(true);
    ui->m->setMouseTracking(true);
    ui->lbllink->setMouseTracking(true);
    ui->m->installEventFilter(this);
    ui->lbllink->installEventFilter(this);

    connect(ui->cmdSearch, &QPushButton::clicked, this, &frmSeach::searchClick);
}

frmSeach::~frmSeach() = default;

void frmSeach::setLinkHover(bool hover)
{
    QPalette palette = ui->lbllink->palette();
    palette.setColor(QPalette::WindowText, hover ? kLinkHoverColour : kLinkColour);
    ui->lbllink->setPalette(palette);
}

bool frmSeach::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbllink) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            setLinkHover(true);
            break;
        // The release must fall inside the label, so a press dragged off the link and let go
        // elsewhere starts nothing.
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                ui->lbllink->rect().contains(
                    static_cast<QMouseEvent *>(event)->position().toPoint())) {
                linkClick();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                linkClick();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == ui->m && event->type() == QEvent::MouseMove) {
        setLinkHover(false);
    }
    return QDialog::eventFilter(watched, event);
}

void frmSeach::mouseMoveEvent(QMouseEvent *event)
{
    setLinkHover(false);
    QDialog::mouseMoveEvent(event);
}

void frmSeach::searchClick()
{
    windowhelpers::WaitCursor wait(this); // the window's own: the box below keeps the arrow
    // Hidden before the search, so that one without a match leaves no link to the test found
    // earlier.
    ui->lbllink->hide();

    const int count = testsearch::catalogueCount();
    if (count == 0) {
        Prompt::info(this, QStringLiteral("В списке нет ни одного теста"));
    }

    // Positions past the end of the list hold no test and cannot be selected.
    QStringList titles;
    QListWidget *spis = m_host.spis;
    // With 5 tests counted and 3 rows in the list, 3 are examined; without a list the number is 0
    // and the loop does not touch spis.
    const int examined = spis ? std::min(count, spis->count()) : 0;
    for (int i = 0; i < examined; ++i) {
        titles.append(spis->item(i)->text());
    }

    const QList<int> found =
        testsearch::findMatches(titles, ui->txtTitle->text(), ui->txtTema->text());
    // titles[i] is the text of row i, so a position in titles serves as a row number. With several
    // matches the last one selected stays current.
    for (const int row : found) {
        spis->setCurrentRow(row);
        if (m_host.showTestInfo) {
            m_host.showTestInfo();
        }
    }

    if (!found.isEmpty()) {
        ui->m->setText(QStringLiteral("Результат: тест найден"));
        ui->lbllink->show();
        // linkClick uses this copy, so editing the box after the search does not change which test
        // the link starts.
        m_titleToStart = ui->txtTitle->text();
    } else {
        ui->m->setText(QStringLiteral("Результат: поиск не принёс никаких результатов"));
    }
}

void frmSeach::linkClick()
{
    const QString path = ReadSetting(QStringLiteral("Tests"), m_titleToStart, QString());
    // Written before the file is checked, so the main window's field changes even when the test
    // turns out to be missing.
    if (m_host.b1) {
        *m_host.b1 = path;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Prompt::error(this, QStringLiteral("Файл теста не найден!"));
        return;
    }
    // This window closes before the sign-in starts, so the sign-in window gets this window's
    // parent as its owner.
    QWidget *owner = parentWidget();
    accept();
    frmLogin::RunTest(owner, path, m_host.services);
}
