// Reading questions from other systems' files: what is taken, what is
// refused and why, and hostile files stopped with a message.
#include "documents/cp1251.h"
#include "exchange/questionimport.h"
#include "exchange/ziparchive.h"

#include <QFile>
#include <QtTest>

using questionimport::Format;

namespace {

// Feeds question files of several formats to questionimport and compares what is taken, what is
// refused and which message comes back. The input is either a fixture file read here or bytes
// built in a table row, and an empty returned text means that the reading succeeded. Results are
// flattened by listed() into one line per entry, so a row can state a whole import as a list of
// strings. Broken and oversized inputs are checked by their message, and very long ones by the
// number of entries they give. A fixture that cannot be opened comes back as empty bytes.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry in one line: a taken question with its variants and the
// number of the right one, a refused one with its place and reason.
QStringList listed(const exchange::Imported &imported)
{
    QStringList lines;
    // Entries cover taken and refused items in file order, while questions holds the taken ones
    // alone. The index therefore moves on only for an entry without a reason: taken, refused,
    // taken reads questions[0] and then questions[1].
    size_t taken = 0;
    for (const exchange::Entry &e : imported.entries) {
        if (!e.reason.isEmpty()) {
            lines.append(e.where + QStringLiteral(" — ") + e.reason);
            continue;
        }
        const testfile::Question &q = imported.questions[taken++];
        // The first arg call fills %1 to %5 in one pass and the second puts the number into %6. An
        // unused variant is an empty string, so it shows as two blanks between bars, as in "Сочи |
        // | 1".
        lines.append(QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                         .arg(q.text, q.variants[0], q.variants[1], q.variants[2], q.variants[3])
                         .arg(q.correct));
    }
    return lines;
}

} // namespace

class tst_questionimport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data to fill the table for the test of the same name and
    // does not count it as a test itself.
    void fixtures_data();
    void fixtures();
    void csvSeparatorsAndEncodings_data();
    void csvSeparatorsAndEncodings();
    void hostileInput_data();
    void hostileInput();
    void pathologicalTextStaysLinear_data();
    void pathologicalTextStaysLinear();
    void zipBombStopsAtTheBudget();
    void readFileWritesNothingOfABrokenFile();
};

