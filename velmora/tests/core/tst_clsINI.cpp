// The INI document: load rules, lookups, editing members and the write form.

#include "documents/clsINI.h"
#include "documents/cp1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "testsystem.h"
#include <csignal>

namespace {

// Turns lines written with bare \n into the bytes of a file: Windows-1251 text with CR LF line
// ends. A \r\n already in the text would get a second \r, so rows that test line ends write their
// bytes out themselves.
QByteArray crlf(const char *utf8Lines)
{
    QByteArray text = cp1251::encode(QString::fromUtf8(utf8Lines));
    text.replace("\n", "\r\n");
    return text;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // The text keeps an unreadable file apart from an empty one: missingFileBindsPath expects no
    // bytes and must not be satisfied by a file that is not there.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // write() may take fewer bytes than asked, so the count is compared. The file is flushed and
    // closed when f goes out of scope at the return.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A device that accepts only the first n bytes, then fails.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 room = m_limit - written.size();
        if (room <= 0) {
            return -1;
        }
        // The write that crosses the limit is taken in part and reports the short count; only the
        // next one returns -1. With limit 10 and 9 bytes written, a write of 5 takes 1.
        const qint64 n = std::min(room, len);
        written.append(data, n);
        return n;
    }

private:
    qint64 m_limit;
};

// A device that hands its bytes out in pieces of random length, so that
// the reading loop meets every line at every place of a piece's border.
class PieceDevice : public QIODevice
{
public:
    PieceDevice(QByteArray bytes, quint32 seed) : m_bytes(std::move(bytes)), m_rng(seed)
    {
        // Unbuffered, so that QIODevice hands on the short reads instead of gathering them in a
        // buffer of its own.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A sequential device has no positions to seek to and no known total size, so the loader has
    // to read until the end is reported.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_at == m_bytes.size()) {
            return -1;
        }
        // bounded(1, 40) gives 1 to 39, and the other two limits keep the piece within the
        // caller's buffer and the bytes left. As m_at is short of the end here, at least one byte
        // is left.
        const qint64 n =
            std::min({maxSize, qint64(m_bytes.size() - m_at), qint64(m_rng.bounded(1, 40))});
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    QRandomGenerator m_rng;
};

} // namespace

// Checks the INI document from single rules up to a long random comparison with a plain model.
// Tests that write files do so in a temporary folder of their own, which goes away with its
// QTemporaryDir.
class tst_clsINI : public QObject
{
    Q_OBJECT

private slots:
    void loadRules_data();
    void loadRules();
    void missingIsNotEmpty();
    void caseInsensitiveNames_data();
    void caseInsensitiveNames();
    void duplicateSections();
    void duplicateKeysFirstWins();
    void addAndSetValue();
    void removeValueKeepsOrder();
    void removeSectionThenAdd();
    void positions();
    void missingFileBindsPath();
    void onlyRegularFilesLoad_data();
    void onlyRegularFilesLoad();
    void writeFormTwoSections();
    void exampleTestFileRoundTrip();
    void bareLineFeedsLoadLikeCrLf();
    void unrepresentableCharactersBecomeQuestionMarks();
    void failedWriteKeepsOldFile();
    void linesWrittenInTheirWriteForm_data();
    void linesWrittenInTheirWriteForm();
    void failingDeviceReportsFailure_data();
    void failingDeviceReportsFailure();
    void emptyPathWritesNothing();
    void bigDocumentWritesAndLoadsWhole();
    void manyKeysStayIndexed();
    void bigFileLoadsWhole();
    void matchesLinearModel_data();
    void matchesLinearModel();
};

