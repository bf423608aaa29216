// The new-test wizard's rules and working state: header checks, the texts a
// test file can carry, and the final write.

#include "authoring/tess.h"
#include "authoring/testentry.h"
#include "documents/clsINI.h"
#include "documents/cp1251.h"
#include "taking/testr.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testentry::Header;

namespace {

// Raw bytes, without text mode, so CR LF and the code page are compared exactly. A file that can't
// be opened reads as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The correct variant is counted from 1 to 4, while the array is indexed from 0.
testfile::Question question(const QString &text, const std::array<QString, 4> &variants,
                            int correct)
{
    testfile::Question q;
    q.text = text;
    q.variants = variants;
    q.correct = correct;
    return q;
}

// A valid header in which only the count varies. The order is title, topic, count, author, as in
// CheckHeader() and Begin().
Header header(const QString &count)
{
    return {QStringLiteral("Дроби"), QStringLiteral("Математика"), count,
            QStringLiteral("Иванова")};
}

} // namespace

// Covers the path of a new test: the header and question checks of testentry first, then the
// wizard that collects the questions and writes the file. The results are read back as bytes or
// through clsINI.
class tst_tess : public QObject
{
    Q_OBJECT

private slots:
    void checkHeader_data();
    void checkHeader();
    void joinLines_data();
    void joinLines();
    void prepareQuestionNamesTheField_data();
    void prepareQuestionNamesTheField();
    void emptyCorrectVariantIsRefused_data();
    void emptyCorrectVariantIsRefused();
    void countIsTheRunsValue_data();
    void countIsTheRunsValue();
    void wizardWritesTheExampleFile();
    void countAsTypedAsksThatManyQuestions();
    void newTestReplacesAnExistingFile();
    void laterRunForgetsTheEarlierOne();
    void failedWriteKeepsTheEntries();

private:
    // Shared by all tests, so each uses file names of its own. The folder is removed with the
    // object.
    QTemporaryDir m_dir;
};

