// The test editor's working state: the header read from a file, each question
// shown from the file on disk, and the rewrite that keeps other sections.

#include "authoring/redact.h"
#include "documents/clsINI.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Takes redact::Editor through its cycle: Begin with a path and a header, ShowQuestion and Record
// for the questions by number, then Rewrite. The file that results is checked through clsINI or
// byte for byte. asShown() plays the user who saves a question just as it was displayed. Tests
// that write over a fixture work on a copy in the temporary folder, so the sources stay as they
// are, while tests that only read may open them directly.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // A failed check returns from this helper only: the calling test is marked as failed but goes
    // on to its next line.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

testfile::Question asShown(const redact::ShownQuestion &shown)
{
    testfile::Question q;
    q.text = shown.text;
    q.variants = shown.variants;
    // The selection counts from 0 and the stored number from 1, so option 3 is saved as 4. A
    // selection of -1, meaning none, becomes 0.
    q.correct = shown.select + 1;
    return q;
}

QStringList sectionNames(const clsINI &doc)
{
    QStringList names;
    // Sections are numbered from 1, so the loop includes the count itself.
    for (int32_t i = 1; i <= doc.SectionsCount(); ++i) {
        names << doc.SectionName(i);
    }
    return names;
}

} // namespace

class tst_redact : public QObject
{
    Q_OBJECT

private slots:
    void readHeader();
    void unchangedRoundTripIsByteForByte_data();
    void unchangedRoundTripIsByteForByte();
    void loweringTheCountDropsQuestions();
    void raisingTheCountAddsEmptyQuestions();
    void otherSectionsMoveBeforeMain();
    void correctVariantSelection_data();
    void correctVariantSelection();
    void correctVariantNamingNoVariant_data();
    void correctVariantNamingNoVariant();
    void eachQuestionIsReadFromDisk();
    void duplicateMainSectionIsReplaced();
    void failedRewriteLeavesTheFileAndAllowsAnotherTarget();
    void missingFileIsCreated();

private:
    // A copy of a fixture in the temporary folder.
    QString copy(const QString &fixture);
    QTemporaryDir m_dir;
};

QString tst_redact::copy(const QString &fixture)
{
    const QString path = m_dir.filePath(fixture);
    // Tests share the folder and may ask for the same fixture, so an earlier, edited copy is
    // removed first. Writing the bytes anew also avoids taking over the permissions of the source,
    // as QFile::copy would: a read-only fixture still gives a copy that can be written.
    QFile::remove(path);
    writeAll(path, readAll(QStringLiteral(VELMORA_TEST_DATA "/") + fixture));
    return path;
}

void tst_redact::readHeader()
{
    clsINI doc;
    doc.setFileName(VELMORA_TEST_DATA "/authoring_example.vlm");
    const testentry::Header h = redact::ReadHeader(doc);
    QCOMPARE(h.title, QStringLiteral("Планеты"));
    QCOMPARE(h.topic, QStringLiteral("Астрономия"));
    // The count stays text in the header, just as the file holds it.
    QCOMPARE(h.countText, QStringLiteral("2"));
    QCOMPARE(h.author, QStringLiteral("Учитель"));

    // The same object is pointed at a file that does not exist, and the values of the first file
    // must not show through.
    doc.setFileName(m_dir.filePath("no-such-file.vlm"));
    const testentry::Header empty = redact::ReadHeader(doc);
    QVERIFY(empty.title.isEmpty() && empty.topic.isEmpty());
    QVERIFY(empty.countText.isEmpty() && empty.author.isEmpty());
}

void tst_redact::unchangedRoundTripIsByteForByte_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("three questions") << "authoring_three.vlm";
    QTest::newRow("example with an empty variant") << "authoring_example.vlm";
}

