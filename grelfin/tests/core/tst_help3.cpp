// The help module: topics, paging, code pages, colour runs and the shipped text.
#include "help3.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "#0" followed by n numbered lines "line 0", "line 1", ...
QByteArray numberedTopic(int n, const QByteArray &tail = QByteArray())
{
    // Numbering starts at 0, so row r of page p reads "line " followed by p * 19 + r. The tail
    // comes after the last line end and so begins a line of its own.
    QByteArray text = "#0\r\n";
    for (int i = 0; i < n; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    return text + tail;
}

help3 loaded(const QByteArray &content, uint16_t topic = 0)
{
    help3 help;
    help.HelpTopic = topic;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    // On failure QCOMPARE does a plain return, which a function returning help3 cannot contain.
    // The lambda takes that return, so a failed load is recorded and help is still handed back.
    [&] { QCOMPARE(help.LoadHelpTopic(&buffer), QString()); }();
    return help;
}

// Share of strongly red pixels in a band of the image.
int redPixels(const QImage &image, const QRect &band)
{
    // The result is a number of pixels. The limits leave out blurred glyph edges: red mixed half
    // and half with white is about (255, 128, 128) and is not counted. The band must lie inside
    // the image; QRect's bottom() and right() belong to it, hence the <=.
    int count = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    return count;
}

int darkPixels(const QImage &image, const QRect &band)
{
    // As with red, only the solid core of a glyph counts: black at half strength on white is about
    // 128 in each channel, above the limit of 90. The gray the image is filled with is not dark
    // either.
    int count = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    return count;
}

// The reference is not const because painting changes the help object: the colour in force at the
// end of the page is kept for the next paint.
QImage paint(help3 &help)
{
    QImage image(473, 408, QImage::Format_RGB32);
    // Gray is neither the page's white nor a text colour, so a pixel still gray was not painted.
    image.fill(Qt::gray);
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"));
    // The size is in pixels, so it does not depend on the screen's resolution. The colour test
    // measures text with this same font and must be changed along with it.
    font.setPixelSize(16);
    painter.setFont(font);
    help.PaintHelpPage(painter, image.size());
    return image;
}

// The strip of one text row, counted from 0 at the top of the page; with 19 rows to a page the
// last is 18.
QRect lineBand(int row)
{
    return QRect(0, row * help3::LinePitch + help3::Margin, 473, help3::LinePitch);
}

} // namespace

class TestHelp3 : public QObject
{
    Q_OBJECT

private slots:
    void loadTopic_data();
    void loadTopic();
    void paging_data();
    void paging();
    void codepages_data();
    void codepages();
    void missingFileKeepsLines();
    void readsOnlyWhatTheWindowShows();
    void splitRuns_data();
    void splitRuns();
    void colourCarriesOverPagesAndRepaints();
    void shippedHelpText();
};

void TestHelp3::loadTopic_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("topic");
    QTest::addColumn<QStringList>("lines");

    // "intro" lies before the key and is dropped, while the empty line inside the topic is kept as
    // a line.
    QTest::newRow("topic ends at the next # line")
        << QByteArray("intro\n#0\nfirst\n\nthird\n#1\nother\n") << 0
        << QStringList{"first", "", "third"};
    QTest::newRow("CR LF ends, last line without end")
        << QByteArray("#0\r\na\r\nb") << 0 << QStringList{"a", "b"};
    // Neither "#01" nor "#0" with a space after it opens topic 0, so x and y are passed over and
    // only z is taken.
    QTest::newRow("key must match the whole line")
        << QByteArray("#01\nx\n#0 \ny\n#0\nz\n") << 0 << QStringList{"z"};
    QTest::newRow("no #0 gives nothing") << QByteArray("#1\nx\n") << 0 << QStringList{};
    QTest::newRow("topic 1") << QByteArray("#0\nx\n#1\ny\n#2\n") << 1 << QStringList{"y"};
    QTest::newRow("any # line ends the topic")
        << QByteArray("#0\nx\n# comment\ny\n") << 0 << QStringList{"x"};
    QTest::newRow("line cut to 64") << QByteArray("#0\n" + QByteArray(70, 'a') + "\n") << 0
                                    << QStringList{QString(64, QLatin1Char('a'))};
    // What is left of the line after the cut must not turn up as further lines: "next" has to be
    // the second one.
    QTest::newRow("rest of a very long line skipped")
        << QByteArray("#0\n" + QByteArray(100000, 'a') + "\nnext\n") << 0
        << QStringList{QString(64, QLatin1Char('a')), "next"};
    // The line is 255 letters and then "#0". A reader that took it in pieces of 255 would meet
    // "#0" as if it stood alone; the rest must be skipped instead, so no topic is found.
    QTest::newRow("key beyond 255 characters is not seen")
        << QByteArray(QByteArray(255, 'a') + "#0\nx\n") << 0 << QStringList{};
}