void tst_tess::checkHeader_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("exact");        // the whole message, or null
    QTest::addColumn<QStringList>("mentions"); // what a message about a field must name

    const QString t = QStringLiteral("Дроби");
    const QString m = QStringLiteral("Математика");
    const QString a = QStringLiteral("Иванова");
    const QStringList none;
    // An empty but not null "exact" means the header must be accepted. Rows that give QString()
    // instead expect some message containing the listed parts.
    QTest::newRow("all filled") << t << m << "12" << a << "" << none;
    // a field of blanks is filled in; closing blanks are lost on reading,
    // which the file format accepts
    QTest::newRow("blanks alone") << "   "
                                  << " "
                                  << "1"
                                  << "  "
                                  << "" << none;
    QTest::newRow("closing blank in author") << t << m << "5"
                                             << "Иванова "
                                             << "" << none;
    QTest::newRow("inner and leading blanks kept")
        << " Дроби и доли" << m << "5" << a << "" << none;
    QTest::newRow("leading zeros") << t << m << "03" << a << "" << none;
    QTest::newRow("90000 accepted") << t << m << "90000" << a << "" << none;
    QTest::newRow("topic outside the list") << t << "Черчение"
                                            << "5" << a << "" << none;
    QTest::newRow("tab in a title") << "Дроби\t1" << m << "5" << a << "" << none;
    QTest::newRow("empty title") << "" << m << "5" << a << testentry::kMsgMissing << none;
    QTest::newRow("empty topic") << t << ""
                                 << "5" << a << testentry::kMsgMissing << none;
    QTest::newRow("empty count") << t << m << "" << a << testentry::kMsgMissing << none;
    QTest::newRow("empty author") << t << m << "5"
                                  << "" << testentry::kMsgMissing << none;
    // The limit is inclusive: 90000 passes above, 90001 is one too many.
    QTest::newRow("90001") << t << m << "90001" << a << testentry::kMsgTooMany << none;
    // Twenty digits overflow even a 64-bit integer. The answer must still be "too many" and not
    // "not a whole number".
    QTest::newRow("twenty digits")
        << t << m << "99999999999999999999" << a << testentry::kMsgTooMany << none;
    // Zero gets the same message as text that isn't a number: a test needs at least one question.
    QTest::newRow("zero") << t << m << "0" << a << testentry::kMsgNotWhole << none;
    QTest::newRow("zeros") << t << m << "000" << a << testentry::kMsgNotWhole << none;
    QTest::newRow("pasted letters") << t << m << "12a" << a << testentry::kMsgNotWhole << none;
    // the count rule of a test run: what it accepts, the editor takes too
    QTest::newRow("pasted blank") << t << m << " 5" << a << "" << none;
    QTest::newRow("3.0 as the run reads it") << t << m << "3.0" << a << "" << none;
    QTest::newRow("1e1 as the run reads it") << t << m << "1e1" << a << "" << none;
    QTest::newRow("fraction") << t << m << "2.5" << a << testentry::kMsgNotWhole << none;
    QTest::newRow("grouped digits") << t << m << "1,000" << a << testentry::kMsgNotWhole << none;
    // 1e9 is whole and fits in 32 bits, so it is the limit of 90000 that refuses it, not the
    // conversion.
    QTest::newRow("exponent above 90000") << t << m << "1e9" << a << testentry::kMsgTooMany << none;
    // Blanks are not an empty field, so the count is "not whole" and not "missing". In title,
    // topic and author blanks alone are accepted.
    QTest::newRow("blanks only") << t << m << "  " << a << testentry::kMsgNotWhole << none;
    QTest::newRow("pasted sign") << t << m << "-3" << a << testentry::kMsgNotWhole << none;
    QTest::newRow("semicolon in title")
        << "Дроби; часть 2" << m << "5" << a << QString() << QStringList{"«Название теста»", "«;»"};
    QTest::newRow("semicolon in topic")
        << t << "Физика;"
        << "5" << a << QString() << QStringList{"«Тематика теста»", "«;»"};
    // Windows-1251 has no Chinese characters. The message must name both the field and the
    // character, so that the user can find it.
    QTest::newRow("Chinese in author")
        << t << m << "5"
        << "Ли 李" << QString() << QStringList{"«Автор теста»", "«李»"};
    // The emoji takes two UTF-16 units in a QString. Quoting only the first would give a broken
    // character, and this row would fail.
    QTest::newRow("emoji in title")
        << "Дроби 😀" << m << "5" << a << QString() << QStringList{"«Название теста»", "«😀»"};
    // A line break can't be shown between quotes, so the message names it in words.
    QTest::newRow("line break in author")
        << t << m << "5"
        << "Иванова\nА. П." << QString() << QStringList{"«Автор теста»", "перевод строки"};
}

void tst_tess::checkHeader()
{
    QFETCH(QString, title);
    QFETCH(QString, topic);
    QFETCH(QString, count);
    QFETCH(QString, author);
    QFETCH(QString, exact);
    QFETCH(QStringList, mentions);
    const QString message = testentry::CheckHeader({title, topic, count, author});
    // isNull() and not isEmpty(): an empty "exact" is a real expectation, that of no message.
    if (!exact.isNull()) {
        QCOMPARE(message, exact);
        return;
    }
    QVERIFY(!message.isEmpty());
    for (const QString &part : mentions) {
        QVERIFY2(message.contains(part), qPrintable(message));
    }
}

// A value takes one line in the test file, so typed line breaks have to become blanks.
void tst_tess::joinLines_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("joined");
    QTest::newRow("one line") << "Сколько будет 2+2?"
                              << "Сколько будет 2+2?";
    QTest::newRow("LF") << "Сколько\nбудет?"
                        << "Сколько будет?";
    QTest::newRow("CR LF") << "Сколько\r\nбудет?"
                           << "Сколько будет?";
    // Three breaks in a row give one blank, not three: empty lines are dropped before joining.
    QTest::newRow("empty line dropped") << "a\n\n\nb"
                                        << "a b";
    QTest::newRow("trailing break") << "a\n"
                                    << "a";
    // U+2029 must count as a break just like LF. The joined text keeps "[b]" away from the start
    // of a line, where it would look like a section heading.
    QTest::newRow("paragraph separator") << QString("a") + QChar(0x2029) + "[b]"
                                         << "a [b]";
    QTest::newRow("only breaks") << "\n\n"
                                 << "";
    // Lines aren't trimmed. " a " and " b " joined by one blank leave three blanks between the
    // letters.
    QTest::newRow("blanks inside lines kept") << " a \n b "
                                              << " a   b ";
}