void tst_questionimport::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("expected");
    const QString semicolon =
        QStringLiteral("Поле «Вопрос» содержит символ «;», который нельзя сохранить в файле теста. "
                       "Уберите или замените его.");
    QTest::newRow("csv-cp1251") << "exchange_cp1251.csv"
                                << ""
                                << ""
                                << QStringList{
                                       "Столица России? | Москва | Казань | Сочи |  | 1",
                                       "Кто написал \"Войну и мир\"? | Пушкин | Толстой | Гоголь | "
                                       "Чехов | 2",
                                       "строка 4 — " + semicolon,
                                       "строка 6 — вариантов ответа 5, а в тесте их не больше "
                                       "четырёх",
                                       "строка 7 — в последней ячейке «г» должен стоять номер "
                                       "правильного варианта, от 1 до 3",
                                       "Многострочный вопрос | один | два |  |  | 2",
                                   };
    QTest::newRow("xlsx") << "exchange_book.xlsx"
                          << ""
                          << ""
                          << QStringList{
                                 "Сколько сторон у квадрата? | 3 | 4 | 2.5 |  | 2",
                                 "Число пи примерно равно? | 3,14 | 2,71 |  |  | 1",
                                 "строка 5 — правильный вариант ответа пуст",
                                 "строка 6 — Поле «Вопрос» содержит символ «≠», который нельзя "
                                 "сохранить в файле теста. Уберите или замените его.",
                             };
    // Kept with its %1 open. arg returns a new string and leaves this one as it is, so the rows
    // below fill in a different question type each time.
    const QString other = QStringLiteral(" — вопрос другого типа: %1");
    // The topic is expected from the file's content, while the title stays empty. Characters with
    // a meaning in GIFT, such as "=", "~" and "{", must come out as plain text in the second
    // question.
    QTest::newRow("gift")
        << "exchange_questions.gift"
        << "Физика"
        << ""
        << QStringList{
               "Единица скорости в СИ? | м/с | км/ч | узел |  | 1",
               "Формула a = b: c & знак ~ и {скобки}? | первый#1 | второй |  |  | 1",
               "строка 13 — несколько правильных ответов, а в тесте правильный "
               "ответ один",
               "строка 15" + other.arg("верно или неверно"),
               "строка 17" + other.arg("краткий ответ"),
               "строка 19" + other.arg("эссе"),
               "Вода кипит при _____ градусах. | 100 | 50 | 0 |  | 1",
               "строка 23" + other.arg("на соответствие"),
               "строка 25 — вариантов ответа 5, а в тесте их не больше четырёх",
           };
    QTest::newRow("moodle") << "exchange_moodle.xml"
                            << "Химия"
                            << ""
                            << QStringList{
                                   "Формула воды — это? | CO2 | H2O | NaCl |  | 2",
                                   "строка 14" + other.arg("верно или неверно"),
                                   "строка 20 — несколько правильных ответов, а в тесте правильный "
                                   "ответ один",
                                   "строка 28 — в вопросе есть рисунок, а тест хранит только текст",
                                   "строка 34 — вариантов ответа 5, а в тесте их не больше четырёх",
                               };
    // Inside a package the place of a refused question is the name of its file rather than a line
    // number.
    QTest::newRow("qti-package")
        << "exchange_qti.zip"
        << ""
        << "Планеты"
        << QStringList{
               "Какая планета ближе всего к Солнцу? | Венера | Меркурий | "
               "Марс |  | 2",
               "Сколько спутников у Марса? | Ни одного | Один | Два |  | 3",
               "файл items/three.xml" + other.arg("textEntryInteraction"),
           };
    // This fixture shares the .xml extension with the Moodle one, so the extension alone cannot
    // tell the two formats apart.
    QTest::newRow("qti-3.0-item") << "exchange_qti_item.xml"
                                  << ""
                                  << ""
                                  << QStringList{"Сколько спутников у Марса? | Ни одного | Один | "
                                                 "Два |  | 3"};
}

void tst_questionimport::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, topic);
    QFETCH(QString, title);
    QFETCH(QStringList, expected);
    const QByteArray bytes = fixture(file.toLatin1().constData());
    // Stops at a missing fixture here, before its empty bytes could look like a failure of the
    // reader.
    QVERIFY(!bytes.isEmpty());
    exchange::Imported imported;
    QCOMPARE(questionimport::ReadData(bytes, questionimport::FormatOfName(file), &imported),
             QString());
    QCOMPARE(listed(imported), expected);
    // a header row is said to be skipped, not dropped unseen
    const bool spreadsheet =
        file.endsWith(QStringLiteral(".csv")) || file.endsWith(QStringLiteral(".xlsx"));
    // Both table fixtures begin with a header row and must report it; the other formats have no
    // such row and must give no notes at all.
    QCOMPARE(imported.notes,
             spreadsheet
                 ? QStringList{QStringLiteral("Строка 1 принята за заголовок таблицы и пропущена.")}
                 : QStringList());
    QCOMPARE(imported.topic, topic);
    QCOMPARE(imported.title, title);
}