void TestHelp3::loadTopic()
{
    QFETCH(QByteArray, content);
    QFETCH(int, topic);
    QFETCH(QStringList, lines);

    // Every row goes through a new help3, so page 0 below is the page after a first load.
    help3 help = loaded(content, uint16_t(topic));
    QCOMPARE(help.HelpLines, lines);
    QCOMPARE(int(help.HelpLineCount), lines.size());
    QCOMPARE(int(help.HelpPage), 0);
}

void TestHelp3::readsOnlyWhatTheWindowShows()
{
    // 128 lines are kept: a huge file behind them is never read into memory
    QBuffer buffer;
    // The tail is 8 MiB without a line end, so reading on to the end of that line would take all
    // of it.
    buffer.setData(numberedTopic(200, QByteArray(8 << 20, 'x')));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    help3 help;
    QCOMPARE(help.LoadHelpTopic(&buffer), QString());
    QCOMPARE(int(help.HelpLineCount), 128);
    // The "#0" line and 129 numbered lines make 4 + 80 + 810 + 290 = 1184 bytes. The position must
    // stay below that, so reading stops at about the last line kept.
    QVERIFY2(buffer.pos() < numberedTopic(129).size(), qPrintable(QString::number(buffer.pos())));
}

// The last page is the kept line count divided by 19, rounded down, and the remainder is what it
// shows: 40 gives page 2 with 2 lines, and 128 gives page 6 with 14. An exact multiple such as 19
// therefore ends on an empty page.
void TestHelp3::paging_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<int>("shownOnLastPage");

    QTest::newRow("40 lines: pages 0-2, lines 38-39 last") << 40 << 2 << 2;
    QTest::newRow("19 lines: empty page 1") << 19 << 1 << 0;
    QTest::newRow("18 lines: one page") << 18 << 0 << 18;
    QTest::newRow("no lines: nothing moves") << 0 << 0 << 0;
    QTest::newRow("200 lines cut to 128") << 200 << 6 << 14;
}

void TestHelp3::paging()
{
    QFETCH(int, lineCount);
    QFETCH(int, lastPage);
    QFETCH(int, shownOnLastPage);

    help3 help = loaded(numberedTopic(lineCount));
    QCOMPARE(int(help.HelpLineCount), std::min(lineCount, 128));
    // Back() and Forward() return whether the page changed. At either end they must return false
    // and leave HelpPage as it is.
    QCOMPARE(help.Back(), false);
    for (int page = 1; page <= lastPage; ++page)
        QVERIFY(help.Forward());
    QCOMPARE(int(help.HelpPage), lastPage);
    QCOMPARE(help.Forward(), false);
    QCOMPARE(int(help.HelpPage), lastPage);

    QStringList expected;
    for (int i = 0; i < shownOnLastPage; ++i)
        expected << QStringLiteral("line %1").arg(lastPage * 19 + i);
    QCOMPARE(help.pageLines(), expected);

    for (int page = lastPage; page > 0; --page)
        QVERIFY(help.Back());
    QCOMPARE(int(help.HelpPage), 0);
    QCOMPARE(help.Back(), false);
}

void TestHelp3::codepages_data()
{
    QTest::addColumn<QString>("file");

    // Only "utf8" is compared with below, as a sign to convert the text. Both rows read the same
    // fixture file.
    QTest::newRow("Windows-1251") << QStringLiteral("help_cp1251.hlp");
    QTest::newRow("UTF-8") << QStringLiteral("utf8");
}