void tst_clsINI::loadRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<missing>" for the marker

    // The marker itself is a single U+0000 character; a visible text takes its place in the rows
    // and in failure messages.
    const QString missing = QStringLiteral("<missing>");
    QTest::newRow("names ignore case") << crlf("[Main]\nAuthor=X") << "main"
                                       << "AUTHOR"
                                       << "X";
    QTest::newRow("empty value") << crlf("[Main]\nKolvo=") << "Main"
                                 << "Kolvo"
                                 << "";
    QTest::newRow("absent key") << crlf("[Main]\nKolvo=") << "Main"
                                << "Title" << missing;
    QTest::newRow("line before first section") << crlf("a=1\n[S]") << "S"
                                               << "a" << missing;
    QTest::newRow("[] skipped, keys stay in the open section") << crlf("[S]\n[]\nk=v") << "S"
                                                               << "k"
                                                               << "v";
    // A line whose key would be empty is not stored, so asking for the empty key finds nothing.
    QTest::newRow("=x skipped") << crlf("[S]\n=x") << "S"
                                << "" << missing;
    QTest::newRow("text without equals sign") << crlf("[S]\nplain text\nk=v") << "S"
                                              << "plain text" << missing;
    QTest::newRow("blanks around header trimmed") << crlf("   [Main]   \nk=v") << "Main"
                                                  << "k"
                                                  << "v";
    // Blanks are trimmed from the line, not from the name between the brackets: this section is
    // called " Main ", and the next row finds it so.
    QTest::newRow("blanks inside brackets kept") << crlf("[ Main ]\nk=v") << "Main"
                                                 << "k" << missing;
    QTest::newRow("blanks inside brackets found as is") << crlf("[ Main ]\nk=v") << " Main "
                                                        << "k"
                                                        << "v";
    QTest::newRow("key and value untrimmed") << crlf("[S]\nkey = value") << "S"
                                             << "key "
                                             << " value";
    QTest::newRow("untrimmed key not found trimmed") << crlf("[S]\nkey = value") << "S"
                                                     << "key" << missing;
    QTest::newRow("further equals sign in value") << crlf("[S]\na=b=c") << "S"
                                                  << "a"
                                                  << "b=c";
    // The semicolon ends the value wherever it stands, so " part 2" is not loaded.
    QTest::newRow("semicolon cuts the value") << crlf("[S]\nTitle=Algebra; part 2") << "S"
                                              << "Title"
                                              << "Algebra";
    // the equals sign counts only before the cut
    QTest::newRow("semicolon before equals sign") << crlf("[S]\nkey;x=v\nk=w") << "S"
                                                  << "key" << missing;
    // The cut comes first and leaves "key", which has no equals sign; the line is then skipped as
    // plain text.
    QTest::newRow("semicolon before equals sign, cut key") << crlf("[S]\nkey;x=v\nk=w") << "S"
                                                           << "key;x" << missing;
    // long lines, the signs far from the start
    QTest::newRow("long line, equals sign far in")
        << crlf("[S]\nQuestion123456789abcdefghij=the value;cut\nk=w") << "S"
        << "Question123456789abcdefghij"
        << "the value";
    QTest::newRow("long line, semicolon far in, no equals sign before it")
        << crlf("[S]\nabcdefghijklmnopqrstuvwxyz;=v\nk=w") << "S"
        << "abcdefghijklmnopqrstuvwxyz" << missing;
    // Trimming happens before the cut: the line ends in "note", so the blank before the semicolon
    // stays in the value.
    QTest::newRow("cut part not trimmed again") << crlf("[S]\nTitle=abc ;note") << "S"
                                                << "Title"
                                                << "abc ";
    QTest::newRow("comment after leading blanks") << crlf("[S]\n   ;k=v\nk=w") << "S"
                                                  << "k"
                                                  << "w";
    QTest::newRow("text after bracket ignored") << crlf("[Main]x\nk=v") << "Main"
                                                << "k"
                                                << "v";
    QTest::newRow("header without bracket skipped") << crlf("[S]\n[T\nk=v") << "S"
                                                    << "k"
                                                    << "v";
    QTest::newRow("tabs are not blanks") << crlf("[S]\n\tk=v") << "S"
                                         << "\tk"
                                         << "v";
    QTest::newRow("last line without line end") << QByteArray("[S]\r\nk=v") << "S"
                                                << "k"
                                                << "v";
    QTest::newRow("Cyrillic value in Windows-1251")
        << crlf("[Variants]\nVariant2(1)=Меркурий") << "variants"
        << "variant2(1)" << QString::fromUtf8("Меркурий");
}

void tst_clsINI::loadRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    clsINI doc;
    doc.loadBytes(file);
    const QString value = doc.Value(section, key);
    QCOMPARE(clsINI::isMissing(value) ? QStringLiteral("<missing>") : value, expected);
    // Both ways of asking must agree. An empty value counts as existing: for "Kolvo=" Value()
    // gives "" and ValueExists() true.
    QCOMPARE(doc.ValueExists(section, key), !clsINI::isMissing(value));
}

void tst_clsINI::missingIsNotEmpty()
{
    clsINI doc;
    doc.loadBytes(crlf("[Main]\nKolvo="));
    QCOMPARE(doc.Value("Main", "Kolvo"), QString(""));
    // An absent key gives one U+0000 character, so isEmpty() is false for it; callers need
    // isMissing() to tell it from a stored value.
    QCOMPARE(doc.Value("Main", "Title"), QString(QChar(u'\0')));
    QCOMPARE(doc.Value("Nope", "Kolvo").size(), 1);
    QVERIFY(doc.Value("Main", "Kolvo") != clsINI::Missing());
}

