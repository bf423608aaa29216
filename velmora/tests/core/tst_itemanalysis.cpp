// Item analysis: the figures of a hand-computed class, what the summary points
// out about a question, and the question texts.
#include "summary/itemanalysis.h"

#include <QtTest>

namespace {

// A run from its chosen variants and the right variant of each question.
AnswerMarks runOf(const QList<int> &chosen, const QList<int> &correct)
{
    AnswerMarks marks;
    for (int q = 0; q < chosen.size(); ++q)
        marks.append({q + 1, chosen[q], chosen[q] == correct[q]});
    return marks;
}

} // namespace

class tst_itemanalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figuresOfAHandComputedClass_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("right");
        QTest::addColumn<QList<int>>("chosen"); // none, 1, 2, 3, 4
        QTest::addColumn<int>("likeliestWrong");
        QTest::addColumn<double>("index"); // NaN: not defined
        QTest::addColumn<bool>("worthALook");

        // Six pupils, three strong (4, 4, 3 right) and three weak (3, 2, 2).
        // Question 1: the strong right, the weak not: rest scores 3 3 2 | 3 2 2,
        // sxy = 0.5, sxx = syy = 1.5, r = 1/3.
        QTest::newRow("1: the strong know it")
            << 1 << 3 << QList<int>{0, 1, 3, 2, 0} << 3 << 1.0 / 3.0 << false;
        // Question 2: only the weak right: sxy = -3.5, sxx = 1.5, syy = 9.5.
        QTest::newRow("2: the weak know it, badly made")
            << 2 << 3 << QList<int>{0, 3, 1, 0, 2} << 4 << -3.5 / std::sqrt(1.5 * 9.5) << true;
        QTest::newRow("3: all right, no index")
            << 3 << 6 << QList<int>{0, 0, 0, 6, 0} << 0 << qQNaN() << false;
        // Question 4: a tie between wrong variants goes to the first; one pupil chose none.
        QTest::newRow("4: one without a choice")
            << 4 << 3 << QList<int>{1, 1, 1, 0, 3} << 1 << 1.0 / 3.0 << false;
    }

    void figuresOfAHandComputedClass()
    {
        QFETCH(int, question);
        QFETCH(int, right);
        QFETCH(QList<int>, chosen);
        QFETCH(int, likeliestWrong);
        QFETCH(double, index);
        QFETCH(bool, worthALook);

        const QList<int> correct{2, 1, 3, 4, 1};
        const QList<AnswerMarks> runs{
            runOf({2, 4, 3, 4, 1}, correct), runOf({2, 4, 3, 4, 1}, correct),
            runOf({2, 2, 3, 1, 1}, correct), runOf({3, 1, 3, 4, 2}, correct),
            runOf({3, 1, 3, 2, 2}, correct), runOf({1, 1, 3, 0, 2}, correct)};
        const QList<itemanalysis::Item> items = itemanalysis::Analyse(runs);
        QCOMPARE(items.size(), 5);
        const itemanalysis::Item &item = items.at(question - 1);
        QCOMPARE(item.question, question);
        QCOMPARE(item.answered, 6);
        QCOMPARE(item.right, right);
        QVERIFY(item.facility);
        QCOMPARE(*item.facility, right / 6.0);
        QCOMPARE(QList<int>(item.chosen.begin(), item.chosen.end()), chosen);
        QCOMPARE(item.correct, correct[question - 1]);
        QCOMPARE(item.likeliestWrong, likeliestWrong);
        if (qIsNaN(index)) {
            QVERIFY(!item.discrimination);
        } else {
            QVERIFY(item.discrimination);
            QVERIFY2(std::abs(*item.discrimination - index) < 1e-12,
                     qPrintable(QString::number(*item.discrimination)));
        }
        QCOMPARE(item.worthALook, worthALook);
    }

    void concernsOfAQuestion_data()
    {
        QTest::addColumn<int>("right");         // of 10 answered
        QTest::addColumn<QList<int>>("chosen"); // none, 1, 2, 3, 4; variant 1 scores
        QTest::addColumn<double>("index");      // NaN: not defined
        QTest::addColumn<QString>("described");

        QTest::newRow("known and telling") << 8 << QList<int>{0, 8, 2, 0, 0} << 0.5 << QString();
        QTest::newRow("half right is not unknown")
            << 5 << QList<int>{0, 5, 3, 2, 0} << 0.5 << QString();
        QTest::newRow("a wrong variant as often as the right one")
            << 4 << QList<int>{0, 4, 4, 2, 0} << 0.5 << QStringLiteral("класс не знает");
        QTest::newRow("a wrong variant more often")
            << 3 << QList<int>{1, 3, 1, 5, 0} << 0.3
            << QStringLiteral("класс не знает; вариант 3 привлёк больше, чем верный");
        QTest::newRow("every concern")
            << 2 << QList<int>{0, 2, 0, 0, 8} << -0.1
            << QStringLiteral(
                   "плохо отделяет знающих; класс не знает; вариант 4 привлёк больше, чем верный");
        QTest::newRow("no index is no weak index")
            << 10 << QList<int>{0, 10, 0, 0, 0} << qQNaN() << QString();
    }

    void concernsOfAQuestion()
    {
        QFETCH(int, right);
        QFETCH(QList<int>, chosen);
        QFETCH(double, index);
        QFETCH(QString, described);

        // an item as Analyse leaves it, from its counts
        QList<AnswerMarks> runs;
        for (int v = 0; v <= 4; ++v) {
            for (int n = 0; n < chosen[v]; ++n)
                runs.append({{1, v, v == 1}});
        }
        QList<itemanalysis::Item> items = itemanalysis::Analyse(runs);
        QCOMPARE(items.size(), 1);
        itemanalysis::Item item = items.first();
        QCOMPARE(item.right, right);
        // the index needs a whole test; here it is given
        item.discrimination = qIsNaN(index) ? std::nullopt : std::optional<double>(index);
        QCOMPARE(itemanalysis::Describe(itemanalysis::ConcernsOf(item)), described);
    }

    void runsOfAChangedTestCountWhatTheyAnswered()
    {
        // the second run's test had a fourth question added
        const QList<AnswerMarks> runs{runOf({1, 1, 1}, {1, 2, 3}),
                                      runOf({1, 2, 3, 4}, {1, 2, 3, 4})};
        const QList<itemanalysis::Item> items = itemanalysis::Analyse(runs);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[3].answered, 1);
        QVERIFY(!items[3].discrimination);
        QVERIFY(itemanalysis::Analyse({}).isEmpty());
    }

    void textsFromTheTestFile()
    {
        const auto texts = itemanalysis::ReadTexts(
            QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm"), {2, 3, 7});
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[2].text, QStringLiteral("Есть ли у Луны своя атмосфера?"));
        QCOMPARE(texts[2].variants[0], QStringLiteral("Почти нет"));
        QCOMPARE(texts[2].variants[3], QString());
        QCOMPARE(texts[3].variants[2], QStringLiteral("Юпитер"));
        QVERIFY(itemanalysis::ReadTexts(QStringLiteral("/nonexistent/x.vlm"), {1}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_itemanalysis)
#include "tst_itemanalysis.moc"