void tst_tess::joinLines()
{
    QFETCH(QString, typed);
    QFETCH(QString, joined);
    QCOMPARE(testentry::JoinLines(typed), joined);
}

void tst_tess::prepareQuestionNamesTheField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("box"); // variant box 1 to 4 holding the bad text; 0 = none
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("field"); // empty when the question is accepted
    QTest::newRow("accepted") << "Вопрос?" << 0 << ""
                              << "";
    QTest::newRow("multi-line question accepted") << "Вопрос\nв две строки?" << 0 << ""
                                                  << "";
    QTest::newRow("semicolon in question") << "Да; нет?" << 0 << ""
                                           << "«Вопрос»";
    QTest::newRow("semicolon in variant 3") << "Вопрос?" << 3 << "a;b"
                                            << "«Вариант ответа 3»";
    // The euro sign is in Windows-1251, so it can be stored; the Greek alpha of the next row
    // can't.
    QTest::newRow("euro sign is in the code page") << "Вопрос?" << 2 << "5 €"
                                                   << "";
    QTest::newRow("Greek in variant 4") << "Вопрос?" << 4 << "α"
                                        << "«Вариант ответа 4»";
}

void tst_tess::prepareQuestionNamesTheField()
{
    QFETCH(QString, text);
    QFETCH(int, box);
    QFETCH(QString, bad);
    QFETCH(QString, field);
    // The base question is valid, with all variants filled, so a refusal can only come from the
    // text or from the one box replaced below.
    testfile::Question q = question(text, {"1", "2", "3", "4"}, 1);
    if (box > 0) {
        // Boxes count from 1: box 3 is variants[2].
        q.variants[size_t(box - 1)] = bad;
    }
    const QString message = testentry::PrepareQuestion(q);
    if (field.isEmpty()) {
        QCOMPARE(message, QString());
        // PrepareQuestion() changes the question in place, so an accepted text has its line breaks
        // already joined.
        QVERIFY(!q.text.contains(u'\n'));
    } else {
        QVERIFY2(message.contains(field), qPrintable(message));
    }
}

// The variant marked as correct must hold more than blanks as soon as the question has a text or
// any variant. Only a question left blank altogether may pass without it.
void tst_tess::emptyCorrectVariantIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("variants");
    QTest::addColumn<int>("correct");
    QTest::addColumn<bool>("refused");
    const QString q = QStringLiteral("Вопрос?");
    QTest::newRow("marked variant empty") << q << QStringList{"", "2", "3", "4"} << 1 << true;
    QTest::newRow("marked variant of blanks")
        << q << QStringList{"1", "2", "   ", "4"} << 3 << true;
    QTest::newRow("last marked, empty") << q << QStringList{"1", "2", "3", ""} << 4 << true;
    // There is no question text, but variant 3 is filled, so the question counts as begun and the
    // empty variant 2 is refused.
    QTest::newRow("variants alone, marked empty")
        << QString() << QStringList{"", "", "x", ""} << 2 << true;
    QTest::newRow("another variant empty") << q << QStringList{"1", "", "", ""} << 1 << false;
    QTest::newRow("marked variant with a blank inside")
        << q << QStringList{"1", " a", "3", "4"} << 2 << false;
    // Accepted although variant 1 is marked and empty: nothing at all was entered.
    QTest::newRow("question left blank altogether")
        << QString() << QStringList{"", "", "", ""} << 1 << false;
}

