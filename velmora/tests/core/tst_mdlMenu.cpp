// The test catalogue: adding, duplicates, order, numbering and a failed store.
#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "shell/mdlMenu.h"
#include "shell/settingsstore.h"
#include "tempsettings.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The main window as the catalogue sees it: a sorted list, two captions and
// the messages shown.
class FakeWindow : public mdlMenu::Window
{
public:
    QStringList items;
    int selected = -1;
    QString path;
    // The two captions begin with text no test expects back, so a caption that ShowTestInfo failed
    // to set would fail the comparison in the tests that call it.
    QString topic = QStringLiteral("Тематика теста:");
    QString author = QStringLiteral("Автор теста:");
    QStringList messages;

    QStringList listItems() const override { return items; }
    void appendItem(const QString &title) override
    {
        // The position is worked out on the list before the insertion, so it relies on the items
        // already being in catalogue order. Tests that fill items by hand have to keep to that
        // order if an add follows.
        items.insert(mdlMenu::insertPosition(items, title), title);
    }
    void clearItems() override { items.clear(); }
    // With selected at -1 this gives a null string, which stands for no row chosen. Any other
    // value must be a valid row, because at() does not accept an index outside the list.
    QString currentText() const override { return selected < 0 ? QString() : items.at(selected); }
    QString testPath() const override { return path; }
    void setTopicCaption(const QString &caption) override { topic = caption; }
    void setAuthorCaption(const QString &caption) override { author = caption; }
    void showInfo(const QString &text) override { messages.append(text); }
};