void tst_clsINI::caseInsensitiveNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("Cyrillic") << QString::fromUtf8("главная") << QString::fromUtf8("ГЛАВНАЯ")
                              << true;
    // Ё and ё lie outside the run А to я, both in Unicode and in Windows-1251, so the fixed
    // distance between the other letters' cases would miss them.
    QTest::newRow("yo") << QString::fromUtf8("ёлка") << QString::fromUtf8("ЁЛКА") << true;
    QTest::newRow("mixed Latin and Cyrillic")
        << QString::fromUtf8("Тест1a") << QString::fromUtf8("тЕСТ1A") << true;
    QTest::newRow("Ukrainian i") << QString::fromUtf8("ї") << QString::fromUtf8("Ї") << true;
    QTest::newRow("different letters")
        << QString::fromUtf8("Тест") << QString::fromUtf8("Текст") << false;
    QTest::newRow("leading blank differs")
        << QStringLiteral("Main") << QStringLiteral(" Main") << false;
    // letters change, the characters around a..z and A..Z do not
    QTest::newRow("long ASCII, edges of the alphabet")
        << QStringLiteral("a`z{@[Zq_long_name") << QStringLiteral("A`Z{@[ZQ_LONG_NAME") << true;
    // In ASCII ` and @ lie 32 apart, just as a and A do, and so do { and [. Folding by that
    // distance alone would wrongly match these names.
    QTest::newRow("backquote is not at-sign")
        << QStringLiteral("a`z{a`z{a`z{") << QStringLiteral("A@Z[A@Z[A@Z[") << false;
    // upper cases that leave Windows-1251, or come into it from outside
    QTest::newRow("micro sign, Greek capital mu")
        << QString::fromUtf8("µ1") << QString::fromUtf8("Μ1") << true;
    // ı is not in Windows-1251, but its upper case is the plain I, so both names fold to ITEM. The
    // row above goes the other way: µ is in the code page, its upper case is not.
    QTest::newRow("dotless i") << QStringLiteral("ITEM") << QString::fromUtf8("ıtem") << true;
    QTest::newRow("long Cyrillic with number") << QString::fromUtf8("вариантответа1(10)")
                                               << QString::fromUtf8("ВАРИАНТОТВЕТА1(10)") << true;
}

void tst_clsINI::caseInsensitiveNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, found);

    // a name read from a file and a name added in memory match alike
    clsINI loaded;
    // The stored name passes through Windows-1251 here, so rows put a character outside the code
    // page only on the asked side.
    loaded.loadBytes(cp1251::encode(QLatin1Char('[') + stored + QStringLiteral("]\r\n") + stored +
                                    QStringLiteral("=1\r\n")));
    QCOMPARE(loaded.SectionExists(asked), found);
    QCOMPARE(loaded.ValueExists(stored, asked), found);

    clsINI built;
    QVERIFY(built.AddValue(stored, stored, "1"));
    QCOMPARE(built.SectionExists(asked), found);
    // A second add under the asked name works only when the names differ, and then it makes a new
    // section. Either way the first value stays 1.
    QCOMPARE(built.AddValue(asked, asked, "2"), !found);
    QCOMPARE(built.Value(stored, stored), QString("1"));
}

void tst_clsINI::duplicateSections()
{
    clsINI doc;
    doc.loadBytes(crlf("[Main]\na=1\n[Other]\n[main]\nb=2"));
    // Sections of the same name are kept apart, not merged: lookups, counts and removal all go to
    // the first one, which holds only a.
    QCOMPARE(doc.SectionsCount(), 3);
    QVERIFY(!doc.ValueExists("Main", "b"));
    QVERIFY(clsINI::isMissing(doc.Value("Main", "b")));
    QCOMPARE(doc.ValuesCount("MAIN"), 1);
    QCOMPARE(doc.ValueName("Main", 1), QString("a"));
    QVERIFY(clsINI::isMissing(doc.ValueName("Main", 2)));

    QVERIFY(doc.RemoveSection("Main"));
    QCOMPARE(doc.SectionsCount(), 2);
    QCOMPARE(doc.SectionName(1), QString("Other"));
    QCOMPARE(doc.SectionName(2), QString("main"));
    // With the first one gone, the same lookup now reaches the later section, so b is found and
    // adding MAIN is still refused.
    QCOMPARE(doc.Value("Main", "b"), QString("2"));
    QVERIFY(!doc.AddSection("MAIN"));
}

void tst_clsINI::duplicateKeysFirstWins()
{
    clsINI doc;
    doc.loadBytes(crlf("[S]\nk=first\nK=second"));
    QCOMPARE(doc.ValuesCount("S"), 2);
    QCOMPARE(doc.Value("S", "k"), QString("first"));
    QCOMPARE(doc.ValueName("S", 2), QString("K"));
    QVERIFY(doc.RemoveValue("S", "K"));
    // Asking to remove "K" took the first match, spelled k, so the second value comes to light and
    // is written under its own spelling.
    QCOMPARE(doc.Value("S", "k"), QString("second"));
    QCOMPARE(doc.toBytes(), QByteArray("[S]\r\nK=second\r\n\r\n"));
}

