// frmHelp, the help pages with their contents and index in a window of their own.
#pragma once

#include "shell/helpcontents.h"

#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// Velmora's help pages in a window of its own, for a desktop without a
// viewer for help.chm: the pages the help file is built from, with its
// contents and its index. One such window at a time; it does not block the
// main window.
class frmHelp : public QWidget
{
    Q_OBJECT
public:
    // Shows the window (or raises the one already open) on the start page.
    // "" or why not (the pages cannot be found). keepLinksInside: mail and
    // web links open nothing (pupil mode).
    [[nodiscard]] static QString ShowPages(QWidget *parent, bool keepLinksInside = false);
    // The open window, if any.
    static frmHelp *current();
    // Tests read pages from a folder of their own; empty: the pages inside
    // the program.
    static void setPagesFolder(const QString &folder);

    frmHelp(const QUrl &base, const QList<helpcontents::Entry> &contents,
            const QList<helpcontents::Entry> &index, QWidget *parent = nullptr);

    // Shows a page given relative to the help folder ("options.html").
    void showPage(const QString &local);
    QUrl currentPage() const;

private:
    void addContents(QTreeWidgetItem *parent, const QList<helpcontents::Entry> &entries);
    void followLink(const QUrl &link);
    void findInIndex(const QString &typed);
    void selectInContents(const QUrl &page);

    QUrl m_base;
    bool m_keepLinksInside = false;
    QTabWidget *m_tabs = nullptr;
    QTreeWidget *m_contents = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QListWidget *m_index = nullptr;
    QTextBrowser *m_page = nullptr;
};