void tst_redact::unchangedRoundTripIsByteForByte()
{
    QFETCH(QString, fixture);
    const QString path = copy(fixture);
    const QByteArray before = readAll(path);
    clsINI rdtest;
    rdtest.setFileName(path);
    redact::Editor e;
    e.Begin(path, redact::ReadHeader(rdtest));
    for (int32_t n = 1; n <= e.Count(); ++n) {
        e.Record(n, asShown(e.ShowQuestion(n)));
    }
    QCOMPARE(e.Rewrite(), QString());
    // Comparing raw bytes also covers line ends, encoding, blank lines and the order of keys,
    // which a comparison through clsINI could miss.
    QCOMPARE(readAll(path), before);
}

void tst_redact::loweringTheCountDropsQuestions()
{
    const QString path = copy("authoring_five_extra.vlm");
    clsINI rdtest;
    rdtest.setFileName(path);
    testentry::Header h = redact::ReadHeader(rdtest);
    QCOMPARE(h.countText, QStringLiteral("5"));
    // The count in the header decides how many questions are written: questions 4 and 5 are in the
    // file but are neither recorded nor kept.
    h.countText = "3";
    redact::Editor e;
    e.Begin(path, h);
    for (int32_t n = 1; n <= 3; ++n) {
        e.Record(n, asShown(e.ShowQuestion(n)));
    }
    QCOMPARE(e.Rewrite(), QString());
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(doc.Value("Main", "Kolvo"), QStringLiteral("3"));
    QCOMPARE(doc.ValuesCount("Questions"), 3);
    // Four variants are written for a question whether filled or not, so three questions give 3 *
    // 4 = 12 keys.
    QCOMPARE(doc.ValuesCount("Variants"), 12);
    QCOMPARE(doc.ValuesCount("PravVariants"), 3);
    QCOMPARE(doc.Value("Questions", "Question3"), QStringLiteral("Вопрос номер 3?"));
    QVERIFY(!doc.ValueExists("Questions", "Question4"));
    // The number before the brackets is the variant and the one inside is the question: this is
    // variant 1 of question 4. The keys must be gone, not left behind with empty values.
    QVERIFY(!doc.ValueExists("Variants", "Variant1(4)"));
    QVERIFY(!doc.ValueExists("PravVariants", "Variant(5)"));
}

void tst_redact::raisingTheCountAddsEmptyQuestions()
{
    const QString path = copy("authoring_example.vlm");
    redact::Editor e;
    // The header asks for four questions while the file holds two, so numbers 3 and 4 have nothing
    // on disk to be read from.
    e.Begin(path, {QStringLiteral("Планеты"), QStringLiteral("Астрономия"), "4",
                   QStringLiteral("Учитель")});
    QCOMPARE(e.ShowQuestion(2).select, 1);
    for (int32_t n = 3; n <= 4; ++n) {
        const redact::ShownQuestion shown = e.ShowQuestion(n);
        QVERIFY(shown.text.isEmpty());
        // The extra parentheses keep the comma inside the template arguments from splitting the
        // macro's arguments.
        QCOMPARE(shown.variants, (std::array<QString, 4>{}));
        QCOMPARE(shown.select, 0);
        // A question the file does not hold at all is new, so its missing answer is not flagged.
        // One that is in the file without an answer is flagged, as correctVariantSelection checks.
        QVERIFY(!shown.noCorrect);
    }
    for (int32_t n = 1; n <= 4; ++n) {
        e.Record(n, asShown(e.ShowQuestion(n)));
    }
    QCOMPARE(e.Rewrite(), QString());
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(doc.Value("Main", "Kolvo"), QStringLiteral("4"));
    QCOMPARE(doc.Value("Questions", "Question4"), QString(""));
    QCOMPARE(doc.Value("Variants", "Variant4(4)"), QString(""));
    // An untouched new question shows option 0 as selected, and asShown turns that into the stored
    // number 1.
    QCOMPARE(doc.Value("PravVariants", "Variant(4)"), QStringLiteral("1"));
}