void tst_tess::emptyCorrectVariantIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QStringList, variants);
    QFETCH(int, correct);
    QFETCH(bool, refused);
    testfile::Question q =
        question(text, {variants[0], variants[1], variants[2], variants[3]}, correct);
    const QString message = testentry::PrepareQuestion(q);
    QCOMPARE(!message.isEmpty(), refused);
    if (refused) {
        // contains() is case-sensitive, and the lower-case wording sets this refusal apart from
        // the one for a bad character, which quotes the field name with a capital letter.
        QVERIFY2(message.contains(QStringLiteral("вариант ответа %1").arg(correct)),
                 qPrintable(message));
    }
}

void tst_tess::countIsTheRunsValue_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("questions");
    QTest::newRow("leading zero") << "03" << 3;
    QTest::newRow("3.0") << "3.0" << 3;
    QTest::newRow("1e1") << "1e1" << 10;
    QTest::newRow("blanks around") << " 4 " << 4;
}

// The header check, the wizard and the test run must agree on one value. If they differed, the
// wizard could ask for another number of questions than a run expects: "1e1" has to mean 10 in all
// three.
void tst_tess::countIsTheRunsValue()
{
    QFETCH(QString, count);
    QFETCH(int, questions);
    QCOMPARE(testentry::CheckHeader(header(count)), QString());
    tess::Wizard w;
    w.Begin(m_dir.filePath("count.vlm"), header(count));
    QCOMPARE(w.Count(), questions);
    QCOMPARE(testr::countValue(count), std::optional<int32_t>(questions));
}