void tst_clsINI::addAndSetValue()
{
    clsINI doc;
    doc.loadBytes(crlf("[Main]\nAuthor=Old"));
    // AddValue refuses a name that is there and changes nothing, while setValue replaces the value
    // and keeps the name as first spelled.
    QVERIFY(!doc.AddValue("main", "AUTHOR", "New"));
    QCOMPARE(doc.Value("Main", "Author"), QString("Old"));

    doc.setValue("MAIN", "author", "New");
    QCOMPARE(doc.Value("Main", "Author"), QString("New"));
    QCOMPARE(doc.ValueName("Main", 1), QString("Author"));

    doc.setValue("Main", "Title", "T");       // appended to the section
    doc.setValue("Extra", "k", "v");          // a new section with only this key
    doc.setValue("Extra", "k", "again");      // replaced in place, not appended
    QVERIFY(doc.AddValue("Fresh", "x", "1")); // AddValue creates the section
    QCOMPARE(doc.toBytes(),
             QByteArray("[Main]\r\nAuthor=New\r\nTitle=T\r\n\r\n[Extra]\r\nk=again\r\n\r\n"
                        "[Fresh]\r\nx=1\r\n\r\n"));

    // lines read whole are written whole; a shorter value set in place is not
    // followed by the rest of its old line
    doc.loadBytes(crlf("[S]\nkey=longer value\nk2=v2\n;note\nk3=v3"));
    doc.setValue("S", "key", "short");
    doc.AddValue("S", "k4", "v4");
    // The note line belongs to no key and is not kept, and k4 goes behind the last key.
    QCOMPARE(doc.toBytes(), QByteArray("[S]\r\nkey=short\r\nk2=v2\r\nk3=v3\r\nk4=v4\r\n\r\n"));
}

void tst_clsINI::removeValueKeepsOrder()
{
    clsINI doc;
    doc.loadBytes(crlf("[S]\na=1\nb=2\nc=3\nd=4"));
    QVERIFY(doc.RemoveValue("s", "A"));
    QCOMPARE(doc.ValuesCount("S"), 3);
    // The keys behind the removed one move up by one position, and lookups by name must still find
    // them: d went from 4 to 3.
    QCOMPARE(doc.ValueName("S", 1), QString("b"));
    QCOMPARE(doc.ValueName("S", 2), QString("c"));
    QCOMPARE(doc.ValueName("S", 3), QString("d"));
    QCOMPARE(doc.Value("S", "d"), QString("4"));
    QVERIFY(!doc.RemoveValue("S", "a"));
    QVERIFY(!doc.RemoveValue("T", "b"));
}

void tst_clsINI::removeSectionThenAdd()
{
    clsINI doc;
    doc.loadBytes(crlf("[A]\n[B]\nk=1\n[C]"));
    QVERIFY(doc.RemoveSection("b"));
    QVERIFY(!doc.RemoveSection("B"));
    QCOMPARE(doc.SectionName(2), QString("C"));
    QVERIFY(doc.AddSection("B"));
    // The new B goes to the end, behind C, not back to its old place, and has none of the old
    // keys.
    QCOMPARE(doc.SectionName(3), QString("B"));
    QCOMPARE(doc.ValuesCount("B"), 0);
}

void tst_clsINI::positions()
{
    clsINI doc;
    doc.loadBytes(crlf("[A]\nk=1\n[B]"));
    QCOMPARE(doc.SectionName(1), QString("A"));
    // Positions run from 1 to the count; one step outside either end gives the marker.
    QVERIFY(clsINI::isMissing(doc.SectionName(0)));
    QVERIFY(clsINI::isMissing(doc.SectionName(doc.SectionsCount() + 1)));
    QVERIFY(clsINI::isMissing(doc.ValueName("A", 0)));
    QVERIFY(clsINI::isMissing(doc.ValueName("Z", 1)));
    // -1 stands for an absent section, 0 for one without keys.
    QCOMPARE(doc.ValuesCount("Z"), -1);
    QCOMPARE(doc.ValuesCount("B"), 0);
}

void tst_clsINI::missingFileBindsPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.vlm");
    clsINI doc;
    doc.setFileName(path);
    // A path without a file gives an empty document but stays bound, so that UpdateFile() can
    // create the file there.
    QCOMPARE(doc.SectionsCount(), 0);
    QCOMPARE(doc.FileName(), path);
    QVERIFY(doc.UpdateFile());
    QVERIFY(QFile::exists(path));
    QCOMPARE(readAll(path), QByteArray()); // an empty document is an empty file

    doc.AddValue("Main", "Kolvo", "1");
    QVERIFY(doc.UpdateFile());
    clsINI again;
    again.setFileName(path);
    QCOMPARE(again.Value("Main", "Kolvo"), QString("1"));
}

void tst_clsINI::onlyRegularFilesLoad_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("endless device") << "device";
}

void tst_clsINI::onlyRegularFilesLoad()
{
    // anything but a regular file is treated as missing, without waiting
    // (a FIFO would block on opening, a device would never end)
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("test.vlm");
    if (kind == "fifo") {
        if (!testsystem::hasFifos())
            QSKIP(testsystem::kNoFifos);
        QVERIFY(testsystem::makeFifo(path));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("test.vlm"));
    } else {
        path = testsystem::endlessDevice();
    }
    clsINI doc;
    // Content loaded beforehand shows that the refused path also clears the document and does not
    // leave the old values under the new name.
    doc.loadBytes(crlf("[Main]\nKolvo=1"));
    doc.setFileName(path);
    QCOMPARE(doc.FileName(), path);
    QCOMPARE(doc.SectionsCount(), 0);
    QVERIFY(clsINI::isMissing(doc.Value("Main", "Kolvo")));
}