void tst_redact::otherSectionsMoveBeforeMain()
{
    const QString path = copy("authoring_five_extra.vlm");
    clsINI rdtest;
    rdtest.setFileName(path);
    redact::Editor e;
    testentry::Header h = redact::ReadHeader(rdtest);
    // A title that differs from the file shows that the header given to Begin is what gets
    // written, not the one on disk.
    h.title = QStringLiteral("Дроби, новое название");
    e.Begin(path, h);
    for (int32_t n = 1; n <= e.Count(); ++n) {
        e.Record(n, asShown(e.ShowQuestion(n)));
    }
    QCOMPARE(e.Rewrite(), QString());
    clsINI doc;
    doc.setFileName(path);
    // Sections unknown to the editor are kept and come first, in their old order; the four it
    // writes itself follow.
    QCOMPARE(sectionNames(doc),
             (QStringList{"Notes", "Stats", "Main", "Questions", "Variants", "PravVariants"}));
    QCOMPARE(doc.Value("Notes", "Comment"), QStringLiteral("Для 5 класса"));
    QCOMPARE(doc.Value("Stats", "Runs"), QStringLiteral("12"));
    QCOMPARE(doc.Value("Main", "Title"), QStringLiteral("Дроби, новое название"));
    QCOMPARE(doc.ValuesCount("Questions"), 5);
}

void tst_redact::correctVariantSelection_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("noCorrect");
    QTest::newRow("4 selects the fourth option") << 1 << 3 << false;
    // A selection of -1 means that no option is chosen. The number is readable but outside 1 to 4,
    // which is a different case from a missing answer and does not set noCorrect.
    QTest::newRow("7 leaves the selection") << 2 << -1 << false;
    QTest::newRow("not a number selects the first, flagged") << 3 << 0 << true;
    QTest::newRow("missing selects the first, flagged") << 4 << 0 << true;
    QTest::newRow("question the file does not hold") << 5 << 0 << false;
}

void tst_redact::correctVariantSelection()
{
    QFETCH(int, n);
    QFETCH(int, select);
    QFETCH(bool, noCorrect);
    redact::Editor e;
    // The count of 5 goes one past the last question in the file, which is what the fifth row
    // needs.
    e.Begin(VELMORA_TEST_DATA "/authoring_bad_correct.vlm", {"t", "m", "5", "a"});
    const redact::ShownQuestion shown = e.ShowQuestion(n);
    QCOMPARE(shown.select, select);
    QCOMPARE(shown.noCorrect, noCorrect);
}

void tst_redact::correctVariantNamingNoVariant_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("flagged"); // a run would score every answer wrong
    // Over these rows the selection is the whole part of the leading number less one, or -1 when
    // that part is outside 1 to 4. The flag is set unless the entire text is a whole number in
    // that range: "4.5" and "2x" still select an option but are flagged, while "04" and "4.0"
    // count as a plain 4.
    QTest::newRow("7") << "7" << -1 << true;
    QTest::newRow("0") << "0" << -1 << true;
    QTest::newRow("-1") << "-1" << -1 << true;
    QTest::newRow("4.5") << "4.5" << 3 << true;
    QTest::newRow("digits then letters") << "2x" << 1 << true;
    QTest::newRow("leading zero") << "04" << 3 << false;
    QTest::newRow("4.0") << "4.0" << 3 << false;
    QTest::newRow("blanks around") << " 3 " << 2 << false;
}

void tst_redact::correctVariantNamingNoVariant()
{
    QFETCH(QString, stored);
    QFETCH(int, select);
    QFETCH(bool, flagged);
    const QString path = m_dir.filePath("correct.vlm");
    // Only variant 1 exists here, yet a stored 4 is accepted in the rows below a flag of false.
    // The number is judged by its range, not by whether that variant has any text.
    writeAll(path, "[Main]\r\nKolvo=1\r\n[Questions]\r\nQuestion1=Q\r\n[Variants]\r\n"
                   "Variant1(1)=a\r\n[PravVariants]\r\nVariant(1)=" +
                       stored.toLatin1() + "\r\n");
    redact::Editor e;
    e.Begin(path, {"t", "m", "1", "a"});
    const redact::ShownQuestion shown = e.ShowQuestion(1);
    QCOMPARE(shown.select, select);
    // noCorrect is kept for an answer that is missing or not a number. A number that fits no
    // variant is reported through badCorrect instead, with the stored text freed of blanks around
    // it.
    QVERIFY(!shown.noCorrect);
    QCOMPARE(shown.badCorrect, flagged ? stored.trimmed() : QString());
}