void tst_questionimport::csvSeparatorsAndEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // Most rows below hold this same question written in different ways, so they must all end in
    // the same line. The 2 is the number of the variant "4", counted from 1.
    const QStringList one{"Два плюс два? | 3 | 4 |  |  | 2"};
    // A hex escape takes in all hex digits that follow it. It ends after BF because the next
    // letter is Cyrillic; a text starting with a digit or with a Latin letter from A to F would
    // have to be a separate literal.
    QTest::newRow("utf8-bom-semicolon") << QByteArray("\xEF\xBB\xBFДва плюс два?;3;4;2\n") << one;
    QTest::newRow("utf8-comma") << QByteArray("Вопрос,А,Б,Номер\nДва плюс два?,3,4,2\n") << one;
    QTest::newRow("tab-crlf") << QByteArray("Два плюс два?\t3\t4\t2\r\n") << one;
    // The comma stands inside quotes and belongs to the text. Counted as a separator it would
    // split the question and shift the variants. These bytes have no mark of their encoding
    // either, so the reader has to find it out.
    QTest::newRow("cp1251-comma-in-quotes")
        << cp1251::encode(QStringLiteral("\"Раз, два?\";3;4;2\r\n"))
        << QStringList{"Раз, два? | 3 | 4 |  |  | 2"};
    // A table with nothing but a header is a successful reading with no entries, not an error.
    QTest::newRow("header-only") << QByteArray("Вопрос;А;Б;Ответ\n") << QStringList{};
}

void tst_questionimport::csvSeparatorsAndEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    exchange::Imported imported;
    QCOMPARE(questionimport::ReadData(bytes, Format::Csv, &imported), QString());
    QCOMPARE(listed(imported), expected);
}

void tst_questionimport::hostileInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The format travels as an int because a column type must be known to Qt's meta-type system,
    // which int is without any declaration; the test casts it back.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("message");
    // The position is where the input ends: the fourth line is "<name>", six characters long, so
    // the end stands at column 7.
    QTest::newRow("xml-truncated")
        << QByteArray("<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"multichoice\">\n<name>")
        << int(Format::MoodleXml) << "строка 4, столбец 7: файл обрывается раньше конца документа";
    QTest::newRow("xml-external-entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY x SYSTEM "
                      "\"file:///etc/passwd\">]>\n<quiz>&x;</quiz>")
        << int(Format::Any) << "объявление типа документа (DOCTYPE) не принимается";
    // The nested entity would grow to only 4 * 8 = 32 letters, so no limit on size is involved:
    // the declaration alone must be enough for the refusal.
    QTest::newRow("xml-entity-growth")
        << QByteArray("<!DOCTYPE q [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><quiz>"
                      "&b;</quiz>")
        << int(Format::MoodleXml) << "объявление типа документа (DOCTYPE) не принимается";
    // The 5000 elements are never closed, so the text is cut short as well. The expected message
    // is about depth, which means the reader has to stop at the limit and not go on to the end.
    QTest::newRow("xml-deep") << QByteArray("<quiz>") + QByteArray("<a>").repeated(5000)
                              << int(Format::MoodleXml) << "элементы вложены глубже 64 уровней";
    QTest::newRow("xml-other-root")
        << QByteArray("<html><body/></html>") << int(Format::Any) << "элемент <html>";
    QTest::newRow("csv-open-quote")
        << QByteArray("Вопрос;1;2;1\n\"Долгий;1;2;1\n") << int(Format::Csv)
        << "строка 2, столбец 1: кавычка не закрыта до конца файла";
    // The central directory of a zip stands at its end, so keeping the first 300 bytes loses it.
    QTest::newRow("zip-truncated")
        << fixture("exchange_qti.zip").left(300) << int(Format::Qti) << "архив zip повреждён";
    QTest::newRow("xlsx-not-zip") << QByteArray("просто текст") << int(Format::Xlsx)
                                  << "это не книга Excel";
    QByteArray many;
    // The <= makes one question more than kMaxRead, the smallest number that has to be refused.
    // The blank line after each one separates it from the next.
    for (int i = 0; i <= exchange::kMaxRead; ++i)
        many += "В{=а ~б}\n\n";
    QTest::newRow("gift-too-many") << many << int(Format::Gift) << "В файле больше 90000 вопросов";
}

void tst_questionimport::hostileInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(QString, message);
    exchange::Imported imported;
    const QString problem = questionimport::ReadData(bytes, Format(format), &imported);
    // The message may carry more text around the expected part, such as a position, so a part of
    // it is enough.
    QVERIFY2(problem.contains(message), qPrintable(problem));
}

