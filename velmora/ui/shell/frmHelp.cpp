/*
 * Shows the help pages in one reusable window, with a contents tree and an index beside a text
 * browser. ShowPages() picks the base address, reads the contents and index files from it and
 * builds the window, or raises the one already open. Tree items, index items and the start page go
 * through showPage() to followLink(), where clicked links arrive directly. followLink() decides
 * whether an address is a help page or goes to the system, then brings the tree selection into
 * line with the page.
 */
#include "frmHelp.h"

#include "shell/launcher.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kStartPage = QStringLiteral("index.html");
constexpr int kLocalRole = Qt::UserRole;

QString &pagesFolder()
{
    static QString folder;
    return folder;
}

// The QPointer clears itself when the window is deleted on closing, so the next ShowPages() builds
// a new one.
QPointer<frmHelp> &openWindow()
{
    static QPointer<frmHelp> window;
    return window;
}

QUrl baseUrl()
{
    const QString &folder = pagesFolder();
    if (folder.isEmpty()) {
        return QUrl(QStringLiteral("qrc:/help/"));
    }
    return QUrl::fromLocalFile(folder + u'/');
}

// The file behind a page's address, for reading it here.
QString localPath(const QUrl &url)
{
    // QFile knows resources by a leading colon: "qrc:/help/index.html" becomes
    // ":/help/index.html".
    return url.scheme() == u"qrc" ? u':' + url.path() : url.toLocalFile();
}

// A file that cannot be opened gives an empty string, just as an empty file does.
QString readText(const QUrl &url)
{
    QFile file(localPath(url));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Fragments are ignored: "options.html#a" and "options.html#b" are the same page.
bool samePage(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

} // namespace

// Kept outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// does not work inside one. The static makes the registration run once.
static void loadHelpPages()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(loaded);
}

QString frmHelp::ShowPages(QWidget *parent, bool keepLinksInside)
{
    loadHelpPages();
    if (frmHelp *open = openWindow()) {
        // The restriction can be added to an open window but not lifted: after one call with true,
        // a later false changes nothing until the window is closed. The open window also keeps its
        // page and its parent.
        open->m_keepLinksInside = open->m_keepLinksInside || keepLinksInside;
        open->showNormal();
        open->raise();
        open->activateWindow();
        return QString();
    }
    const QUrl base = baseUrl();
    const QList<helpcontents::Entry> contents =
        helpcontents::parse(readText(base.resolved(QUrl(QStringLiteral("toc.hhc")))));
    // Contents and start page are both required before a window is made. The index is optional;
    // without entries its tab is disabled.
    if (contents.isEmpty() || !QFile::exists(localPath(base.resolved(QUrl(kStartPage))))) {
        return QStringLiteral("страницы справки, встроенные в программу, не найдены");
    }
    const QList<helpcontents::Entry> index =
        helpcontents::parse(readText(base.resolved(QUrl(QStringLiteral("index.hhk")))));
    auto *window = new frmHelp(base, contents, index, parent);
    // Set after the constructor has shown the start page, which is early enough: the flag matters
    // only for addresses of another scheme.
    window->m_keepLinksInside = keepLinksInside;
    window->setAttribute(Qt::WA_DeleteOnClose);
    openWindow() = window;
    window->show();
    window->activateWindow();
    return QString();
}

frmHelp *frmHelp::current()
{
    return openWindow();
}

// Takes effect when the next window is built; one already open keeps its own m_base.
void frmHelp::setPagesFolder(const QString &folder)
{
    pagesFolder() = folder;
}

