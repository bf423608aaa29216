// The search window: finding a test, its link and an empty catalogue.
#include "common/prompt.h"
#include "shell/frmSeach.h"
#include "shell/settingsstore.h"
#include "testhelpers.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString kPhysics =
    QStringLiteral(VELMORA_TEST_DATA "/access_physics.vlm"); // topic "Механика"
const QString kNoTopic = QStringLiteral(VELMORA_TEST_DATA "/access_notopic.vlm");
// No file may exist under this name. A search without a topic still finds its title, but starting
// it through the link has to end in the missing-file message.
const QString kDeleted = QStringLiteral(VELMORA_TEST_DATA "/access_deleted.vlm");
const QString kFound = QStringLiteral("Результат: тест найден");
const QString kNotFound = QStringLiteral("Результат: поиск не принёс никаких результатов");

// Sends the move straight to the widget, so the real cursor stays put and the colour can be read
// as soon as the call returns.
void hover(QWidget *widget)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
} // namespace

// The main window's part of a search: a sorted list filled from the catalogue.
struct Catalogue
{
    QListWidget spis;
    // A value the window would not write itself. Where the link test expects an empty path, b1
    // must have been overwritten, not just left alone.
    QString b1 = QStringLiteral("<unset>");
    int infoShown = 0;

    explicit Catalogue(const QList<QPair<QString, QString>> &tests)
    {
        spis.setSortingEnabled(true);
        bool written = true;
        for (const auto &[title, path] : tests) {
            written &= WriteSetting(QStringLiteral("Tests"), title, path).isEmpty();
            spis.addItem(title);
        }
        written &= WriteSetting(QStringLiteral("Options"), QStringLiteral("Tests"),
                                QString::number(tests.size()))
                       .isEmpty();
        if (!written)
            qFatal("the catalogue could not be written to the settings");
    }
    // The host holds pointers into this object and a callback bound to it, so the catalogue has to
    // outlive the window. The tests declare it first, and it is therefore destroyed after the
    // window.
    frmSeach::Host host()
    {
        return {&spis, &b1, [this] { ++infoShown; }, {}};
    }
};