void tst_clsINI::writeFormTwoSections()
{
    const QByteArray expected = readAll(QStringLiteral(VELMORA_TEST_DATA "/ini_two_sections.ini"));
    clsINI doc;
    doc.AddValue("A", "k", "v");
    doc.AddSection("B");
    QCOMPARE(doc.toBytes(), expected);
}

void tst_clsINI::exampleTestFileRoundTrip()
{
    const QString fixture = QStringLiteral(VELMORA_TEST_DATA "/ini_example.vlm");
    const QByteArray bytes = readAll(fixture);
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.vlm");
    // UpdateFile() below overwrites the file, so the test works on a copy and leaves the fixture
    // alone.
    QVERIFY(QFile::copy(fixture, copy));

    clsINI doc;
    doc.setFileName(copy);
    QCOMPARE(doc.Value("main", "kolvo"), QString("2"));
    QCOMPARE(doc.Value("Variants", "Variant2(1)"), QString::fromUtf8("Меркурий"));
    QCOMPARE(doc.Value("Variants", "Variant4(2)"), QString(""));
    QVERIFY(doc.UpdateFile());
    // The rewritten file matches the fixture byte for byte, so the fixture has to be in write form
    // already.
    QCOMPARE(readAll(copy), bytes);

    // a document edited in memory is written from its decoded texts
    doc.setValue("Main", "Tema", QString::fromUtf8("Астрономия"));
    // The result is unchanged only because the fixture already has this Tema; the line is now
    // built from text and must encode to the same bytes.
    QCOMPARE(doc.toBytes(), bytes);
}

void tst_clsINI::bareLineFeedsLoadLikeCrLf()
{
    clsINI crlfDoc;
    crlfDoc.setFileName(QStringLiteral(VELMORA_TEST_DATA "/ini_example.vlm"));
    clsINI lfDoc;
    lfDoc.setFileName(QStringLiteral(VELMORA_TEST_DATA "/ini_example_lf.vlm"));
    // Both come out with CR LF, so equal bytes mean that the same sections, keys and values were
    // read.
    QCOMPARE(lfDoc.toBytes(), crlfDoc.toBytes());
    QCOMPARE(lfDoc.Value("PravVariants", "Variant(2)"), QString("2"));
}

void tst_clsINI::unrepresentableCharactersBecomeQuestionMarks()
{
    clsINI doc;
    doc.AddValue("S", "k", QString::fromUtf8("a€ü😀b"));
    // € is 0x88 in Windows-1251. ü and the emoji are not in it and become one question mark each,
    // though the emoji takes two UTF-16 units.
    QCOMPARE(doc.toBytes(), QByteArray("[S]\r\nk=a\x88??b\r\n\r\n"));
}

void tst_clsINI::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("test.vlm");
    const QByteArray old = crlf("[Main]\nKolvo=1\n\n");
    QVERIFY(writeFile(path, old));

    clsINI doc;
    doc.setFileName(path);
    doc.AddValue("Questions", "Question1", QString(4096, u'x'));

    // a file size limit makes the write fail part way, as a full disk would
    if (!testsystem::FileSizeLimit::available())
        QSKIP(testsystem::kNoSizeLimit);
    testsystem::FileSizeLimit limit(1024);
    QVERIFY(limit.active());
    // The result is kept and the limit lifted before anything is checked, so the checks and the
    // second write run without it.
    const bool written = doc.UpdateFile();
    limit.lift();

    QVERIFY(!written);
    QVERIFY(!doc.errorString().isEmpty());
    QCOMPARE(readAll(path), old);
    // No half-written or temporary file may remain beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.vlm"});

    // the document is unchanged in memory and can be written again
    QVERIFY(doc.UpdateFile());
    clsINI again;
    again.setFileName(path);
    QCOMPARE(again.Value("Questions", "Question1").size(), 4096);
}

// Lines read as they are written are copied whole and in runs; any other
// line is written from its parts.
void tst_clsINI::linesWrittenInTheirWriteForm_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("write form stays")
        << QByteArray("[S]\r\na=1\r\nb=2\r\n\r\n") << QByteArray("[S]\r\na=1\r\nb=2\r\n\r\n");
    // The trailing blanks are trimmed on loading, so this line differs from its write form and
    // cannot be copied whole.
    QTest::newRow("blanks after a value")
        << QByteArray("[S]\r\na=1  \r\nb=2\r\n") << QByteArray("[S]\r\na=1\r\nb=2\r\n\r\n");
    QTest::newRow("comment after a value")
        << QByteArray("[S]\r\na=1;x\r\nb=2\r\n") << QByteArray("[S]\r\na=1\r\nb=2\r\n\r\n");
    // Copying the line whole would carry the bare line feed into the output.
    QTest::newRow("bare line feed between")
        << QByteArray("[S]\r\na=1\nb=2\r\n") << QByteArray("[S]\r\na=1\r\nb=2\r\n\r\n");
    // a and b are both in write form but not neighbours; joining them into one run would bring the
    // comment back.
    QTest::newRow("comment line between runs")
        << QByteArray("[S]\r\na=1\r\n;x\r\nb=2\r\n") << QByteArray("[S]\r\na=1\r\nb=2\r\n\r\n");
    QTest::newRow("last line without its end")
        << QByteArray("[S]\r\na=1\r\nb=2") << QByteArray("[S]\r\na=1\r\nb=2\r\n\r\n");
    // The lines follow on in the file, but a blank line has to go between the sections.
    QTest::newRow("line then a section of the same bytes")
        << QByteArray("[S]\r\na=1\r\n[T]\r\nb=2\r\n")
        << QByteArray("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n\r\n");
}