void tst_tess::wizardWritesTheExampleFile()
{
    const QString path = m_dir.filePath("example.vlm");
    tess::Wizard w;
    w.Begin(path, {QStringLiteral("Планеты"), QStringLiteral("Астрономия"), "2",
                   QStringLiteral("Учитель")});
    // k() is the number of the current question, counted from 1, and IsLast() is true once it
    // reaches Count().
    QCOMPARE(w.k(), 1);
    QVERIFY(!w.IsLast());
    w.Record(question(QStringLiteral("Какая планета ближе всего к Солнцу?"),
                      {QStringLiteral("Венера"), QStringLiteral("Меркурий"),
                       QStringLiteral("Земля"), QStringLiteral("Марс")},
                      2));
    // Record() stores the answer for the current question; Advance() moves on to the next one.
    // Record comes first, or the entry would go to the wrong number.
    w.Advance();
    QVERIFY(w.IsLast());
    // The fourth variant is empty, which is allowed because variant 2 is the marked one.
    w.Record(question(
        QStringLiteral("Сколько спутников у Марса?"),
        {QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три"), QString()}, 2));
    QVERIFY(!QFile::exists(path)); // nothing is written before the end
    QCOMPARE(w.Write(), QString());
    // Byte for byte, so the order of keys, the line ends and the encoding are all part of the
    // check.
    QCOMPARE(readAll(path), readAll(VELMORA_TEST_DATA "/authoring_example.vlm"));
}

void tst_tess::countAsTypedAsksThatManyQuestions()
{
    const QString path = m_dir.filePath("three.vlm");
    tess::Wizard w;
    w.Begin(path, header("03"));
    QCOMPARE(w.Count(), 3);
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(w.k(), n);
        QCOMPARE(w.IsLast(), n == 3);
        // The correct variant equals the question number, so a mix-up between questions would show
        // in the file.
        w.Record(question(QStringLiteral("В%1").arg(n), {"a", "b", "c", "d"}, n));
        // No Advance() after the last question: the wizard stays on it until Write().
        if (n < 3) {
            w.Advance();
        }
    }
    QCOMPARE(w.Write(), QString());
    clsINI doc;
    doc.setFileName(path);
    // The count is stored as typed, "03", while the question keys are built from its value:
    // Question3, not Question03.
    QCOMPARE(doc.Value("Main", "Kolvo"), QStringLiteral("03"));
    QCOMPARE(doc.Value("Questions", "Question3"), QStringLiteral("В3"));
    QCOMPARE(doc.Value("PravVariants", "Variant(3)"), QStringLiteral("3"));
    QVERIFY(clsINI::isMissing(doc.Value("Questions", "Question03")));
    // Three questions with four variants each give 12 keys.
    QCOMPARE(doc.ValuesCount("Variants"), 12);
}

void tst_tess::newTestReplacesAnExistingFile()
{
    const QString path = m_dir.filePath("replaced.vlm");
    // QFile::copy() doesn't overwrite, so an older file has to go first.
    QFile::remove(path);
    QVERIFY(QFile::copy(VELMORA_TEST_DATA "/authoring_five_extra.vlm", path));
    // The copy takes over the permissions of its source. If the test data is read-only, the copy
    // would be too, so write access is set here.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    tess::Wizard w;
    w.Begin(path, header("1"));
    w.Record(question("Q", {"a", "", "", ""}, 1));
    QCOMPARE(w.Write(), QString());
    // The whole file is expected, so any key left from the replaced test would show. Empty
    // variants keep their keys, and a blank line closes each section, the last one included.
    const QByteArray expected =
        cp1251::encode(QStringLiteral("[Main]\r\nAuthor=Иванова\r\nTema=Математика\r\nKolvo=1\r\n"
                                      "Title=Дроби\r\n\r\n[Questions]\r\nQuestion1=Q\r\n\r\n"
                                      "[Variants]\r\nVariant1(1)=a\r\nVariant2(1)=\r\n"
                                      "Variant3(1)=\r\nVariant4(1)=\r\n\r\n"
                                      "[PravVariants]\r\nVariant(1)=1\r\n\r\n"));
    QCOMPARE(readAll(path), expected);
}

void tst_tess::laterRunForgetsTheEarlierOne()
{
    const QString path = m_dir.filePath("second.vlm");
    tess::Wizard w;
    w.Begin(path, header("2"));
    w.Record(question("first run 1", {"a", "b", "c", "d"}, 4));
    w.Advance();
    w.Record(question("first run 2", {"a", "b", "c", "d"}, 4));
    // The first run is never written. Begin() on the same wizard must drop both its questions and
    // set k() back to 1; otherwise the file would carry entries of a test the user gave up.
    w.Begin(path, header("1"));
    QCOMPARE(w.k(), 1);
    QVERIFY(w.IsLast());
    // All variants are empty, yet the wizard takes the question: refusing entries is the job of
    // PrepareQuestion(), which isn't called here.
    w.Record(question("second run", {"", "", "", ""}, 1));
    QCOMPARE(w.Write(), QString());
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(doc.Value("Questions", "Question1"), QStringLiteral("second run"));
    // A question left from the first run would make this 2, even if Question1 had been overwritten
    // correctly.
    QCOMPARE(doc.ValuesCount("Questions"), 1);
    QCOMPARE(doc.ValuesCount("PravVariants"), 1);
}

// After a failed write the user can choose another place and save again without typing the
// questions anew.
void tst_tess::failedWriteKeepsTheEntries()
{
    // a folder that cannot exist: its parent is a plain file
    const QString blocker = m_dir.filePath("plain-file");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    tess::Wizard w;
    // Begin() accepts the path without any error; it is Write() that reports the failure.
    w.Begin(blocker + "/test.vlm", header("1"));
    w.Record(question("Q", {"a", "b", "c", "d"}, 2));
    QVERIFY(!w.Write().isEmpty());
    QCOMPARE(w.content().questions.size(), size_t(1));

    const QString elsewhere = m_dir.filePath("elsewhere.vlm");
    // Only the path changes. Calling Begin() again instead would clear the recorded question.
    w.setPath(elsewhere);
    QCOMPARE(w.Write(), QString());
    clsINI doc;
    doc.setFileName(elsewhere);
    QCOMPARE(doc.Value("Questions", "Question1"), QStringLiteral("Q"));
    // The marked variant must survive the failure along with the text.
    QCOMPARE(doc.Value("PravVariants", "Variant(1)"), QStringLiteral("2"));
}

// These tests need no window or fonts, so a plain core application is enough.
QTEST_GUILESS_MAIN(tst_tess)
#include "tst_tess.moc"