void tst_redact::eachQuestionIsReadFromDisk()
{
    const QString path = copy("authoring_three.vlm");
    redact::Editor e;
    e.Begin(path, {"t", "m", "3", "a"});
    QCOMPARE(e.ShowQuestion(2).text, QStringLiteral("Вопрос номер 2?"));
    QByteArray bytes = readAll(path);
    // Putting the X straight after the key changes the value without touching the encoded text
    // behind it. No new Begin follows, so the second ShowQuestion has to read the file again to
    // see it.
    bytes.replace("Question2=", "Question2=X");
    writeAll(path, bytes);
    QCOMPARE(e.ShowQuestion(2).text, QStringLiteral("XВопрос номер 2?"));
}

void tst_redact::duplicateMainSectionIsReplaced()
{
    const QString path = m_dir.filePath("two-mains.vlm");
    // The second Main holds an Author that the first one lacks. If just the first were replaced, a
    // second section with "Older" and "Someone" would remain in the file.
    writeAll(path, "[Main]\r\nTitle=Old\r\nKolvo=1\r\n\r\n[Questions]\r\nQuestion1=q\r\n\r\n"
                   "[Main]\r\nTitle=Older\r\nAuthor=Someone\r\n\r\n");
    redact::Editor e;
    e.Begin(path, {"New", "m", "1", "a"});
    e.Record(1, asShown(e.ShowQuestion(1)));
    QCOMPARE(e.Rewrite(), QString());
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(sectionNames(doc), (QStringList{"Main", "Questions", "Variants", "PravVariants"}));
    QCOMPARE(doc.Value("Main", "Title"), QStringLiteral("New"));
    QCOMPARE(doc.Value("Main", "Author"), QStringLiteral("a"));
}

void tst_redact::failedRewriteLeavesTheFileAndAllowsAnotherTarget()
{
    const QString path = copy("authoring_three.vlm");
    const QByteArray before = readAll(path);
    redact::Editor e;
    e.Begin(path, {"Changed", "m", "3", "a"});
    for (int32_t n = 1; n <= 3; ++n) {
        e.Record(n, asShown(e.ShowQuestion(n)));
    }
    // A plain file stands where the path needs a folder, so creating out.vlm fails for any user,
    // even for root, whom permission bits would not stop.
    const QString blocker = m_dir.filePath("plain");
    writeAll(blocker, "x");
    QVERIFY(!e.Rewrite(blocker + "/out.vlm").isEmpty());
    QCOMPARE(readAll(path), before);

    const QString other = m_dir.filePath("other.vlm");
    // The same editor is used again without Begin or Record, so the failed attempt must leave the
    // header and the recorded questions in place. An argument sends the result to that path
    // instead of the one given to Begin.
    QCOMPARE(e.Rewrite(other), QString());
    QCOMPARE(readAll(path), before); // the file being edited stays as it was
    clsINI doc;
    doc.setFileName(other);
    QCOMPARE(doc.Value("Main", "Title"), QStringLiteral("Changed"));
    QCOMPARE(doc.Value("Questions", "Question3"), QStringLiteral("Вопрос номер 3?"));
}

void tst_redact::missingFileIsCreated()
{
    const QString path = m_dir.filePath("new-by-editor.vlm");
    redact::Editor e;
    e.Begin(path, {"t", "m", "1", "a"});
    const redact::ShownQuestion shown = e.ShowQuestion(1);
    QVERIFY(shown.text.isEmpty());
    QCOMPARE(shown.select, 0);
    e.Record(1, asShown(shown));
    // Begin, ShowQuestion and Record leave the disk alone; the file appears with Rewrite.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(e.Rewrite(), QString());
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(doc.Value("Main", "Kolvo"), QStringLiteral("1"));
    QCOMPARE(doc.Value("PravVariants", "Variant(1)"), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(tst_redact)
#include "tst_redact.moc"
