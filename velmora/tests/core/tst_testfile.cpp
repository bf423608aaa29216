// Test file rules: question keys, the writing algorithm and number reading.

#include "documents/clsINI.h"
#include "documents/testfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks how a test is laid out as sections and keys, and how numbers are read back from its text.
// The key names are checked alone first, then as part of written documents. Some tests go through
// writeContent to a file on disk; others call addContent on a document in memory and look at its
// bytes or values, with no file name needed. Questions, variants and value positions are all
// numbered from 1.
class tst_testfile : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void writesExampleByteForByte();
    void failedWriteAlwaysHasAReason_data();
    void failedWriteAlwaysHasAReason();
    void countKeptAsTyped();
    void numbersPastEachPowerOfTen();
    void sectionsPresentKeepTheirKeys();
    void leadingNumber_data();
    void leadingNumber();
};

void tst_testfile::keys_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("variant3");
    QTest::addColumn<QString>("correct");
    QTest::newRow("1") << 1 << "Question1"
                       << "Variant3(1)"
                       << "Variant(1)";
    QTest::newRow("10 without leading zero") << 10 << "Question10"
                                             << "Variant3(10)"
                                             << "Variant(10)";
    // The largest count that a run accepts, as the count tests of testr show.
    QTest::newRow("90000") << 90000 << "Question90000"
                           << "Variant3(90000)"
                           << "Variant(90000)";
}

// variantKey takes the variant first and the question second, so (3, 10) gives Variant3(10). The
// key of the right answer has no variant number: Variant(10).
void tst_testfile::keys()
{
    QFETCH(int, n);
    QFETCH(QString, question);
    QFETCH(QString, variant3);
    QFETCH(QString, correct);
    QCOMPARE(testfile::questionKey(n), question);
    QCOMPARE(testfile::variantKey(3, n), variant3);
    QCOMPARE(testfile::correctKey(n), correct);
}

// Has to match ini_example.vlm to the byte, so a change to any text here needs the same change in
// that file. The fourth variant of the second question is empty on purpose: its place must still
// be written as the fixture has it.
static testfile::Content exampleContent()
{
    testfile::Content c;
    c.author = QString::fromUtf8("Учитель");
    c.topic = QString::fromUtf8("Астрономия");
    c.countText = QStringLiteral("2");
    c.title = QString::fromUtf8("Планеты");
    c.questions.push_back({QString::fromUtf8("Какая планета ближе всего к Солнцу?"),
                           {QString::fromUtf8("Венера"), QString::fromUtf8("Меркурий"),
                            QString::fromUtf8("Земля"), QString::fromUtf8("Марс")},
                           2});
    c.questions.push_back(
        {QString::fromUtf8("Сколько спутников у Марса?"),
         {QString::fromUtf8("Один"), QString::fromUtf8("Два"), QString::fromUtf8("Три"), QString()},
         2});
    return c;
}

void tst_testfile::writesExampleByteForByte()
{
    QFile fixture(QStringLiteral(VELMORA_TEST_DATA "/ini_example.vlm"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const QString path = dir.filePath("planets.vlm");

    clsINI doc;
    // The document must know its path before writeContent, which takes no path of its own. Without
    // a name the write fails, as the first row of failedWriteAlwaysHasAReason shows.
    doc.setFileName(path);
    QCOMPARE(testfile::writeContent(doc, exampleContent()), QString());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Bytes and not values are compared, so encoding, line ends, and the order of sections and
    // keys are covered too.
    QCOMPARE(written.readAll(), fixture.readAll());
}

// "" means written: a failure must never come back empty.
void tst_testfile::failedWriteAlwaysHasAReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no file bound") << QString();
    QTest::newRow("folder is a plain file") << QStringLiteral("plain/test.vlm");
}

void tst_testfile::failedWriteAlwaysHasAReason()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // An ordinary file under the name that the second row uses as a folder. Nothing can be created
    // below it, so that write has to fail on any system.
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    clsINI doc;
    // The row with no name leaves the document unbound, which is the other way to fail.
    if (!name.isEmpty())
        doc.setFileName(dir.filePath(name));
    QVERIFY(!testfile::writeContent(doc, exampleContent()).isEmpty());
}

