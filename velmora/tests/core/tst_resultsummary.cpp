// The summary's core: scores, times, filters, sorting and statistics.
#include "shell/mdlMenu.h"
#include "summary/resultsummary.h"
#include "testhelpers.h"

#include <QtTest>

namespace {

// 300 records: tests by i % 3, topics by i % 2, a stored day by i % 10 (every
// tenth record from an older store, without time), scores 0 to 100 by i % 11.
QList<SummaryRecord> class300()
{
    // Positions matter: filters_data() finds its expected records by index, so "Планеты" must stay
    // at i % 3 == 1 and "Астрономия" at i % 2 == 1. Reordering either list shifts those counts.
    const QStringList titles{"Дроби", "Планеты", "Глаголы"};
    const QStringList topics{"Математика", "Астрономия"};
    QList<SummaryRecord> out;
    for (int i = 0; i < 300; ++i) {
        // Out of ten questions, right runs from 0 to 10, and the result text carries the same
        // percentage as the counts. For i = 14, right is 3 and the text says 30%.
        const int right = i % 11;
        // Day 0 is 1 December. Since i % 10 == 9 stores an empty QDateTime instead, 10 December
        // never occurs and the stored days run from 1 to 9 December, 30 records on each.
        const QDateTime day(QDate(2026, 12, 1).addDays(i % 10), QTime(10, 0));
        out << summaryRecord(
            QStringLiteral("Ученик %1 %2").arg(i % 7 == 0 ? "Иванов" : "Петров").arg(i),
            titles[i % 3], topics[i % 2], right, QStringLiteral("10"),
            QStringLiteral("Работа выполнена на %1%").arg(right * 10),
            QStringLiteral("%1:%2:05").arg(i % 5, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
            i % 10 == 9 ? QDateTime() : day);
    }
    return out;
}

// The predicate gets the index, not the record: expected counts follow from the rule class300()
// builds by, and so do not depend on the filter under test.
int brute(const QList<SummaryRecord> &all, const std::function<bool(int)> &wanted)
{
    int n = 0;
    for (int i = 0; i < all.size(); ++i)
        n += wanted(i) ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs the private slots and calls a slot named x_data first, then x once for each row it
// added. Every test builds its own records and models, so no state passes between them.
class tst_resultsummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void score_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("score"); // -1: none
        QTest::newRow("as stored") << "Работа выполнена на 66%" << 2 << "3" << 66;
        // The counts alone would give 66, so this row shows that a percentage in the text wins
        // over them.
        QTest::newRow("corrected by the teacher") << "Работа выполнена на 80%" << 2 << "3" << 80;
        QTest::newRow("words only: from the counts") << "списал" << 2 << "3" << 66;
        // The exact value is held here: a full count of 97 gives 99, while 12 of 12 below gives
        // 100. Changing the arithmetic or its rounding can break this row.
        QTest::newRow("97 of 97 is 99") << "" << 97 << "97" << 99;
        // "012" has to be read as decimal 12. Read as octal it would be 10, and 12 of 10 is not
        // 100.
        QTest::newRow("leading zeros") << "" << 12 << "012" << 100;
        QTest::newRow("no usable count") << "?" << 2 << "0" << -1;
        // The count is unreadable too, so no score can come from the counts once 250% is refused.
        QTest::newRow("over 100 is no score") << "Работа выполнена на 250%" << 2 << "x" << -1;
    }
    void score()
    {
        QFETCH(QString, result);
        QFETCH(int, right);
        QFETCH(QString, count);
        QFETCH(int, score);
        const SummaryRecord r = summaryRecord("a b", "t", "t", right, count, result, "00:01:00");
        // -1 stands for an empty optional, which keeps "no score" apart from a real score of 0.
        QCOMPARE(resultsummary::Score(r.fields).value_or(-1), score);
    }

    void seconds_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("seconds");
        // 2 * 60 + 5 = 125; the third part adds nothing to the result.
        QTest::newRow("two-digit form") << "02:05:13" << 125;
        // Minutes are not capped at 59 or at two digits: 125 * 60 = 7500.
        QTest::newRow("long run") << "125:00:00" << 7500;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("not a time") << "пять минут" << -1;
        QTest::newRow("seconds past 59") << "01:75:00" << -1;
        QTest::newRow("two parts") << "02:05" << -1;
        QTest::newRow("four parts") << "02:05:13:00" << -1;
        QTest::newRow("empty minutes") << ":05:13" << -1;
        QTest::newRow("spaces and sign as before") << " +2:05:13" << 125;
        QTest::newRow("minutes past the int range") << "99999999999:00:00" << -1;
    }
    void seconds()
    {
        QFETCH(QString, time);
        QFETCH(int, seconds);
        QCOMPARE(resultsummary::Seconds(time).value_or(-1), seconds);
    }