frmHelp::frmHelp(const QUrl &base, const QList<helpcontents::Entry> &contents,
                 const QList<helpcontents::Entry> &index, QWidget *parent)
    : QWidget(parent, Qt::Window), m_base(base)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Справка Velmora"));
    setWindowIcon(QIcon(QStringLiteral(":/shell/velmora.png")));
    resize(780, 540);
    if (const QScreen *s = parent ? parent->screen() : screen()) {
        // Relies on the resize above. With an available area of 1920 by 1040 at the origin, the
        // centres are (959, 519) and (389, 269), so the window moves to (570, 250).
        move(s->availableGeometry().center() - rect().center());
    }

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));

    m_contents = new QTreeWidget;
    m_contents->setObjectName(QStringLiteral("contents"));
    m_contents->setHeaderHidden(true);
    m_contents->setAccessibleName(QStringLiteral("Содержание справки"));
    addContents(nullptr, contents);
    m_contents->expandAll();
    m_tabs->addTab(m_contents, QStringLiteral("&Содержание"));

    auto *indexPage = new QWidget;
    auto *indexLayout = new QVBoxLayout(indexPage);
    auto *indexLabel = new QLabel(QStringLiteral("&Введите слово для поиска:"));
    m_indexFilter = new QLineEdit;
    m_indexFilter->setObjectName(QStringLiteral("indexFilter"));
    indexLabel->setBuddy(m_indexFilter);
    m_index = new QListWidget;
    m_index->setObjectName(QStringLiteral("index"));
    m_index->setAccessibleName(QStringLiteral("Указатель справки"));
    for (const helpcontents::Entry &e : index) {
        auto *item = new QListWidgetItem(e.name, m_index);
        item->setData(kLocalRole, e.local);
    }
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_index);
    m_tabs->addTab(indexPage, QStringLiteral("&Указатель"));
    if (index.isEmpty()) {
        // Tab 1 is the index because it is added second; the currentChanged handler below counts
        // on the same order.
        m_tabs->setTabEnabled(1, false);
    }

    m_page = new QTextBrowser;
    m_page->setObjectName(QStringLiteral("page"));
    m_page->setAccessibleName(QStringLiteral("Страница справки"));
    m_page->setOpenLinks(false); // links are followed here: other addresses go to the system

    auto *splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_page);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 500});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    const auto openItem = [this](QTreeWidgetItem *item) {
        if (item) {
            showPage(item->data(0, kLocalRole).toString());
        }
    };
    // Where a single click also activates, the item opens twice; followLink() does not load a page
    // again that is already shown, unless its address has a fragment.
    connect(m_contents, &QTreeWidget::itemClicked, this, openItem);
    connect(m_contents, &QTreeWidget::itemActivated, this, openItem);
    const auto openIndexItem = [this](QListWidgetItem *item) {
        if (item) {
            showPage(item->data(kLocalRole).toString());
        }
    };
    connect(m_index, &QListWidget::itemClicked, this, openIndexItem);
    connect(m_index, &QListWidget::itemActivated, this, openIndexItem);
    connect(m_indexFilter, &QLineEdit::textEdited, this, &frmHelp::findInIndex);
    connect(m_indexFilter, &QLineEdit::returnPressed, this,
            [this, openIndexItem] { openIndexItem(m_index->currentItem()); });
    connect(m_page, &QTextBrowser::anchorClicked, this, &frmHelp::followLink);
    // Alt+С and Alt+У go straight to the list or to the box to type in
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1) {
            m_indexFilter->setFocus();
        } else {
            m_contents->setFocus();
        }
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);

    // Has to follow the building of the tree and the browser, since followLink() uses both.
    showPage(kStartPage);
    m_contents->setFocus();
}

// Calls itself for the children of each entry; a null parent puts the entries at the top level of
// the tree.
void frmHelp::addContents(QTreeWidgetItem *parent, const QList<helpcontents::Entry> &entries)
{
    for (const helpcontents::Entry &e : entries) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_contents);
        item->setText(0, e.name);
        item->setToolTip(0, e.name); // a long name is cut in a narrow pane
        item->setData(0, kLocalRole, e.local);
        addContents(item, e.children);
    }
}

void frmHelp::showPage(const QString &local)
{
    // An entry without a page, such as a plain heading, leaves the current page as it is.
    if (local.isEmpty()) {
        return;
    }
    followLink(m_base.resolved(QUrl(local)));
}

QUrl frmHelp::currentPage() const
{
    return m_page->source();
}

void frmHelp::followLink(const QUrl &link)
{
    // A relative link is resolved against the page on show, while the full addresses from
    // showPage() pass through unchanged. On the first call there is no source yet, so the link is
    // taken as given.
    const QUrl url = m_page->source().isEmpty() ? link : m_page->source().resolved(link);
    if (url.scheme() != m_base.scheme()) {
        // mail and web addresses; a click that opens nothing stays on the
        // page, and a pupil's stays on it too: a browser or a mail program
        // reaches the computer's files
        if (!m_keepLinksInside) {
            (void)Launcher::openUrl(url);
        }
        return;
    }
    // A page already shown is not set again, which keeps the reader's place; with a fragment it
    // is, so that the view moves to the anchor.
    if (!samePage(url, m_page->source()) || url.hasFragment()) {
        m_page->setSource(url);
    }
    selectInContents(url);
}

void frmHelp::findInIndex(const QString &typed)
{
    // like a book's index: the first entry that starts with what is typed
    for (int i = 0; i < m_index->count(); ++i) {
        // Blanks around the typed text and letter case do not count: " Opt" finds "options". An
        // empty box matches the first entry, and text without a match leaves the current row,
        // which Enter would then open.
        if (m_index->item(i)->text().startsWith(typed.trimmed(), Qt::CaseInsensitive)) {
            m_index->setCurrentRow(i);
            return;
        }
    }
}

void frmHelp::selectInContents(const QUrl &page)
{
    QTreeWidgetItem *current = m_contents->currentItem();
    // Several entries may lead to one page with different fragments. Without this check, clicking
    // the second of them would move the selection to the first.
    if (current && samePage(m_base.resolved(QUrl(current->data(0, kLocalRole).toString())), page)) {
        return;
    }
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        // An entry without a page resolves to the help folder itself and so matches no page. When
        // nothing matches, the selection stays.
        if (samePage(m_base.resolved(QUrl((*it)->data(0, kLocalRole).toString())), page)) {
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentItem(*it);
            return;
        }
    }
}