void TestHelp3::codepages()
{
    QFETCH(QString, file);

    QFile fixture(QStringLiteral(GRELFIN_TEST_DATA "/help_cp1251.hlp"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    if (file == QLatin1String("utf8"))
        bytes = help3::decodeText(bytes).toUtf8();
    QTemporaryDir folder;
    // LoadHelpTopic() is given a folder here, so the copy must bear the name it looks for there.
    QFile copy(folder.filePath(help3::fileName()));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    // Closing writes out what is still buffered; the load below opens the file anew.
    copy.close();

    help3 help;
    QCOMPARE(help.LoadHelpTopic(folder.path()), QString());
    QCOMPARE(int(help.HelpLineCount), 4);
    QCOMPARE(help.HelpLines.at(0), QStringLiteral("Первая строка темы"));
    QCOMPARE(help.HelpLines.at(1), QString());
    QCOMPARE(help.HelpLines.at(2), QStringLiteral("@rКрасный@k и черный"));
    // The cut counts characters, not bytes: in UTF-8 each Russian letter takes two bytes, yet both
    // rows must keep 64.
    QCOMPARE(help.HelpLines.at(3).size(), 64);
    QVERIFY(help.HelpLines.at(3).startsWith(QStringLiteral("Длинная строка: 0123")));
}

void TestHelp3::missingFileKeepsLines()
{
    help3 help = loaded(numberedTopic(40));
    // Moved to page 1 first, so that a failed load which went back to page 0 would be noticed.
    help.Forward();
    QTemporaryDir empty;
    const QString failure = help.LoadHelpTopic(empty.path());
    QVERIFY(failure.contains(QStringLiteral("Plotvik.hlp")));
    QCOMPARE(int(help.HelpLineCount), 40);
    QCOMPARE(help.HelpLines.at(39), QStringLiteral("line 39"));
    QCOMPARE(int(help.HelpPage), 1);
}

// The column "after" is the colour left in force behind the line. Each row starts in green,
// #008000, so text before the first known letter is expected in that colour.
void TestHelp3::splitRuns_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QString>("after");

    QTest::newRow("A @r B @k C") << "A@rB@kC" << QStringList{"A", "B", "C"}
                                 << QStringList{"#008000", "#ff0000", "#000000"} << "#000000";
    // No empty run comes before a leading code. Green is set after blue because it equals the
    // starting colour and could not be told from it otherwise.
    QTest::newRow("blue and green")
        << "@bx@gy" << QStringList{"x", "y"} << QStringList{"#0000ff", "#008000"} << "#008000";
    // The two characters "@x" vanish but still part the text, giving two runs of the same colour.
    QTest::newRow("unknown letter removed, no change")
        << "a@xb" << QStringList{"a", "b"} << QStringList{"#008000", "#008000"} << "#008000";
    QTest::newRow("letters are lower case only")
        << "a@Rb" << QStringList{"a", "b"} << QStringList{"#008000", "#008000"} << "#008000";
    QTest::newRow("@ at the end removed")
        << "end@" << QStringList{"end"} << QStringList{"#008000"} << "#008000";
    QTest::newRow("colour at the end carries on")
        << "text@r" << QStringList{"text"} << QStringList{"#008000"} << "#ff0000";
    // The second @ is used up as an unknown letter, so the r after it is ordinary text and does
    // not set red.
    QTest::newRow("@@ takes @ as the letter")
        << "a@@rb" << QStringList{"a", "rb"} << QStringList{"#008000", "#008000"} << "#008000";
}

void TestHelp3::splitRuns()
{
    QFETCH(QString, line);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, colours);
    QFETCH(QString, after);

    // splitRuns() takes the colour by reference: it reads the starting colour from it and leaves
    // the final one in it.
    QColor colour(0, 128, 0); // whatever was in force before the line
    QStringList gotTexts, gotColours;
    for (const help3::Run &run : help3::splitRuns(line, colour)) {
        gotTexts << run.text;
        gotColours << run.colour.name();
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotColours, colours);
    QCOMPARE(colour.name(), after);
}