    void statistics()
    {
        const QList<SummaryRecord> all{
            summaryRecord("a", "t", "t", 0, "10", "", "00:30:00"),  // 0: band 1
            summaryRecord("b", "t", "t", 3, "4", "", "01:30:00"),   // 75: band 5
            summaryRecord("c", "t", "t", 10, "10", "", "02:00:00"), // 100: band 8
            summaryRecord("d", "t", "t", 1, "4", "", "bad"),        // 25: band 2
            summaryRecord("e", "t", "t", 1, "x", "?", "01:00:00"),  // no score
        };
        // These pointers lead into all, so that list must stay alive and unchanged while shown is
        // used.
        QList<const SummaryRecord *> shown;
        for (const SummaryRecord &r : all)
            shown << &r;
        const resultsummary::Stats s = resultsummary::Compute(shown);
        // The record without a score still counts as shown, but not as scored. The average is (0 +
        // 75 + 100 + 25) / 4 = 50.
        QCOMPARE(s.count, 5);
        QCOMPARE(s.scored, 4);
        QCOMPARE(*s.average, 50.0);
        QCOMPARE(*s.median, 50.0); // (25 + 75) / 2
        // The inner parentheses keep the preprocessor from splitting the braced list at its
        // commas. The bands add up to 4, the number of scored records.
        QCOMPARE((std::array<int, 8>{1, 1, 0, 0, 1, 0, 0, 1}), s.bands);
        // Times and scores are left out independently: "d" has a score but no readable time, "e" a
        // time but no score. That gives 300 / 4 = 75.
        QCOMPARE(*s.averageSeconds, 75.0); // 30, 90, 120, 60
        // Dropping "e" and "d" leaves 0, 75 and 100, an odd number of scores, so the median is the
        // middle one and not a mean of two.
        shown.removeLast();
        shown.removeLast();
        QCOMPARE(*resultsummary::Compute(shown).median, 75.0);
        QVERIFY(!resultsummary::Compute({}).average);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("expected");

        const QList<SummaryRecord> all = class300();
        // Zero-based like class300(): a filter date of 8 December is day 7.
        const auto day = [](int i) { return i % 10; };
        QTest::newRow("none") << ""
                              << ""
                              << "" << QDate() << QDate() << 300;
        QTest::newRow("one test") << "Планеты"
                                  << ""
                                  << "" << QDate() << QDate() << 100;
        // Both conditions together mean i % 6 == 1, which is 50 records.
        QTest::newRow("test and topic")
            << "Планеты"
            << "Астрономия"
            << "" << QDate() << QDate()
            << brute(all, [](int i) { return i % 3 == 1 && i % 2 == 1; });
        QTest::newRow("part of a name, other case")
            << ""
            << ""
            << "иванов" << QDate() << QDate() << brute(all, [](int i) { return i % 7 == 0; });
        // Both ends of the range are included, otherwise equal dates would leave nothing.
        QTest::newRow("one day") << ""
                                 << ""
                                 << "" << QDate(2026, 12, 3) << QDate(2026, 12, 3) << 30;
        // An invalid QDate leaves that end open. Days 7 and 8 remain, 60 records; day 9 would pass
        // the comparison but has no stored time.
        QTest::newRow("from a day: records without time left out")
            << ""
            << ""
            << "" << QDate(2026, 12, 8) << QDate()
            << brute(all, [&](int i) { return day(i) >= 7 && day(i) != 9; });
        QTest::newRow("up to a day") << ""
                                     << ""
                                     << "" << QDate() << QDate(2026, 12, 2)
                                     << brute(all, [&](int i) { return day(i) <= 1; });
        // i % 6 == 0 joins the first test with the first topic. Of those 50 records 30 fall on
        // days 0 to 4, and 6 of these are "Иванов", which leaves 24.
        QTest::newRow("all at once")
            << "Дроби"
            << "Математика"
            << "Петров" << QDate(2026, 12, 1) << QDate(2026, 12, 5)
            << brute(all, [&](int i) { return i % 6 == 0 && i % 7 != 0 && day(i) <= 4; });
        QTest::newRow("no such test") << "Химия"
                                      << ""
                                      << "" << QDate() << QDate() << 0;
    }
    void filters()
    {
        QFETCH(QString, title);
        QFETCH(QString, topic);
        QFETCH(QString, name);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, expected);