// Each test builds a Catalogue, hands its host to a frmSeach window and presses the search button.
// The outcome is read from both sides: the current row, b1 and the callback count in the
// catalogue, the labels and titleToStart() in the window. Message boxes are read back from
// Prompt's record.
class tst_frmSeach : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempSettings> m_dir;

    // Shares its name with the test slot below but takes arguments and is no slot, so Qt Test does
    // not run it by itself. Both boxes are overwritten, which lets one window be searched again.
    static void search(frmSeach &window, const QString &title, const QString &topic)
    {
        window.findChild<QLineEdit *>("txtTitle")->setText(title);
        window.findChild<QLineEdit *>("txtTema")->setText(topic);
        QTest::mouseClick(window.findChild<QPushButton *>("Комманда1"), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }
    void init() { m_dir = freshSettings(); }
    void cleanup() { m_dir.reset(); }

    // Letter case does not count, so "физика" matches two titles: row 2 is selected, then row 3.
    // That gives selected 3 and selections 2, one callback for each match.
    void search_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<int>("selected"); // row of spis; -1: nothing selected
        QTest::addColumn<int>("selections");
        // spis in sorted order: 0 "Алгебра", 1 "Без темы", 2 "ФИЗИКА", 3 "Физика"
        QTest::newRow("lower case, later of two matches stays")
            << QStringLiteral("физика") << QString() << 3 << 2;
        // Blanks around the title are ignored for matching. The file of this test does not exist,
        // so the title alone has to be enough.
        QTest::newRow("surrounding blanks") << QStringLiteral("  Алгебра ") << QString() << 0 << 1;
        QTest::newRow("topic matches")
            << QStringLiteral("Физика") << QStringLiteral(" механика") << 3 << 2;
        QTest::newRow("topic differs")
            << QStringLiteral("Физика") << QStringLiteral("Оптика") << -1 << 0;
        // A given topic rules out a file that has none, while a topic of nothing but blanks, in
        // the next row, counts as not given.
        QTest::newRow("file without topic, topic given")
            << QStringLiteral("Без темы") << QStringLiteral("Механика") << -1 << 0;
        QTest::newRow("file without topic, blank topic")
            << QStringLiteral("Без темы") << QStringLiteral("  ") << 1 << 1;
        QTest::newRow("first letters") << QStringLiteral("Физ") << QString() << -1 << 0;
    }
    void search()
    {
        QFETCH(QString, title);
        QFETCH(QString, topic);
        QFETCH(int, selected);
        QFETCH(int, selections);
        Catalogue catalogue({{QStringLiteral("Физика"), kPhysics},
                             {QStringLiteral("Без темы"), kNoTopic},
                             {QStringLiteral("Алгебра"), kDeleted},
                             {QStringLiteral("ФИЗИКА"), kPhysics}});
        frmSeach window(catalogue.host());
        window.show();
        QLabel *link = window.findChild<QLabel *>("lbllink");
        QVERIFY(!link->isVisible());

        search(window, title, topic);
        QCOMPARE(catalogue.spis.currentRow(), selected);
        QCOMPARE(catalogue.infoShown, selections);
        QCOMPARE(window.findChild<QLabel *>("m")->text(), selected >= 0 ? kFound : kNotFound);
        QCOMPARE(link->isVisible(), selected >= 0);
        // The title is kept as typed: "  Алгебра " selects row 0 but comes back with its blanks.
        // The link test shows what that leads to.
        QCOMPARE(window.titleToStart(), selected >= 0 ? title : QString());
        QCOMPARE(Prompt::shown().size(), 0);

        // a failed search after a good one hides the link again
        search(window, QStringLiteral("Химия"), QString());
        QVERIFY(!link->isVisible());
        QCOMPARE(window.findChild<QLabel *>("m")->text(), kNotFound);
    }

    void emptyCatalogue()
    {
        Catalogue catalogue({});
        frmSeach window(catalogue.host());
        window.show();
        search(window, QString(), QString());
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().at(0).caption, QStringLiteral("Информация"));
        QCOMPARE(Prompt::shown().at(0).text, QStringLiteral("В списке нет ни одного теста"));
        QCOMPARE(window.findChild<QLabel *>("m")->text(), kNotFound);
    }

    void link_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("editedTo"); // typed into txtTitle after the search
        QTest::addColumn<QString>("path");     // expected in b1
        QTest::addColumn<bool>("starts");
        QTest::newRow("other letter case")
            << QStringLiteral("физика") << QString() << kPhysics << true;
        // The path has to come from the title searched for, not from what stands in the box at the
        // click.
        QTest::newRow("title edited after the search")
            << QStringLiteral("Физика") << QStringLiteral("Алгебра") << kPhysics << true;
        // The search finds this title, but its path is looked up with the blanks still in it, so
        // b1 becomes empty and nothing starts.
        QTest::newRow("blanks around the title")
            << QStringLiteral(" Физика ") << QString() << QString() << false;
        QTest::newRow("file deleted")
            << QStringLiteral("Алгебра") << QString() << kDeleted << false;
    }
    void link()
    {
        QFETCH(QString, title);
        QFETCH(QString, editedTo);
        QFETCH(QString, path);
        QFETCH(bool, starts);
        Catalogue catalogue(
            {{QStringLiteral("Физика"), kPhysics}, {QStringLiteral("Алгебра"), kDeleted}});
        frmSeach window(catalogue.host());
        window.show();
        search(window, title, QString());
        if (!editedTo.isNull())
            window.findChild<QLineEdit *>("txtTitle")->setText(editedTo);

        // the sign-in window comes up modally: note it and close it
        QString signIn;
        QObject guard;
        // Has to be set up before the click, because a modal window keeps the click from returning
        // until it is closed. If none appears, signIn stays empty, as the rows with starts false
        // expect.
        onModal<QDialog>(&guard, [&](QDialog *modal) {
            signIn = modal->objectName();
            modal->reject();
        });
        QLabel *link = window.findChild<QLabel *>("lbllink");
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier,
                          QPoint(link->width() / 2, link->height() / 2));

        QCOMPARE(catalogue.b1, path);
        QCOMPARE(signIn, starts ? QStringLiteral("frmLogin") : QString());
        QCOMPARE(window.isVisible(), !starts);
        QCOMPARE(Prompt::shown().size(), starts ? 0 : 1);
        if (!starts) {
            QCOMPARE(Prompt::shown().at(0).caption, QStringLiteral("Ошибка"));
            QCOMPARE(Prompt::shown().at(0).text, QStringLiteral("Файл теста не найден!"));
        }
    }

    // No leave event is sent: the link goes back to plain blue when a move reaches another label
    // or the window itself.
    void linkColours()
    {
        Catalogue catalogue({{QStringLiteral("Физика"), kPhysics}});
        frmSeach window(catalogue.host());
        window.show();
        search(window, QStringLiteral("Физика"), QString());
        QLabel *link = window.findChild<QLabel *>("lbllink");
        const auto colour = [link] { return link->palette().color(QPalette::WindowText); };
        QCOMPARE(colour(), QColor(0, 0, 255));
        hover(link);
        QCOMPARE(colour(), QColor(128, 128, 255));
        hover(window.findChild<QLabel *>("m"));
        QCOMPARE(colour(), QColor(0, 0, 255));
        // Lit up again first, or the last comparison would pass without the window reacting to the
        // move over its own surface.
        hover(link);
        hover(&window);
        QCOMPARE(colour(), QColor(0, 0, 255));
    }
};

QTEST_MAIN(tst_frmSeach)
#include "tst_frmSeach.moc"