void tst_clsINI::linesWrittenInTheirWriteForm()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    clsINI doc;
    doc.loadBytes(file);
    QCOMPARE(doc.toBytes(), written);
}

void tst_clsINI::failingDeviceReportsFailure_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("limit");
    const QByteArray example = readAll(QStringLiteral(VELMORA_TEST_DATA "/ini_example.vlm"));
    // a section far longer than the writer's buffer, handed on as one run
    QByteArray longSection = "[Short]\r\nk=v\r\n\r\n[Long]\r\n";
    // Each line takes 26 bytes plus the digits of its number, about 609000 bytes in all, so a
    // limit of 300000 falls well inside this section.
    for (int i = 0; i < 20000; ++i) {
        longSection += "Key" + QByteArray::number(i) + "=" + QByteArray(20, 'x') + "\r\n";
    }
    longSection += "\r\n[After]\r\nk=v\r\n\r\n";
    QTest::newRow("small test") << example << 100;
    QTest::newRow("long section, before it") << longSection << 10;
    QTest::newRow("long section, within it") << longSection << 300000;
    // Five bytes short: the device stops after "k=" of the last section, when nearly everything
    // has gone out.
    QTest::newRow("long section, after it") << longSection << int(longSection.size() - 5);
}

void tst_clsINI::failingDeviceReportsFailure()
{
    QFETCH(QByteArray, file);
    QFETCH(int, limit);
    clsINI doc;
    doc.loadBytes(file);
    QCOMPARE(doc.toBytes(), file);
    FailingDevice device(limit);
    QVERIFY(!doc.write(&device));
    // What arrived must be exactly the start of the file: no byte skipped or sent twice around the
    // short write.
    QCOMPARE(device.written, file.left(limit));
}

void tst_clsINI::emptyPathWritesNothing()
{
    clsINI doc;
    doc.AddSection("A");
    QVERIFY(!doc.UpdateFile());
    // An empty path fails without an error text, unlike the path further down that cannot be
    // written.
    QVERIFY(doc.errorString().isEmpty());
    QCOMPARE(doc.FileName(), QString());

    // an unwritable path reports its reason
    doc.setFileName(QStringLiteral("/nonexistent-folder/sub/test.vlm"));
    // setFileName() replaced the document by an empty one, so the section is added again.
    doc.AddSection("A");
    QVERIFY(!doc.UpdateFile());
    QVERIFY(!doc.errorString().isEmpty());
}

void tst_clsINI::bigDocumentWritesAndLoadsWhole()
{
    // a store grown many times over in memory, written and read back whole
    QTemporaryDir dir;
    const QString path = dir.filePath("big.vlm");
    clsINI doc;
    doc.setFileName(path);
    const QString text = QString::fromUtf8("текст вопроса, довольно длинный.").repeated(4);
    // The two sections take turns, so each grows while the other does; the file then has all of
    // one before the other.
    for (int i = 1; i <= 110000; ++i) {
        QVERIFY(
            doc.AddValue(QStringLiteral("S%1").arg(i % 2), QStringLiteral("Key%1").arg(i), text));
    }
    QVERIFY(doc.AddValue("S0", "Last", "x"));
    QVERIFY(doc.UpdateFile());
    // 110000 values of 128 bytes are over 14 million bytes, above the 12582912 asked for here.
    QVERIFY(QFileInfo(path).size() > (qint64(12) << 20));

    clsINI loaded;
    loaded.setFileName(path);
    QCOMPARE(loaded.toBytes(), doc.toBytes());
    QCOMPARE(loaded.Value("s1", "key109999"), text);
    QCOMPARE(loaded.Value("S0", "LAST"), QString("x"));
}

void tst_clsINI::manyKeysStayIndexed()
{
    // the index must keep first-match order through growth, removal and reload;
    // every third name lies outside Windows-1251 and is kept apart from the bytes
    const auto name = [](int i) {
        return (i % 3 == 0 ? QString::fromUtf8("Ω") : QStringLiteral("Key")) + QString::number(i);
    };
    clsINI doc;
    for (int i = 0; i < 5000; ++i) {
        QVERIFY(doc.AddValue("S", name(i), QString::number(i)));
    }
    // Adding must fail for both kinds of name: 4999 is not a multiple of 3 and is stored as
    // Key4999, 4998 is one and is stored as Ω4998.
    QVERIFY(!doc.AddValue("s", "KEY4999", "dup"));
    QVERIFY(!doc.AddValue("s", QString::fromUtf8("ω4998"), "dup"));
    for (int i = 0; i < 5000; i += 2) {
        QVERIFY(doc.RemoveValue("S", name(i).toLower()));
    }
    QCOMPARE(doc.ValuesCount("S"), 2500);
    QCOMPARE(doc.ValueName("S", 1), QString("Key1"));
    for (int i = 1; i < 5000; i += 2) {
        QCOMPARE(doc.Value("S", name(i).toLower()), QString::number(i));
    }
    QVERIFY(clsINI::isMissing(doc.Value("S", QString::fromUtf8("Ω4998"))));
    QVERIFY(clsINI::isMissing(doc.Value("S", "Key4996")));

    clsINI reloaded;
    // Ω is written as a question mark, so the reload is checked with a Latin name. The bytes added
    // open a second S, whose Key1 must stay behind the first.
    reloaded.loadBytes(doc.toBytes() + crlf("[S]\nKey1=second"));
    QCOMPARE(reloaded.Value("S", "key1"), QString("1"));
    QCOMPARE(reloaded.SectionsCount(), 2);
}