// Reads the whole settings file as raw bytes, so that a refused action can be shown to leave it
// untouched, down to the order of entries. A file that can't be opened gives an empty array, the
// same as an empty file.
QByteArray storeBytes()
{
    QFile f(SettingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test drives a real mdlMenu through a FakeWindow and then checks both sides of the result:
// what the window lists or says, and what ReadSetting finds in the store. The store has three
// parts: "Tests" maps a title to a path, "Options" holds the entry count, and "List" holds the
// titles under the numbered keys Test1, Test2 and so on.
class tst_mdlMenu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TempSettings> m_settings;

    // Stands for the user picking a file and pressing the add command. The window must be the one
    // the catalogue was built on, and its path must be set first, since AddTest takes no argument
    // and has only the window to ask for it.
    void add(FakeWindow &w, mdlMenu &m, const QString &path)
    {
        w.path = path;
        m.AddTest();
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test runs this before every test function and again before every data row, so titles and
    // counts stored by one row can't reach the next. A failed QVERIFY here keeps that test from
    // running.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<TempSettings>();
        QVERIFY(m_settings->isValid());
    }
    void cleanup()
    {
        m_settings.reset();
        m_dir.reset();
    }

    void emptyStoreListsNothing()
    {
        FakeWindow w;
        mdlMenu m(w);
        m.LoadTestList();
        QCOMPARE(w.items, QStringList());
    }

    void firstAddWritesEntryOne()
    {
        FakeWindow w;
        mdlMenu m(w);
        const QString path = makeTest(m_dir->path(), "planets.vlm", "Планеты");
        add(w, m, path);
        QCOMPARE(w.messages, QStringList());
        QCOMPARE(w.items, QStringList{"Планеты"});
        // The three reads follow one title through the store: the title leads to the path, the
        // count becomes 1, and the entry numbered with that count holds the title.
        QCOMPARE(ReadSetting("Tests", "Планеты"), path);
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("1"));
        QCOMPARE(ReadSetting("List", "Test1"), QStringLiteral("Планеты"));
        // written in the stated order: the path, the count, the list entry
        QCOMPARE(SettingKeys("Tests"), QStringList{"Планеты"});
        const QByteArray bytes = storeBytes();
        // indexOf gives the first match, or -1 if there is none. A missing "Tests" part would
        // satisfy this comparison by itself, but the read of the path above has already shown that
        // it is there.
        QVERIFY(bytes.indexOf("Tests\t") < bytes.indexOf("Options\t"));
        QVERIFY(bytes.indexOf("Options\t") < bytes.indexOf("List\t"));
    }

    void exactDuplicateIsRefused()
    {
        FakeWindow w;
        mdlMenu m(w);
        add(w, m, makeTest(m_dir->path(), "a.vlm", "Планеты"));
        add(w, m, makeTest(m_dir->path(), "b.vlm", "Звёзды"));
        // Taken after two successful adds, so the comparison at the end covers a store with real
        // content. The third file has another name but the title of the first, which shows that
        // the title and not the path makes a duplicate.
        const QByteArray before = storeBytes();
        add(w, m, makeTest(m_dir->path(), "c.vlm", "Планеты"));
        QCOMPARE(w.messages, QStringList{mdlMenu::duplicateMessage()});
        QCOMPARE(w.items, (QStringList{"Звёзды", "Планеты"}));
        QCOMPARE(storeBytes(), before);
    }

    // Two rules meet here. The duplicate check compares titles with their letter case, so both are
    // listed and counted, while the store finds a "Tests" key whatever its case. The second add
    // therefore replaces the path under the existing key: two list entries, one key, and the later
    // path for both.
    void titleDifferingInCaseSharesOnePath()
    {
        FakeWindow w;
        mdlMenu m(w);
        add(w, m, makeTest(m_dir->path(), "a.vlm", "Планеты"));
        const QString later = makeTest(m_dir->path(), "b.vlm", "ПЛАНЕТЫ");
        add(w, m, later);
        QCOMPARE(w.messages, QStringList());
        QCOMPARE(w.items.size(), 2);
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("2"));
        QCOMPARE(ReadSetting("List", "Test2"), QStringLiteral("ПЛАНЕТЫ"));
        QCOMPARE(ReadSetting("Tests", "Планеты"), later);
        QCOMPARE(SettingKeys("Tests").size(), 1);
    }

    void listIsSortedWhateverTheOrderOfAdding()
    {
        FakeWindow w;
        mdlMenu m(w);
        add(w, m, makeTest(m_dir->path(), "b.vlm", "Б"));
        add(w, m, makeTest(m_dir->path(), "a.vlm", "А"));
        QCOMPARE(w.items, (QStringList{"А", "Б"}));
        // The numbers in the store follow the order of adding and not the order shown: "Б" was
        // added first and stays Test1 although it is listed second. Sorting is therefore needed
        // again at each load, which the second window checks.
        QCOMPARE(ReadSetting("List", "Test1"), QStringLiteral("Б"));
        FakeWindow reloaded;
        mdlMenu again(reloaded);
        again.LoadTestList();
        QCOMPARE(reloaded.items, (QStringList{"А", "Б"}));
    }

    void alphabeticalOrder_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("listed");
        // The third letters decide: with "ё" equal to "е", "л" comes before "н" and "Ёлки" goes
        // first. An order with "ё" as a separate letter after "е" would put "Еноты" first.
        QTest::newRow("yo sorts as ye")
            << QStringList{"Жуки", "Ёлки", "Еноты"} << QStringList{"Ёлки", "Еноты", "Жуки"};
        // In Unicode the small "ё" comes after "я", so sorting by character code would put "ёлка"
        // last.
        QTest::newRow("small yo before ya")
            << QStringList{"ёлка", "яблоко", "жук"} << QStringList{"ёлка", "жук", "яблоко"};
        // By character code all capitals come before the small letters, which would leave
        // "бабочки" at the end.
        QTest::newRow("letter case ignored")
            << QStringList{"бабочки", "Азбука", "Вода"} << QStringList{"Азбука", "бабочки", "Вода"};
        // The reverse of Unicode order, where Latin letters have the lower codes.
        QTest::newRow("cyrillic before latin")
            << QStringList{"Zoology", "Алгебра"} << QStringList{"Алгебра", "Zoology"};
        // The three titles that differ only after "Тест" show that spaces and signs count in the
        // comparison: space, then hyphen, then digit.
        QTest::newRow("space, sign and digit before letters")
            << QStringList{"Тест2", "5 класс", "Тест 2", "Тест-2", "Zoo"}
            << QStringList{"5 класс", "Тест 2", "Тест-2", "Тест2", "Zoo"};
        // "Ёж" goes first because "ж" precedes "л" once "ё" is read as "е". Only "елка" and
        // "ёлка", alike in everything else, are decided by the letter itself.
        QTest::newRow("yo after ye only when alike")
            << QStringList{"ёлка", "елка", "Ёж"} << QStringList{"Ёж", "елка", "ёлка"};
        QTest::newRow("latin accent beside its letter")
            << QStringList{"Zoo", "Éclair", "Apple", "Eagle"}
            << QStringList{"Apple", "Eagle", "Éclair", "Zoo"};
        QTest::newRow("empty title first")
            << QStringList{"Б", "", "А"} << QStringList{"", "А", "Б"};
        // The capital form is listed first although it is added second, so for titles equal but
        // for case the order of adding does not decide.
        QTest::newRow("equal in case, stable")
            << QStringList{"тест", "Тест"} << QStringList{"Тест", "тест"};
    }
    // Builds the list one title at a time, as adding does, and then sorts the same titles
    // together, as loading does. Both ways have to agree, or a title would change its place after
    // a restart.
    void alphabeticalOrder()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, listed);
        QStringList items;
        for (const QString &t : added)
            items.insert(mdlMenu::insertPosition(items, t), t);
        QCOMPARE(items, listed);
        // the start-up list, sorted in one go, comes out the same
        QStringList sorted = added;
        mdlMenu::sortForList(sorted);
        QCOMPARE(sorted, listed);
    }

    // Clearing sets the count to 0 but removes neither the stored paths nor the old "List"
    // entries. The next add is number 1 again and overwrites Test1, while Test2 keeps its old
    // title. The count of 1 is what keeps that leftover out of the list, so entries above the
    // count must never be read as live.
    void clearingRestartsNumbering()
    {
        FakeWindow w;
        mdlMenu m(w);
        const QString first = makeTest(m_dir->path(), "a.vlm", "Планеты");
        add(w, m, first);
        add(w, m, makeTest(m_dir->path(), "b.vlm", "Звёзды"));
        QCOMPARE(m.ClearList(), QString());
        QCOMPARE(w.items, QStringList());
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("0"));
        QCOMPARE(ReadSetting("Tests", "Планеты"), first); // the path stays stored
        add(w, m, makeTest(m_dir->path(), "c.vlm", "Кометы"));
        QCOMPARE(w.items, QStringList{"Кометы"});
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("1"));
        QCOMPARE(ReadSetting("List", "Test1"), QStringLiteral("Кометы"));
        QCOMPARE(ReadSetting("List", "Test2"), QStringLiteral("Звёзды"));
    }

    void absentListValueIsAnEmptyItem()
    {
        // WriteSetting returns an empty string on success and an error text otherwise, so these
        // comparisons also stop the test if its starting data could not be stored.
        QCOMPARE(WriteSetting("Options", "Tests", "3"), QString());
        QCOMPARE(WriteSetting("List", "Test1", "Б"), QString());
        QCOMPARE(WriteSetting("List", "Test3", "А"), QString());
        FakeWindow w;
        mdlMenu m(w);
        m.LoadTestList();
        // The count of 3 decides how many entries are read. Test2 was never written and still
        // takes a row, as an empty title, which sorts before the others.
        QCOMPARE(w.items, (QStringList{"", "А", "Б"}));
    }

    void countThatIsNotAWholeNumberIsZero_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << "2" << 2;
        QTest::newRow("leading zero") << "02" << 2;
        // The text has to be a number as a whole; the leading 2 is not picked out.
        QTest::newRow("trailing letters") << "2x" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("fraction") << "1.5" << 0;
        QTest::newRow("negative") << "-1" << 0;
        // A value over the limit becomes 0 and is not cut down to 32767, so such a store is read
        // as an empty list.
        QTest::newRow("past the 16-bit limit") << "32768" << 0;
        QTest::newRow("at the limit") << "32767" << 32767;
    }
    void countThatIsNotAWholeNumberIsZero()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QCOMPARE(mdlMenu::entryCount(stored), count);
    }

    void badCountStartsAgainAtOne()
    {
        // "7 tests" counts as 0, so nothing is listed and the next add takes number 1. It replaces
        // the title already stored as Test1 and puts a valid count in place of the bad one.
        QCOMPARE(WriteSetting("Options", "Tests", "7 tests"), QString());
        QCOMPARE(WriteSetting("List", "Test1", "Старый"), QString());
        FakeWindow w;
        mdlMenu m(w);
        m.LoadTestList();
        QCOMPARE(w.items, QStringList());
        add(w, m, makeTest(m_dir->path(), "a.vlm", "Новый"));
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("1"));
        QCOMPARE(ReadSetting("List", "Test1"), QStringLiteral("Новый"));
    }

    void fullCatalogueRefusesAndKeepsTheCount()
    {
        QCOMPARE(WriteSetting("Options", "Tests", QString::number(mdlMenu::kMaxEntries)),
                 QString());
        FakeWindow w;
        // The window shows one title while the store claims the maximum, so the refusal can only
        // come from the stored count and not from the length of the visible list.
        w.items = {"Планеты"};
        mdlMenu m(w);
        const QByteArray before = storeBytes();
        add(w, m, makeTest(m_dir->path(), "a.vlm", "Кометы"));
        QCOMPARE(w.messages, QStringList{mdlMenu::fullMessage()});
        QCOMPARE(w.items, QStringList{"Планеты"});
        QCOMPARE(storeBytes(), before);
    }

    void fileWithoutTitleIsAddedUnderTheEmptyName()
    {
        FakeWindow w;
        mdlMenu m(w);
        add(w, m, makeTest(m_dir->path(), "a.vlm", "Планеты"));
        // This file is never created, so no title can be read from it. The add still succeeds and
        // stores the path under an empty key.
        const QString missing = QDir(m_dir->path()).filePath("gone.vlm");
        add(w, m, missing);
        add(w, m, missing); // no title is never a duplicate
        QCOMPARE(w.messages, QStringList());
        QCOMPARE(w.items, (QStringList{"", "", "Планеты"}));
        // The fallback "absent" tells an entry stored with an empty value from one that doesn't
        // exist. Test3 is the second add of the missing file, after "Планеты" as Test1 and the
        // first empty title as Test2.
        QCOMPARE(ReadSetting("Tests", "", "absent"), missing);
        QCOMPARE(ReadSetting("List", "Test3", "absent"), QString());
    }

    void failedStoreChangesNothing()
    {
        // a plain file where the settings folder should be
        const QString blocker = QDir(m_dir->path()).filePath("blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A folder can't be created beneath a plain file, so every write to the store fails from
        // here on. The test file itself goes to m_dir and is still written normally, which leaves
        // the store as the only cause of failure.
        SetSettingsFolder(blocker + "/settings");
        FakeWindow w;
        w.items = {"Планеты"};
        mdlMenu m(w);
        add(w, m, makeTest(m_dir->path(), "a.vlm", "Кометы"));
        QVERIFY(!m.ClearList().isEmpty());
        // One message comes from the failed add and one from ClearList, which shows the failure as
        // well as returning it. The list keeps its title in both cases, so the window never gets
        // ahead of the store.
        QCOMPARE(w.messages,
                 (QStringList{mdlMenu::storeFailedMessage(), mdlMenu::storeFailedMessage()}));
        QCOMPARE(w.items, QStringList{"Планеты"});
    }

    void showTestInfo_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("author");
        // The topic and author are the defaults of makeTest, which is called here with a title
        // only.
        QTest::newRow("file present") << true << "Тематика теста: Физика"
                                      << " Автор: Иванова А. П.";
        QTest::newRow("file deleted") << false << "Тематика теста: "
                                      << " Автор: ";
    }
    void showTestInfo()
    {
        QFETCH(bool, fileExists);
        QFETCH(QString, topic);
        QFETCH(QString, author);
        FakeWindow w;
        mdlMenu m(w);
        const QString path = makeTest(m_dir->path(), "a.vlm", "Планеты");
        add(w, m, path);
        // Removed only after the add, so the title and its path are still stored when ShowTestInfo
        // looks for the file. The labels are then shown with nothing after them, and the old
        // captions do not remain.
        if (!fileExists)
            QVERIFY(QFile::remove(path));
        w.selected = 0;
        m.ShowTestInfo();
        QCOMPARE(w.topic, topic);
        QCOMPARE(w.author, author);
    }

    // The tests shipped in the program's folder are whole, runnable tests.
    void sampleTestsAreComplete_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("astronomy") << "astronomy.vlm";
        QTest::newRow("arithmetic") << "arithmetic.vlm";
        QTest::newRow("chemistry") << "chemistry.vlm";
    }
    void sampleTestsAreComplete()
    {
        QFETCH(QString, file);
        QFile f(QStringLiteral(VELMORA_TEST_DATA "/../../resources/samples/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The samples must end with an empty line and use CRLF throughout: as many line feeds as
        // CRLF pairs means that none stands alone.
        QVERIFY(bytes.endsWith("\r\n\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(!bytes.contains(';'));
        clsINI doc;
        doc.loadBytes(bytes);
        for (const QString &key : {testfile::kAuthor, testfile::kTema, testfile::kTitle})
            QVERIFY(!doc.Value(testfile::kMain, key).isEmpty() &&
                    !clsINI::isMissing(doc.Value(testfile::kMain, key)));
        bool whole = false;
        // leadingNumber also reports through whole whether the text is nothing but the number. A
        // sample must pass that stricter check, since its count sets the expected sizes below: 10
        // questions would need 40 variants.
        const int64_t count =
            testfile::leadingNumber(doc.Value(testfile::kMain, testfile::kKolvo), &whole);
        QVERIFY(whole && count >= 1);
        QCOMPARE(doc.ValuesCount(testfile::kQuestions), int32_t(count));
        QCOMPARE(doc.ValuesCount(testfile::kVariants), int32_t(4 * count));
        for (int32_t n = 1; n <= count; ++n) {
            QVERIFY(!clsINI::isMissing(doc.Value(testfile::kQuestions, testfile::questionKey(n))));
            // toInt gives 0 for a missing or non-numeric value, so the range check catches those
            // as well as a number outside 1 to 4.
            const int correct = doc.Value(testfile::kPravVariants, testfile::correctKey(n)).toInt();
            QVERIFY2(correct >= 1 && correct <= 4, qPrintable(testfile::correctKey(n)));
            // variantKey takes the answer number first and the question number second; both are
            // integers, so swapping them would compile and look up another answer.
            const QString answer = doc.Value(testfile::kVariants, testfile::variantKey(correct, n));
            QVERIFY2(!answer.isEmpty() && !clsINI::isMissing(answer),
                     qPrintable(testfile::variantKey(correct, n)));
        }
    }

    // A title, topic or author of megabytes is kept and shown shortened;
    // the file keeps it whole, and the same file again is still a duplicate.
    void hugeTextsAreShortened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString huge(4 * 1024 * 1024, u'Ж');
        // The ellipsis counts towards the limit: kMaxShown - 1 letters and the sign make exactly
        // kMaxShown characters. The next row shows that a text of just that length is left alone.
        QTest::newRow("megabytes") << huge << QString(mdlMenu::kMaxShown - 1, u'Ж') + u'…';
        QTest::newRow("exactly the limit")
            << QString(mdlMenu::kMaxShown, u'Ж') << QString(mdlMenu::kMaxShown, u'Ж');
    }
    void hugeTextsAreShortened()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        FakeWindow w;
        mdlMenu m(w);
        const QString path = makeTest(m_dir->path(), "huge.vlm", text, text, text);
        add(w, m, path);
        QCOMPARE(w.items, QStringList{kept});
        QCOMPARE(ReadSetting("List", "Test1"), kept);
        QCOMPARE(ReadSetting("Tests", kept), path);
        // The shortened title is stored twice, as a key in "Tests" and as a value in "List". The
        // bound leaves room for that, the path and the count, but not for the full text, which
        // takes two bytes a letter in UTF-8, about 8 MB.
        QVERIFY(storeBytes().size() < 4 * kept.toUtf8().size() + 1024);
        w.selected = 0;
        m.ShowTestInfo();
        QCOMPARE(w.topic, QStringLiteral("Тематика теста: ") + kept);
        QCOMPARE(w.author, QStringLiteral(" Автор: ") + kept);
        clsINI doc;
        doc.setFileName(path);
        QCOMPARE(doc.Value(testfile::kMain, testfile::kTitle), text);
        // The full title no longer equals the listed one, so the duplicate is found only if the
        // new title is shortened before it is compared.
        add(w, m, path);
        QCOMPARE(w.messages, QStringList{mdlMenu::duplicateMessage()});
    }

    void showTestInfoReadsTheFileAsItIsNow()
    {
        FakeWindow w;
        mdlMenu m(w);
        add(w, m, makeTest(m_dir->path(), "a.vlm", "Планеты"));
        w.selected = 0;
        m.ShowTestInfo();
        // Rewrites the same file with a new topic and author but without adding it again.
        // ShowTestInfo has already run once, so captions kept from that first call would show up
        // here.
        makeTest(m_dir->path(), "a.vlm", "Планеты", "Астрономия", "Петров");
        m.ShowTestInfo();
        QCOMPARE(w.topic, QStringLiteral("Тематика теста: Астрономия"));
        QCOMPARE(w.author, QStringLiteral(" Автор: Петров"));
    }
};

QTEST_GUILESS_MAIN(tst_mdlMenu)
#include "tst_mdlMenu.moc"