// Texts that a scan from every character would take hours over; read in a
// moment when each character is looked at a bounded number of times.
void tst_questionimport::pathologicalTextStaysLinear_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("entries");
    // No ';' ends any of these ampersands. Looking for one from each of the 4194304 characters to
    // the end would take about 8.8 million million steps.
    QTest::newRow("gift-ampersands")
        << "В" + QByteArray(4 << 20, '&') + "{=а ~б}" << int(Format::Gift) << 1;
    // The same 4 MiB in another shape: two million tags are opened and there is no '>' anywhere to
    // close one.
    QTest::newRow("gift-open-tags")
        << "В" + QByteArray("<a").repeated(2 << 20) + "{=а ~б}" << int(Format::Gift) << 1;
    // The quotes come after a letter, so they do not open a quoted cell and have to pass as part
    // of the text.
    QTest::newRow("csv-quotes") << "В" + QByteArray(4 << 20, '"') + ";а;б;1\n"
                                << int(Format::Csv) << 1;
}

void tst_questionimport::pathologicalTextStaysLinear()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(int, entries);
    exchange::Imported imported;
    QCOMPARE(questionimport::ReadData(bytes, Format(format), &imported), QString());
    // Entries count refused questions as well as taken ones, so this holds whether or not such a
    // long text is accepted. No time is measured; a scan that is too slow shows up as a test that
    // does not finish.
    QCOMPARE(int(imported.entries.size()), entries);
}

void tst_questionimport::zipBombStopsAtTheBudget()
{
    // five items of 64 MiB of blanks pack to a few hundred KiB
    const QByteArray blanks(64 << 20, ' ');
    exchange::ZipWriter writer;
    QByteArray manifest = "<manifest><resources>";
    // Together the items make 5 * 64 = 320 MiB and no single one passes 256, so the limit has to
    // apply to the sum over the archive. The manifest names every item, which gives the reader a
    // reason to unpack them all.
    for (int i = 1; i <= 5; ++i) {
        manifest += QByteArray("<resource type=\"imsqti_item_xmlv2p1\" href=\"i") +
                    QByteArray::number(i) + "\"/>";
        writer.add(QStringLiteral("i%1").arg(i), blanks);
    }
    writer.add(QStringLiteral("imsmanifest.xml"), manifest + "</resources></manifest>");
    QByteArray bomb;
    QCOMPARE(writer.finish(&bomb), QString());
    // Shows that the archive itself is small, so the refusal below must come from the unpacked
    // size and not from the length of the input.
    QVERIFY(bomb.size() < (4 << 20));
    exchange::Imported imported;
    const QString problem = questionimport::ReadData(bomb, Format::Qti, &imported);
    QVERIFY2(problem.contains(QStringLiteral("архив распаковывается больше чем в 256 МБ")),
             qPrintable(problem));
}

void tst_questionimport::readFileWritesNothingOfABrokenFile()
{
    exchange::Imported imported;
    const QString problem = questionimport::ReadFile(
        QStringLiteral(VELMORA_TEST_DATA "/exchange_questions.gift.missing"), Format::Any,
        &imported);
    // The path between the two parts depends on where the sources lie, so the message is compared
    // at its beginning and its end.
    QVERIFY(problem.startsWith(QStringLiteral("Не удалось прочитать вопросы из файла «")));
    QVERIFY(problem.endsWith(QStringLiteral("»: файл не найден.")));
    QVERIFY(imported.entries.empty());
    // a file that is read gives its name as the suggested title
    QCOMPARE(questionimport::ReadFile(QStringLiteral(VELMORA_TEST_DATA "/exchange_cp1251.csv"),
                                      Format::Any, &imported),
             QString());
    // ReadData leaves the title of these same bytes empty, as the csv-cp1251 row expects; the name
    // without its extension is added by ReadFile.
    QCOMPARE(imported.title, QStringLiteral("exchange_cp1251"));
    // The file has six entries, three of them refused; questions holds just the other three.
    QCOMPARE(imported.questions.size(), size_t(3));
}

QTEST_GUILESS_MAIN(tst_questionimport)
#include "tst_questionimport.moc"