void tst_clsINI::bigFileLoadsWhole()
{
    // a file read in several pieces: lines cross the piece boundaries
    QTemporaryDir dir;
    const QString path = dir.filePath("big.vlm");
    clsINI doc;
    doc.setFileName(path);
    for (int i = 1; i <= 40000; ++i) {
        // The suffix is repeated 0 to 4 times, so the lines differ in length and the piece
        // boundaries fall at different places in them.
        doc.AddValue(QStringLiteral("S%1").arg(i % 3), QStringLiteral("Key%1").arg(i),
                     QString::fromUtf8("значение %1").arg(i) +
                         QString::fromUtf8(" и ещё").repeated(i % 5));
    }
    QVERIFY(doc.UpdateFile());
    QVERIFY(QFileInfo(path).size() > 3 * 256 * 1024);

    clsINI loaded;
    loaded.setFileName(path);
    QCOMPARE(loaded.toBytes(), doc.toBytes());
    QCOMPARE(loaded.Value("s1", "key40000"), QString::fromUtf8("значение 40000"));
}

namespace {
// The document as the rules describe it: plain lists, scanned in order.
struct ModelDoc
{
    // Plain lists keep duplicates and file order; with no index to go stale, a scan from the front
    // shows what each lookup should find.
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> keys;
    };
    QList<Section> sections;

