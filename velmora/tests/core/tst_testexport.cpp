// Export of a test to other systems' formats: the importer reads each back
// to the same test file byte for byte; the printed test and its key.
#include "authoring/tess.h"
#include "exchange/gift.h"
#include "exchange/questionimport.h"
#include "exchange/testexport.h"
#include "exchange/testprint.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text that clashes with the export formats: characters with a meaning in GIFT or XML, doubled
// blanks, a tab, and variants left empty in the middle or at the end. The number after the four
// variants is the right one, counted from 1 over all four places, empty ones included. In the
// second question 3 therefore means "c > d", though only one filled variant stands before it.
testfile::Content awkwardTest()
{
    testfile::Content c;
    c.title = QStringLiteral("Знаки и скобки");
    c.topic = QStringLiteral("Информатика");
    c.author = QStringLiteral("Учитель");
    // Agrees with the five questions below. Tests that resize the list leave this text at 5.
    c.countText = QStringLiteral("5");
    c.questions = {
        {QStringLiteral("Что значит {=a ~b} и \\n в GIFT: #метка?"),
         {QStringLiteral("тождество = равенство -> следование"), QStringLiteral("тильда ~"),
          QStringLiteral("двоеточие :"), QStringLiteral("обратная косая \\")},
         3},
        {QStringLiteral("XML: <b>жирный</b> & \"кавычки\" 'апостроф'"),
         {QStringLiteral("a < b"), QString(), QStringLiteral("c > d"), QString()},
         3},
        {QStringLiteral("Четвёртый верен, второй и третий пусты"),
         {QStringLiteral("один"), QString(), QString(), QStringLiteral("четыре")},
         4},
        {QStringLiteral("Два  пробела\tи табуляция"),
         {QStringLiteral("да"), QStringLiteral("нет"), QString(), QString()},
         1},
        // GIFT reads a lone right answer as a short-answer question
        {QStringLiteral("Единственный вариант"),
         {QStringLiteral("он и верен"), QString(), QString(), QString()},
         1},
    };
    return c;
}

// An unopenable file reads as empty bytes, so two unreadable files would compare equal. The tests
// here first check that the call writing the file reported no problem.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The calls under test report trouble as text, and an empty string means success. That is why so
// many checks compare a result with QString().
class tst_testexport : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void giftHasTheCommonForm();
    void readTestRefusesWhatCannotBeScored();
    void exportFailureLeavesNoFile();
    void printPagesAndKey_data();
    void printPagesAndKey();
    void rightLetterSkipsEmptyVariants();
};

void tst_testexport::roundTrip_data()
{
    // The format travels as an int and is cast back in roundTrip. The extension matters too,
    // because the importer is called with Format::Any and is not told which format it gets.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("gift") << int(testexport::Format::Gift) << ".gift";
    QTest::newRow("moodle-xml") << int(testexport::Format::MoodleXml) << ".xml";
    QTest::newRow("qti-package") << int(testexport::Format::QtiPackage) << ".zip";
}

// The path is tess::WriteTest, ReadTest, Export, ReadFile, and WriteTest again. Comparing the two
// test files as bytes covers every question, variant and right number at once, without a
// field-by-field comparison.
void tst_testexport::roundTrip()
{
    QFETCH(int, format);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.vlm"));
    clsINI doc;
    QCOMPARE(tess::WriteTest(doc, original, awkwardTest()), QString());

    testfile::Content read;
    QCOMPARE(testexport::ReadTest(original, &read), QString());
    const QString exported = dir.filePath(QStringLiteral("test") + extension);
    QCOMPARE(testexport::Export(read, testexport::Format(format), exported), QString());

    exchange::Imported imported;
    QCOMPARE(questionimport::ReadFile(exported, questionimport::Format::Any, &imported), QString());
    // A refused question would be lacking in the copy as well. Checking the number first shows
    // that cause before the byte comparison fails.
    QCOMPARE(imported.refused(), qsizetype(0));
    // Title, topic, author and count come from the test as read, not from the importer. The byte
    // comparison thus proves the questions alone.
    testfile::Content again = read;
    again.questions = imported.questions;
    const QString copy = dir.filePath(QStringLiteral("copy.vlm"));
    // A second document, so that nothing left in the first one can help the copy to match.
    clsINI other;
    QCOMPARE(tess::WriteTest(other, copy, again), QString());
    QCOMPARE(readAll(copy), readAll(original));

    // the same test gives the same bytes: a package can be compared or versioned
    const QString twice = dir.filePath(QStringLiteral("twice") + extension);
    QCOMPARE(testexport::Export(read, testexport::Format(format), twice), QString());
    QCOMPARE(readAll(twice), readAll(exported));
}

// The round trip would also pass if writer and reader shared the same mistake. Fixed text pins the
// form that other programs have to read.
void tst_testexport::giftHasTheCommonForm()
{
    testfile::Content c = awkwardTest();
    c.questions.resize(2);
    const QString text = QString::fromUtf8(gift::Write(c));
    QVERIFY(text.contains(QStringLiteral("$CATEGORY: $course$/top/Информатика\n")));
    // The signs { } = ~ : # and the backslash each get a backslash before them, while the arrow in
    // the first variant stays as it is. The right variant, the third, opens with = and the others
    // with ~.
    QVERIFY(text.contains(QStringLiteral(
        "::Вопрос 1::[plain]Что значит \\{\\=a \\~b\\} и \\\\n в GIFT\\: \\#метка? {\n"
        "\t~тождество \\= равенство -> следование\n\t~тильда \\~\n\t=двоеточие \\:\n"
        "\t~обратная косая \\\\\n}\n\n")));
    // an empty variant keeps its place; none after the last one given
    QVERIFY(text.contains(QStringLiteral("\t~a < b\n\t~\n\t=c > d\n}\n")));
}