        SummaryTableModel model;
        model.setRecords(class300());
        SummaryFilterModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilter({title, topic, name, from, to});
        QCOMPARE(proxy.rowCount(), expected);
        // A matching count could still hide wrong records, so the title and name of what is shown
        // are checked as well. An empty criterion accepts everything.
        for (const SummaryRecord *r : proxy.shown()) {
            QVERIFY(title.isEmpty() || r->fields.testTitle == title);
            QVERIFY(name.isEmpty() || r->fields.pupilName.contains(name, Qt::CaseInsensitive));
        }
        // the statistics count what is shown
        QCOMPARE(resultsummary::Compute(proxy.shown()).count, expected);
    }

    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order"); // pupil names, ascending
        // By code point Ё (U+0401) comes before А (U+0410), which would put "Ёлкин" first.
        QTest::newRow("names in alphabet order, ё beside е")
            << int(SummaryTableModel::Name) << QStringList{"Егоров", "Ёлкин", "Жуков", "Яковлев"};
        // The values are 8, 9, 12 and 100; as text, "012" and "100" would come before "8".
        QTest::newRow("question count by value, not text")
            << int(SummaryTableModel::Count) << QStringList{"Жуков", "Яковлев", "Ёлкин", "Егоров"};
        // The scores come from the counts, as the result texts are empty: 11, 50, 70 and 100.
        QTest::newRow("score by value") << int(SummaryTableModel::ScoreColumn)
                                        << QStringList{"Яковлев", "Жуков", "Егоров", "Ёлкин"};
        QTest::newRow("time by seconds")
            << int(SummaryTableModel::Time) << QStringList{"Егоров", "Ёлкин", "Яковлев", "Жуков"};
    }
    void sorting()
    {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        SummaryTableModel model;
        // This input order matches none of the expected orders, in either direction, so an
        // unsorted view fails every row. No column under test has equal values, so descending is
        // the exact reverse.
        model.setRecords({summaryRecord("Яковлев", "t", "t", 1, "9", "", "00:59:00"),
                          summaryRecord("Ёлкин", "t", "t", 12, "012", "", "00:09:00"),
                          summaryRecord("Жуков", "t", "t", 4, "8", "", "10:00:00"),
                          summaryRecord("Егоров", "t", "t", 70, "100", "", "00:05:00")});
        SummaryFilterModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(column, Qt::AscendingOrder);
        QStringList names;
        for (const SummaryRecord *r : proxy.shown())
            names << r->fields.pupilName;
        QCOMPARE(names, order);
        proxy.sort(column, Qt::DescendingOrder);
        names.clear();
        for (const SummaryRecord *r : proxy.shown())
            names << r->fields.pupilName;
        std::reverse(order.begin(), order.end());
        QCOMPARE(names, order);
    }

    void namesSortAsTheCatalogueDoes()
    {
        // the catalogue's rule, not the system's collation: case after
        // letters, Latin after Cyrillic, the same on every system
        SummaryTableModel model;
        model.setRecords({summaryRecord("Smith", "t", "t", 1, "1", "", ""),
                          summaryRecord("ёлкин", "t", "t", 1, "1", "", ""),
                          summaryRecord("жуков", "t", "t", 1, "1", "", ""),
                          summaryRecord("Ёлкин", "t", "t", 1, "1", "", ""),
                          summaryRecord("Егоров", "t", "t", 1, "1", "", "")});
        SummaryFilterModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(SummaryTableModel::Name, Qt::AscendingOrder);
        QStringList names;
        for (const SummaryRecord *r : proxy.shown())
            names << r->fields.pupilName;
        const QStringList expected{"Егоров", "Ёлкин", "ёлкин", "жуков", "Smith"};
        QCOMPARE(names, expected);
        // Starting from the reversed list makes sortForList() do real work; both sorts must then
        // agree on one order.
        QStringList listed = expected;
        std::reverse(listed.begin(), listed.end());
        mdlMenu::sortForList(listed);
        QCOMPARE(listed, expected);
    }

    void newRecordsAreSortedByTheirOwnNames()
    {
        SummaryTableModel model;
        model.setRecords({summaryRecord("Борис", "t", "t", 1, "1", "", ""),
                          summaryRecord("Анна", "t", "t", 1, "1", "", "")});
        SummaryFilterModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(SummaryTableModel::Name, Qt::AscendingOrder);
        QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("Анна"));
        // as many records as before, in the other order
        model.setRecords({summaryRecord("Вера", "t", "t", 1, "1", "", ""),
                          summaryRecord("Яна", "t", "t", 1, "1", "", "")});
        // sort() is not called again. Keys kept from the old records ("Борис", "Анна") would put
        // the second row first and show "Яна" before "Вера".
        QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("Вера"));
        QCOMPARE(proxy.index(1, 0).data().toString(), QStringLiteral("Яна"));
    }

    void longColumnTitlesGoOnLines()
    {
        SummaryTableModel model;
        for (int c = 0; c < SummaryTableModel::ColumnCount; ++c) {
            const QString title = SummaryTableModel::columnTitle(c);
            const QString shown = model.headerData(c, Qt::Horizontal).toString();
            QCOMPARE(model.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), title);
            // A line break replaces a space and is never added inside a word, so turning breaks
            // back into spaces must restore the title.
            QCOMPARE(QString(shown).replace(u'\n', u' '), title);
            // A title is broken when it is longer than 10 characters and has a space to break at;
            // a long single word stays on one line.
            QCOMPARE(shown.contains(u'\n'), title.size() > 10 && title.contains(u' '));
        }
        QCOMPARE(model.headerData(SummaryTableModel::Right, Qt::Horizontal).toString(),
                 QStringLiteral("Количество\nправельных\nответов"));
        // Words share a line while they fit: "Фамилия и" has 9 characters, and adding "имя" would
        // make 13.
        QCOMPARE(model.headerData(SummaryTableModel::Name, Qt::Horizontal).toString(),
                 QStringLiteral("Фамилия и\nимя"));
    }

    void sortedAndFilteredTogether()
    {
        SummaryTableModel model;
        model.setRecords(class300());
        SummaryFilterModel proxy;
        proxy.setSourceModel(&model);
        // Sorting comes first on purpose: the filter set afterwards must keep the order.
        proxy.sort(SummaryTableModel::ScoreColumn, Qt::DescendingOrder);
        proxy.setFilter({"Глаголы", "", "", {}, {}});
        QCOMPARE(proxy.rowCount(), 100);
        // One above the highest score, so the first row passes.
        int last = 101;
        // shownRows() yields rows of the source model, which is what model.score() takes. Equal
        // scores are common here, hence <= below.
        for (int row : proxy.shownRows()) {
            const int score = *model.score(row);
            QVERIFY(score <= last);
            last = score;
        }
    }

    void describeFilters()
    {
        // Test and topic are named even when unset, as "все"; an unset name or date adds no text.
        QCOMPARE(resultsummary::Filter().describe(), QStringLiteral("тест: все; тема: все"));
        QCOMPARE((resultsummary::Filter{"Дроби", "", "Ив", QDate(2026, 12, 1), QDate(2026, 12, 2)})
                     .describe(),
                 QStringLiteral(
                     "тест: Дроби; тема: все; имя содержит «Ив»; с 01.12.2026 по 02.12.2026"));
    }
};

QTEST_GUILESS_MAIN(tst_resultsummary)
#include "tst_resultsummary.moc"