void TestHelp3::colourCarriesOverPagesAndRepaints()
{
    // page 0 sets red at its very end; page 1 starts with plain text
    QByteArray content = "#0\n";
    // These 18 lines and the one added below fill the 19 rows of page 0; the text after that
    // line's end is the only line of page 1.
    for (int i = 0; i < 18; ++i)
        content += "WWWWWWWW\n";
    content += "WWWWWWWW@r\nWWWWWWWW@kWWWWWWWW\n";
    help3 help = loaded(content);

    QImage first = paint(help);
    QCOMPARE(first.pixelColor(470, 380), QColor(Qt::white)); // the page area is cleared
    QCOMPARE(first.pixelColor(470, 400), QColor(Qt::gray));  // the button strip is left alone
    QVERIFY(darkPixels(first, lineBand(0)) > 20);
    // The "@r" stands behind the last text of row 18, so nothing on the first painting is red yet.
    QCOMPARE(redPixels(first, lineBand(18)), 0);

    // a repaint of the same page starts in the colour the last paint left
    QImage repainted = paint(help);
    // Row 0 holds no colour code of its own, so its red can only come from the state kept in help.
    // This paint ends in red again, which the next page then starts with.
    QVERIFY(redPixels(repainted, lineBand(0)) > 20);
    QCOMPARE(darkPixels(repainted, lineBand(0)), 0);

    // and so does the next page, until its "@k"
    QVERIFY(help.Forward());
    QImage second = paint(help);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    // The x where the eight red letters end and the black ones begin. It holds only if the font is
    // the one paint() sets.
    const int split =
        help3::Margin + QFontMetrics(font).horizontalAdvance(QStringLiteral("WWWWWWWW"));
    // The left part ends at split - 2 and the right one begins at split + 1. The two columns
    // between them are left out, as edges of both colours may meet there.
    const QRect left(0, help3::Margin, split - 1, help3::LinePitch);
    const QRect right(split + 1, help3::Margin, split, help3::LinePitch);
    QVERIFY(redPixels(second, left) > 20);
    QCOMPARE(darkPixels(second, left), 0);
    QVERIFY(darkPixels(second, right) > 20);
    QCOMPARE(redPixels(second, right), 0);
    QCOMPARE(help.fontColour(), QColor(Qt::black));
}

void TestHelp3::shippedHelpText()
{
    QFile file(QStringLiteral(GRELFIN_START_DATA "/Plotvik.hlp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // single-byte Russian text, CR LF line ends
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Equal counts mean that no LF stands without a CR before it.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // decode() only returns a proxy; turning it into a QString does the work, so the conversion is
    // needed before hasError() can tell anything. An error is wanted here: it shows that the bytes
    // are not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes).operator QString();
    QVERIFY(utf8.hasError());

    help3 help;
    QCOMPARE(help.LoadHelpTopic(QStringLiteral(GRELFIN_START_DATA)), QString());
    // More than one page, so there is something to page through.
    QVERIFY(help.HelpLineCount > 19);
    // nothing is cut, and the last page reached by "Вперед" is not empty
    QStringList raw = help3::decodeText(bytes).split(QStringLiteral("\r\n"));
    // indexOf() gives -1 when the key line is absent, which makes first 0 and fails the check
    // below.
    const qsizetype first = raw.indexOf(QStringLiteral("#0")) + 1;
    QVERIFY(first > 0);
    // Only as many lines as were loaded are compared, so this alone would not reveal a topic cut
    // short; the check against MaxLines does.
    raw = raw.mid(first, help.HelpLineCount);
    QCOMPARE(help.HelpLines, raw);
    QVERIFY(help.HelpLineCount < help3::MaxLines);
    // An exact multiple of LinesPerPage would end on an empty page: with 38 lines, Forward() would
    // still go to page 2 and show nothing.
    QVERIFY(help.HelpLineCount % help3::LinesPerPage != 0);
    // Strictly less, because a line of exactly the full length could be one that was cut.
    for (const QString &line : help.HelpLines)
        QVERIFY2(line.size() < help3::MaxLineLength, qPrintable(line));
    // every colour is set back to black within its line, so a repaint looks the same
    for (const QString &line : help.HelpLines) {
        QColor colour = Qt::black;
        // The runs are not used here, only the colour left behind. Each line starts from black
        // anew, so a line that ends in another colour is named itself, not the one after it.
        help3::splitRuns(line, colour);
        QVERIFY2(colour == QColor(Qt::black), qPrintable(line));
    }
    QVERIFY(help.HelpLines.contains(QStringLiteral("@bПечать@k")));
}

// Painting text on a QImage needs the fonts of a GUI application, so the guiless main would not do
// here.
QTEST_MAIN(TestHelp3)
#include "tst_help3.moc"
