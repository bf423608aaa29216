// How texts of any length from a test file are cut short and wrapped.
#include "documents/textview.h"

#include <QTest>

// Qt Test runs each check once per row of the function named like it with _data added, so a new
// case is only a new row.
class tst_textview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hasLongRun_data();
    void hasLongRun();
    void bounded_data();
    void bounded();
};

// The limit itself is still allowed: kLongRun letters without a break give false, one more gives
// true.
void tst_textview::hasLongRun_data()
{
    using textview::kLongRun;
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longRun");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("words") << QStringLiteral("Какая планета ближе всего к Солнцу?") << false;
    QTest::newRow("run just short enough") << QString(kLongRun, u'x') << false;
    QTest::newRow("run one longer") << QString(kLongRun + 1, u'x') << true;
    // The text is six times kLongRun long, yet no run in it passes five letters: total length must
    // not count.
    QTest::newRow("long text of short words")
        << QStringLiteral("слово ").repeated(int(kLongRun)) << false;
    // Without the break this would be one run of 2 * kLongRun + 1 characters.
    QTest::newRow("a tab breaks the run")
        << QString(kLongRun, u'x') + u'\t' + QString(kLongRun, u'x') << false;
    QTest::newRow("long run after words")
        << QStringLiteral("два слова ") + QString(kLongRun + 1, u'x') << true;
}

void tst_textview::hasLongRun()
{
    QFETCH(QString, text);
    QFETCH(bool, longRun);
    QCOMPARE(textview::hasLongRun(text), longRun);
}

// The limit counts UTF-16 units and leaves out the ellipsis, so "abcdef" at 5 becomes six units.
void tst_textview::bounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("shorter") << QStringLiteral("abc") << 5 << QStringLiteral("abc");
    QTest::newRow("exactly the limit") << QStringLiteral("abcde") << 5 << QStringLiteral("abcde");
    QTest::newRow("longer") << QStringLiteral("abcdef") << 5 << QStringLiteral("abcde…");
    // U+1F600 is two UTF-16 units: it is kept whole or left out
    QTest::newRow("never half a character")
        << QStringLiteral("abcd\U0001F600x") << 5 << QStringLiteral("abcd…");
    // Three letters and the two units of the character make exactly 5, so it stays and only the x
    // goes.
    QTest::newRow("whole character at the end")
        << QStringLiteral("abc\U0001F600x") << 5 << QStringLiteral("abc\U0001F600…");
}

void tst_textview::bounded()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QCOMPARE(textview::bounded(text, limit), shown);
}

QTEST_GUILESS_MAIN(tst_textview)
#include "tst_textview.moc"