    static bool same(const QString &a, const QString &b) { return a.toUpper() == b.toUpper(); }
    int section(const QString &name) const
    {
        for (int i = 0; i < sections.size(); ++i) {
            if (same(sections[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    // s must be a valid position: callers rule out the -1 of section() first.
    int key(int s, const QString &name) const
    {
        const auto &keys = sections[s].keys;
        for (int i = 0; i < keys.size(); ++i) {
            if (same(keys[i].first, name)) {
                return i;
            }
        }
        return -1;
    }
    QString value(const QString &s, const QString &k) const
    {
        // Only the first section of the name is searched. A key that stands in a later duplicate
        // counts as missing.
        const int si = section(s);
        const int ki = si < 0 ? -1 : key(si, k);
        return ki < 0 ? clsINI::Missing() : sections[si].keys[ki].second;
    }
    bool add(const QString &s, const QString &k, const QString &v)
    {
        int si = section(s);
        if (si < 0) {
            sections.append({s, {}});
            // The new section is the last one, and being empty it cannot refuse the key.
            si = int(sections.size()) - 1;
        }
        if (key(si, k) >= 0) {
            return false;
        }
        sections[si].keys.append({k, v});
        return true;
    }
    // appended unseen, even when the name is there: the first one still wins
    void append(const QString &s, const QString &k, const QString &v)
    {
        if (section(s) < 0) {
            sections.append({s, {}});
        }
        sections[section(s)].keys.append({k, v});
    }
    void set(const QString &s, const QString &k, const QString &v)
    {
        const int si = section(s);
        const int ki = si < 0 ? -1 : key(si, k);
        if (ki >= 0) {
            sections[si].keys[ki].second = v;
        } else {
            // add() cannot refuse here, since the key was just found to be absent.
            add(s, k, v);
        }
    }
    bool removeKey(const QString &s, const QString &k)
    {
        const int si = section(s);
        const int ki = si < 0 ? -1 : key(si, k);
        if (ki < 0) {
            return false;
        }
        sections[si].keys.removeAt(ki);
        return true;
    }
    bool removeSection(const QString &s)
    {
        const int si = section(s);
        if (si < 0) {
            return false;
        }
        sections.removeAt(si);
        return true;
    }
    QByteArray bytes() const
    {
        QString text;
        for (const auto &s : sections) {
            text += u'[' + s.name + QStringLiteral("]\r\n");
            for (const auto &[k, v] : s.keys) {
                text += k + u'=' + v + QStringLiteral("\r\n");
            }
            text += QStringLiteral("\r\n");
        }
        return cp1251::encode(text);
    }
};
} // namespace

void tst_clsINI::matchesLinearModel_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("seed");
    // numbered names, with leading zeros, case and Cyrillic variants
    const QStringList numbered = {"Question1",    "question1",   "QUESTION2",   "Question01",
                                  "Question10",   "Variant1(1)", "variant1(1)", "Variant2(1)",
                                  "Variant1(10)", "Variant(1)",  "Variant(2)",  "Вопрос3",
                                  "вопрос3",      "k",           "K",           "key 1",
                                  "a1b2",         "0",           "00",          "Question1048576"};
    QTest::newRow("numbered names") << numbered << 1;
    QTest::newRow("numbered names, other seed") << numbered << 7;
    // many names of one pattern, and huge numbers
    QStringList spill;
    for (int i = 0; i < 80; ++i) {
        spill << QStringLiteral("F%1x_%2").arg(QChar(u'A' + i % 26)).arg(i / 26);
    }
    for (int i = 0; i < 80; ++i) {
        spill << QStringLiteral("fam%1_%2").arg(i % 3).arg(i * 40000);
    }
    QTest::newRow("many numbered names") << spill << 3;
}

void tst_clsINI::matchesLinearModel()
{
    QFETCH(QStringList, names);
    QFETCH(int, seed);
    // Two pairs differ only in case, so these five names stand for three sections as long as
    // nothing is duplicated.
    const QStringList sectionNames = {"Main", "MAIN", "Variants", "Вопросы", "вопросы"};
    // A fixed seed makes the same steps come again, so a failing row can be repeated.
    QRandomGenerator rng{quint32(seed)};
    const auto pick = [&](const QStringList &from) {
        return from[int(rng.bounded(quint32(from.size())))];
    };

    QTemporaryDir dir;
    const QString file = dir.filePath("model.vlm");
    ModelDoc model;
    clsINI doc;
    for (int step = 0; step < 4000; ++step) {
        const QString s = pick(sectionNames);
        const QString k = pick(names);
        const QString v = QString::number(step);
        // Of the ten draws two add, one each sets, removes a key, may remove a section, may reload
        // and may append, and three only read. Every change goes to document and model alike.
        switch (rng.bounded(10)) {
        case 0:
        case 1:
            QCOMPARE(doc.AddValue(s, k, v), model.add(s, k, v));
            break;
        case 9:
            // mostly as meant, a key that is not there; now and then one that is
            if (clsINI::isMissing(model.value(s, k)) || rng.bounded(8) == 0) {
                // Here the key may already exist, and the first one must still answer lookups.
                doc.appendValue(s, k, v);
                model.append(s, k, v);
            }
            break;
        case 2:
            doc.setValue(s, k, v);
            model.set(s, k, v);
            break;
        case 3:
            QCOMPARE(doc.RemoveValue(s, k), model.removeKey(s, k));
            break;
        case 4:
            // One in 500 steps, about 8 in a run; removing sections more often would keep the
            // document too small to test much.
            if (rng.bounded(50) == 0) {
                QCOMPARE(doc.RemoveSection(s), model.removeSection(s));
            }
            break;
        case 5:
            if (rng.bounded(50) == 0) {
                // reloading keeps what the adding members never make: duplicates;
                // from bytes, through a path, or in pieces of random length
                const QByteArray twice = model.bytes() + model.bytes();
                switch (rng.bounded(3)) {
                case 0:
                    doc.loadBytes(twice);
                    break;
                case 1:
                    QVERIFY(writeFile(file, twice));
                    doc.setFileName(file);
                    break;
                default: {
                    PieceDevice device(twice, rng.generate());
                    doc.load(&device);
                }
                }
                ModelDoc reloaded;
                for (int r = 0; r < 2; ++r) {
                    // The model is not parsed back but doubled as lists. That matches the bytes
                    // because the names lie within Windows-1251 and neither they nor the values
                    // hold a semicolon, an equals sign or outer blanks.
                    for (const auto &sec : model.sections) {
                        reloaded.sections.append(sec);
                    }
                }
                model = reloaded;
            }
            break;
        default:
            QCOMPARE(doc.Value(s, k), model.value(s, k));
            break;
        }
    }
    // The bytes cover what lookups cannot reach: order, spelling and the duplicates hidden behind
    // a first match.
    QCOMPARE(doc.toBytes(), model.bytes());
    for (const QString &s : sectionNames) {
        // Each pair is asked, stored or not, so names wrongly found show up too.
        for (const QString &k : names) {
            QCOMPARE(doc.Value(s, k), model.value(s, k));
        }
    }

    // the end state loads alike through a path and in pieces
    QVERIFY(writeFile(file, model.bytes()));
    clsINI fromFile;
    fromFile.setFileName(file);
    PieceDevice device(model.bytes(), quint32(seed));
    clsINI inPieces;
    inPieces.load(&device);
    // Pieces of 1 to 39 bytes can break a line anywhere, even between CR and LF; the result must
    // not differ from the file read through its path.
    for (const clsINI *loaded : {&fromFile, &inPieces}) {
        QCOMPARE(loaded->toBytes(), model.bytes());
        for (const QString &s : sectionNames) {
            for (const QString &k : names) {
                QCOMPARE(loaded->Value(s, k), model.value(s, k));
            }
        }
    }
}

QTEST_GUILESS_MAIN(tst_clsINI)
#include "tst_clsINI.moc"
