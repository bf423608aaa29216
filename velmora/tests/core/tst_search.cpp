// Finding catalogue tests by title and topic.
#include "documents/clsINI.h"
#include "shell/settingsstore.h"
#include "shell/testsearch.h"
#include "tempsettings.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// A row can hold this ordinary text as a topic. The test body exchanges it for clsINI::Missing()
// just before the code under test sees it.
const QString kNoTopic = QStringLiteral("<no topic>"); // stands for the missing-value marker
} // namespace

// findMatches works on lists and a callback alone, while catalogueTopic and catalogueCount read
// the settings store. The store is therefore renewed for each data row.
class tst_search : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempSettings> m_dir;

private Q_SLOTS:
    // Has to come before the first use of the settings, so that standard paths lead to test
    // locations and not to the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // Qt Test calls init() and cleanup() around each row, so a value stored by one row is gone
        // in the next. The "absent" row of catalogueCount depends on that.
        m_dir = std::make_unique<TempSettings>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void findMatches_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("topics"); // the file topic of each title
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("topic");
        // Positions in "titles", in ascending order.
        QTest::addColumn<QList<int>>("found");

        const QStringList two{QStringLiteral("Алгебра"), QStringLiteral("Физика")};
        // The second topic has blanks around it, so rows that ask for it also check that the
        // file's side is trimmed.
        const QStringList twoTopics{QStringLiteral("Уравнения"), QStringLiteral(" Механика ")};
        // An empty topic sets no condition: the test is found although its file has a topic.
        QTest::newRow("lower case finds a capital")
            << two << twoTopics << QStringLiteral("алгебра") << QString() << QList<int>{0};
        QTest::newRow("first letters find nothing")
            << two << twoTopics << QStringLiteral("Алг") << QString() << QList<int>{};
        QTest::newRow("longer text finds nothing")
            << two << twoTopics << QStringLiteral("Алгебра 7") << QString() << QList<int>{};
        QTest::newRow("surrounding blanks")
            << two << twoTopics << QStringLiteral("  ФИЗИКА ") << QString() << QList<int>{1};
        // Only blanks are stripped. QString::trimmed() would remove the tab as well and find the
        // test.
        QTest::newRow("a tab is not a blank")
            << two << twoTopics << QStringLiteral("\tФизика") << QString() << QList<int>{};
        QTest::newRow("topic equal, case and blanks aside")
            << two << twoTopics << QStringLiteral("физика") << QStringLiteral("механика  ")
            << QList<int>{1};
        QTest::newRow("topic differs") << two << twoTopics << QStringLiteral("Физика")
                                       << QStringLiteral("Оптика") << QList<int>{};
        QTest::newRow("topic of another test") << two << twoTopics << QStringLiteral("Физика")
                                               << QStringLiteral("Уравнения") << QList<int>{};
        QTest::newRow("blanks-only topic counts as empty")
            << two << QStringList{kNoTopic, kNoTopic} << QStringLiteral("Физика")
            << QStringLiteral("   ") << QList<int>{1};
        QTest::newRow("topic given, file has none")
            << two << QStringList{kNoTopic, kNoTopic} << QStringLiteral("Физика")
            << QStringLiteral("Механика") << QList<int>{};
        // An empty title is not a wildcard. It matches titles that are empty once the blanks are
        // stripped, so "Химия" is left out.
        QTest::newRow("empty title finds blank titles")
            << QStringList{QString(), QStringLiteral("  "), QStringLiteral("Химия")}
            << QStringList{kNoTopic, kNoTopic, kNoTopic} << QString() << QString()
            << QList<int>{0, 1};
        QTest::newRow("two case-different matches")
            << QStringList{QStringLiteral("ХИМИЯ"), QStringLiteral("Химия")}
            << QStringList{kNoTopic, kNoTopic} << QStringLiteral("химия") << QString()
            << QList<int>{0, 1};
        // Ё lies outside the run of the other Russian letters: it is 80 code points from its small
        // form, where they are 32 apart. A fixed shift would miss it.
        QTest::newRow("yo in upper case")
            << QStringList{QStringLiteral("ЁЛКА")} << QStringList{kNoTopic}
            << QStringLiteral("ёлка") << QString() << QList<int>{0};
    }
    void findMatches()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, topics);
        QFETCH(QString, title);
        QFETCH(QString, topic);
        QFETCH(QList<int>, found);
        // Looks the topic up by title, so findMatches must hand over the title exactly as listed,
        // neither trimmed nor in another case; otherwise indexOf gives -1. With equal titles the
        // first one's topic would be used, so the titles in a row have to differ.
        const auto topicOf = [&](const QString &t) {
            const QString file = topics.at(titles.indexOf(t));
            return file == kNoTopic ? clsINI::Missing() : file;
        };
        QCOMPARE(testsearch::findMatches(titles, title, topic, topicOf), found);
    }

    // The topic comes from the file stored under the title, letter case of the title aside.
    void catalogueTopic_data()
    {
        // "file" is what gets stored under the title "Физика" in every row, and "asked" is the
        // title looked up.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("topic");
        QTest::newRow("Windows-1251 file")
            << QStringLiteral("access_physics.vlm") << QStringLiteral("Физика")
            << QStringLiteral("Механика");
        QTest::newRow("title in other case")
            << QStringLiteral("access_physics.vlm") << QStringLiteral("ФИЗИКА")
            << QStringLiteral("Механика");
        QTest::newRow("file without Tema") << QStringLiteral("access_notopic.vlm")
                                           << QStringLiteral("Физика") << clsINI::Missing();
        // The setting is there but leads to no file. The answer is the same marker as for a title
        // that was never stored.
        QTest::newRow("file deleted")
            << QStringLiteral("access_none.vlm") << QStringLiteral("Физика") << clsINI::Missing();
        QTest::newRow("title not stored")
            << QStringLiteral("access_physics.vlm") << QStringLiteral("Химия") << clsINI::Missing();
    }
    void catalogueTopic()
    {
        QFETCH(QString, file);
        QFETCH(QString, asked);
        QFETCH(QString, topic);
        QCOMPARE(WriteSetting(QStringLiteral("Tests"), QStringLiteral("Физика"),
                              QStringLiteral(VELMORA_TEST_DATA "/") + file),
                 QString());
        QCOMPARE(testsearch::catalogueTopic(asked), topic);
    }

    void catalogueCount_data()
    {
        QTest::addColumn<QString>("stored"); // null: never stored
        QTest::addColumn<int>("count");
        // Whatever does not give a usable count reads as 0, negative numbers included.
        QTest::newRow("absent") << QString() << 0;
        QTest::newRow("three") << QStringLiteral("3") << 3;
        QTest::newRow("not a number") << QStringLiteral("три") << 0;
        QTest::newRow("negative") << QStringLiteral("-2") << 0;
        QTest::newRow("leading blank, as the list reads it") << QStringLiteral(" 3") << 3;
    }
    void catalogueCount()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        // Tests for null, not for empty, so that the "absent" row leaves the key out altogether.
        // The count is the key "Tests" in "Options", which is separate from the section "Tests"
        // that holds the files.
        if (!stored.isNull())
            QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Tests"), stored),
                     QString());
        QCOMPARE(testsearch::catalogueCount(), count);
    }
};

QTEST_GUILESS_MAIN(tst_search)
#include "tst_search.moc"
