// The help window of its own: the contents and index of the help file, the
// pages inside the program, and links between them.

#include "shell/frmHelp.h"
#include "shell/helpcontents.h"
#include "shell/launcher.h"
#include "testhelpers.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Flattens a tree of entries into one line, so that a test row can hold the expected tree as text.
// Children follow their parent in brackets: A with the child B becomes "A=a.html(B=b.html)". An
// entry without a page ends in "=".
QString names(const QList<helpcontents::Entry> &entries)
{
    QStringList out;
    for (const helpcontents::Entry &e : entries) {
        QString one = e.name + u'=' + e.local;
        if (!e.children.isEmpty())
            one += u'(' + names(e.children) + u')';
        out << one;
    }
    return out.join(u',');
}

// An unreadable resource gives an empty text and from it an empty list of entries, which the
// counts in the test then catch.
QString text(const QString &resource)
{
    QFile f(resource);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// ShowPages() creates or raises a single window that outlives the call; the tests reach it through
// frmHelp::current() and cleanup() removes it.
class tst_frmHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Launcher::setTestMode(true); }
    // The link test expects exactly one request, so earlier ones must not be left in the record.
    void init() { Launcher::clearRecord(); }
    // QtTest calls this after a failed test too, so the next one starts with a new window on its
    // first page. The parser tests open no window, hence the check.
    void cleanup()
    {
        if (frmHelp *w = frmHelp::current())
            delete w;
    }

    void parsesSitemapLists_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("entries");
        // The <li> is left unclosed, so the parser has to tell where an entry ends without a
        // closing tag.
        const QString item =
            QStringLiteral(R"(<li><object type="text/sitemap"><param name="Name" value="%1">)"
                           R"(<param name="Local" value="%2"></object>)");
        // The inner list comes after A's object and belongs to A; once it closes, D is again on
        // A's level.
        QTest::newRow("nested") << "<ul>" + item.arg("A", "a.html") + "<ul>" +
                                       item.arg("B", "b.html") + item.arg("C", "c.html") + "</ul>" +
                                       item.arg("D", "d.html") + "</ul>"
                                << "A=a.html(B=b.html,C=c.html),D=d.html";
        // This object also carries a Name, but its type is not text/sitemap, so X must not turn up
        // as an entry.
        QTest::newRow("site properties skipped")
            << R"(<object type="text/site properties"><param name="Name" value="X"></object><ul>)" +
                   item.arg("A", "a.html") + "</ul>"
            << "A=a.html";
        // Tags and attribute names match in any letter case, and both named and numeric entities
        // are decoded: &#171; becomes «. There is no Local here, so the result ends in a bare "=".
        QTest::newRow("entities and letter case")
            << "<UL><LI><OBJECT TYPE=\"text/sitemap\"><PARAM NAME=\"name\" "
               "VALUE=\"Ввод &amp; вывод &#171;x&#187;\"></OBJECT></UL>"
            << "Ввод & вывод «x»=";
        QTest::newRow("nothing") << "<html><body>no lists</body></html>"
                                 << "";
    }
    void parsesSitemapLists()
    {
        QFETCH(QString, html);
        QFETCH(QString, entries);
        QCOMPARE(names(helpcontents::parse(html)), entries);
    }

    // The window shows the same contents and index as the help file.
    void contentsAndIndexOfTheHelpFile()
    {
        QCOMPARE(frmHelp::ShowPages(nullptr), QString());
        frmHelp *w = frmHelp::current();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Справка Velmora"));
        const QList<helpcontents::Entry> toc = helpcontents::parse(text(":/help/toc.hhc"));
        const QList<helpcontents::Entry> index = helpcontents::parse(text(":/help/index.hhk"));
        // The window is compared with lists read by the same parser, so the fixed numbers 1, 8 and
        // 15 are what keeps two empty lists from agreeing with each other. They need changing when
        // a help page or index entry is added.
        QCOMPARE(toc.size(), 1);
        QCOMPARE(toc[0].children.size(), 8);
        QCOMPARE(index.size(), 15);
        auto *tree = w->findChild<QTreeWidget *>("contents");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), toc[0].name);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 8);
        QCOMPARE(tree->topLevelItem(0)->child(6)->text(0), toc[0].children[6].name);
        auto *list = w->findChild<QListWidget *>("index");
        QCOMPARE(list->count(), 15);
        QCOMPARE(list->item(4)->text(), index[4].name);
        // every page of the contents is there
        for (const helpcontents::Entry &e : toc[0].children)
            QVERIFY2(QFile::exists(":/help/" + e.local), qPrintable(e.local));
        QCOMPARE(w->currentPage(), QUrl("qrc:/help/index.html"));
        QVERIFY(!w->findChild<QTextBrowser *>("page")->toPlainText().isEmpty());

        // a second F1 raises the same window
        QCOMPARE(frmHelp::ShowPages(nullptr), QString());
        QCOMPARE(frmHelp::current(), w);
    }

    void screenReaderReadsEveryControl()
    {
        QCOMPARE(frmHelp::ShowPages(nullptr), QString());
        frmHelp *w = frmHelp::current();
        QVERIFY(w);
        QCOMPARE(unnamedControls(w), QStringList());
        auto *tabs = w->findChild<QTabWidget *>();
        QVERIFY(tabs);
        // The controls are checked again with the second tab in front, so that both the contents
        // and the index are looked at while showing.
        tabs->setCurrentIndex(1);
        QCOMPARE(unnamedControls(w), QStringList());
        QCOMPARE(announced(w->findChild<QTreeWidget *>("contents")).name,
                 QStringLiteral("Содержание справки"));
        QCOMPARE(announced(w->findChild<QListWidget *>("index")).name,
                 QStringLiteral("Указатель справки"));
        QCOMPARE(announced(w->findChild<QTextBrowser *>("page")).name,
                 QStringLiteral("Страница справки"));
    }

    void contentsIndexAndLinksOpenPages()
    {
        QCOMPARE(frmHelp::ShowPages(nullptr), QString());
        frmHelp *w = frmHelp::current();
        auto *tree = w->findChild<QTreeWidget *>("contents");
        auto *list = w->findChild<QListWidget *>("index");
        auto *filter = w->findChild<QLineEdit *>("indexFilter");
        auto *page = w->findChild<QTextBrowser *>("page");

        QTreeWidgetItem *search = tree->topLevelItem(0)->child(5);
        // Signals are public in Qt, so the test can emit the click itself without working out
        // where the item lies on the screen.
        Q_EMIT tree->itemClicked(search, 0);
        QCOMPARE(w->currentPage(), QUrl("qrc:/help/search.html"));
        QVERIFY(page->toPlainText().contains(QStringLiteral("Поиск")));

        // typing in the index finds the first entry that starts so; Enter opens it
        filter->setText(QStringLiteral("реж"));
        // setText() does not emit textEdited, which Qt keeps for changes made by the user, so the
        // signal is sent by hand.
        Q_EMIT filter->textEdited(filter->text());
        // "реж" finds "Режим ученика", so the search ignores letter case.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Режим ученика"));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(w->currentPage(), QUrl("qrc:/help/start.html"));
        // The page was opened from the index, yet the contents tree has moved to the entry for
        // start.html, whose title differs from the index entry.
        QCOMPARE(tree->currentItem()->text(0),
                 QStringLiteral("Запуск программы, учитель и ученик"));

        // a link between pages, and one to the outside world
        Q_EMIT page->anchorClicked(QUrl("options.html"));
        QCOMPARE(w->currentPage(), QUrl("qrc:/help/options.html"));
        Q_EMIT page->anchorClicked(QUrl("mailto:avtor@velmora.example"));
        // A mailto link goes to the Launcher, and the page on show stays where it was.
        QCOMPARE(w->currentPage(), QUrl("qrc:/help/options.html"));
        QCOMPARE(Launcher::requests().size(), 1);
        QCOMPARE(Launcher::requests()[0].url, QUrl("mailto:avtor@velmora.example"));
    }
};

QTEST_MAIN(tst_frmHelp)
#include "tst_frmHelp.moc"