// The count is stored as the text that was typed and becomes a number only when read: 007 stays in
// the file, and leadingNumber makes 7 of it.
void tst_testfile::countKeptAsTyped()
{
    testfile::Content c;
    c.author = "A";
    c.topic = "T";
    c.title = "X";
    c.countText = "007";
    for (int i = 0; i < 7; ++i) {
        c.questions.push_back({QStringLiteral("q%1").arg(i + 1), {"a", "b", "c", "d"}, 3});
    }
    clsINI doc;
    testfile::addContent(doc, c);
    const QByteArray bytes = doc.toBytes();
    // The line ends on both sides pin the whole line, so a longer key or a longer value does not
    // pass.
    QVERIFY(bytes.contains("\r\nKolvo=007\r\n"));
    QVERIFY(bytes.contains("\r\nQuestion7=q7\r\n"));
    QVERIFY(!bytes.contains("Question8"));
    QVERIFY(bytes.contains("\r\nVariant(7)=3\r\n"));
    // The lower-case names still find the Kolvo key written above: the lookup ignores case.
    QCOMPARE(testfile::leadingNumber(doc.Value("main", "kolvo")), 7);
}

void tst_testfile::numbersPastEachPowerOfTen()
{
    // key numbers on both sides of each power of ten
    testfile::Content c;
    c.countText = "1001";
    for (int i = 1; i <= 1001; ++i) {
        // Variants 1 and 4 carry the question's number, so a text stored under a neighbour's key
        // shows up. The right variant goes round 1 to 4: question 1000 gets 1 + 0 = 1, question
        // 1001 gets 1 + 1 = 2.
        c.questions.push_back(
            {QStringLiteral("q%1").arg(i),
             {QStringLiteral("a%1").arg(i), "b", "c", QStringLiteral("d%1").arg(i)},
             1 + i % 4});
    }
    clsINI doc;
    testfile::addContent(doc, c);
    for (const int n : {1, 9, 10, 11, 99, 100, 101, 999, 1000, 1001}) {
        QCOMPARE(doc.Value(testfile::kQuestions, testfile::questionKey(n)),
                 QStringLiteral("q%1").arg(n));
        QCOMPARE(doc.Value(testfile::kVariants, testfile::variantKey(1, n)),
                 QStringLiteral("a%1").arg(n));
        QCOMPARE(doc.Value(testfile::kVariants, testfile::variantKey(4, n)),
                 QStringLiteral("d%1").arg(n));
        QCOMPARE(doc.Value(testfile::kPravVariants, testfile::correctKey(n)),
                 QString::number(1 + n % 4));
    }
    QCOMPARE(doc.ValuesCount(testfile::kQuestions), 1001);
    // Four variants for each of the 1001 questions.
    QCOMPARE(doc.ValuesCount(testfile::kVariants), 4004);
    // The last key is the fourth variant of the last question, found at position 4004 because
    // positions start at 1.
    QCOMPARE(doc.ValueName(testfile::kVariants, 4004), QString("Variant4(1001)"));
}

void tst_testfile::sectionsPresentKeepTheirKeys()
{
    // not the writer's use, but if a section is there already, its keys stay
    // first and are not repeated
    clsINI doc;
    doc.loadBytes("[Questions]\r\nQuestion2=old\r\n");
    testfile::Content c;
    c.countText = "2";
    c.questions = {{"one", {"a", "b", "c", "d"}, 1}, {"two", {"a", "b", "c", "d"}, 2}};
    // Question2 keeps its place and its old value, so "two" is not stored. Question1 is added
    // after it, which makes two keys and not three.
    testfile::addContent(doc, c);
    QCOMPARE(doc.ValuesCount(testfile::kQuestions), 2);
    QCOMPARE(doc.ValueName(testfile::kQuestions, 1), QString("Question2"));
    QCOMPARE(doc.Value(testfile::kQuestions, "Question2"), QString("old"));
    QCOMPARE(doc.Value(testfile::kQuestions, "Question1"), QString("one"));
}

// The number is what the text begins with after blanks, and whole tells whether anything was left
// over: 2.5 gives 2 and false. A text with no digits gives 0, so the flag is needed to know that
// no number was there.
void tst_testfile::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<bool>("whole");
    QTest::newRow("plain") << "2" << 2LL << true;
    QTest::newRow("leading zeros") << "02" << 2LL << true;
    QTest::newRow("leading blanks") << "  12" << 12LL << true;
    QTest::newRow("trailing text") << "2x" << 2LL << false;
    QTest::newRow("no digits") << "x" << 0LL << false;
    QTest::newRow("empty") << "" << 0LL << false;
    QTest::newRow("negative") << "-3" << -3LL << true;
    QTest::newRow("fraction") << "2.5" << 2LL << false;
    QTest::newRow("missing marker") << QString(QChar(u'\0')) << 0LL << false;
}

void tst_testfile::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, value);
    QFETCH(bool, whole);
    // Starts as the opposite of the answer wanted, so a call that leaves the flag untouched fails.
    bool isWhole = !whole;
    QCOMPARE(qlonglong(testfile::leadingNumber(text, &isWhole)), value);
    QCOMPARE(isWhole, whole);
}

// Nothing here draws, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_testfile)
#include "tst_testfile.moc"