// Two refusals: a file that names no right variant, and a path with no file. Only a fragment of
// each message is compared, so the words around it may change.
void tst_testexport::readTestRefusesWhatCannotBeScored()
{
    testfile::Content c;
    const QString problem =
        testexport::ReadTest(QStringLiteral(VELMORA_TEST_DATA "/authoring_bad_correct.vlm"), &c);
    QVERIFY2(problem.contains(QStringLiteral("не указан правильный вариант ответа")),
             qPrintable(problem));
    QVERIFY(testexport::ReadTest(QStringLiteral(VELMORA_TEST_DATA "/no-such.vlm"), &c)
                .contains(QStringLiteral("не найден")));
}

// The parent folders do not exist, so the file cannot be created. The problem text must say so,
// and the path must still be empty afterwards.
void tst_testexport::exportFailureLeavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/test.gift"));
    const QString problem = testexport::Export(awkwardTest(), testexport::Format::Gift, path);
    QVERIFY(problem.startsWith(QStringLiteral("Не удалось создать файл")));
    QVERIFY(!QFile::exists(path));
}

// Page counts depend on the fonts of the machine, hence ranges and not exact numbers. Pupil pages
// and key pages are bounded separately.
void tst_testexport::printPagesAndKey_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("minPupil");
    QTest::addColumn<int>("maxPupil");
    QTest::addColumn<int>("minKey");
    QTest::addColumn<int>("maxKey");
    QTest::newRow("one") << 1 << 1 << 1 << 1 << 1;
    QTest::newRow("forty") << 40 << 3 << 8 << 1 << 1;
    QTest::newRow("thousand") << 1000 << 60 << 200 << 2 << 8;
}

void tst_testexport::printPagesAndKey()
{
    QFETCH(int, questions);
    QFETCH(int, minPupil);
    QFETCH(int, maxPupil);
    QFETCH(int, minKey);
    QFETCH(int, maxKey);
    testfile::Content c = awkwardTest();
    // Cuts the list or fills it up with copies of the first question: 1 keeps that question alone,
    // 40 keeps the five and adds 35 copies.
    c.questions.resize(size_t(questions), c.questions.front());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.pdf"));
    {
        QFile file(dir.filePath(QStringLiteral("measure.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Declared after the file, so it is destroyed first, while the device it writes to still
        // exists.
        QPdfWriter writer(&file);
        // Set before the page is set up and measured, since sizes on the writer are counted in
        // dots of this resolution.
        writer.setResolution(300);
        testprint::SetUpPage(&writer);
        const testprint::Pages pages = testprint::Measure(&writer, c);
        QVERIFY2(pages.pupil >= minPupil && pages.pupil <= maxPupil,
                 qPrintable(QString::number(pages.pupil)));
        QVERIFY2(pages.key >= minKey && pages.key <= maxKey,
                 qPrintable(QString::number(pages.key)));
    }
    int last = 0;
    // The callback gets the pages done and the total, and returns true to go on. The last total is
    // kept for the check below.
    QCOMPARE(testprint::SavePdf(path, c,
                                [&](int done, int total) {
                                    last = total;
                                    return done >= 0;
                                }),
             QString());
    QVERIFY(readAll(path).startsWith("%PDF"));
    // The total has to cover pupil and key pages together: for a thousand questions at least 60 +
    // 2 = 62.
    QVERIFY(last >= minPupil + minKey);
    // a stop leaves no file
    const QString stopped = dir.filePath(QStringLiteral("stopped.pdf"));
    // Stopping is not a problem, so the returned text is empty just as after success. Only the
    // absent file tells the two apart.
    QCOMPARE(testprint::SavePdf(stopped, c, [](int, int) { return false; }), QString());
    QVERIFY(!QFile::exists(stopped));
}

// Letters are counted over the variants that are printed, not over the four places. With variants
// 2 and 3 empty, right variant 4 is the second one printed and gets the second letter. A right
// variant that is itself empty has no letter.
void tst_testexport::rightLetterSkipsEmptyVariants()
{
    const testfile::Content c = awkwardTest();
    QCOMPARE(testprint::RightLetter(c.questions[0]), QStringLiteral("в"));
    QCOMPARE(testprint::RightLetter(c.questions[1]), QStringLiteral("б")); // variant 2 not shown
    QCOMPARE(testprint::RightLetter(c.questions[2]), QStringLiteral("б"));
    testfile::Question emptyRight = c.questions[1];
    emptyRight.correct = 2;
    QCOMPARE(testprint::RightLetter(emptyRight), QString());
}

// Laying out text for the PDF needs a GUI application object, which this macro creates.
QTEST_MAIN(tst_testexport)
#include "tst_testexport.moc"
