// The lesson tools: worksheet, picture files and the check against a reference.
#include "Form1.h"
#include "Form2.h"
#include "fulldisk.h"
#include "lessontools.h"
#include "picturefiles.h"
#include "picturepaint.h"
#include "printing.h"
#include "prompt.h"
#include "startfolder.h"
#include "testhelpers.h"
#include "worksheet.h"
#include "worksheetprint.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>

using namespace grelfin;
namespace Prompt = grelfin::Prompt;

namespace {

// The colour of the picture's lines, compared with board and PNG pixels; in the SVG the same
// colour is written "#000080".
const QColor navy(0, 0, 128);

// Paints each page of a document into an A4 image at its own resolution.
class SheetPrinter : public printing::Printer
{
public:
    // The tests derive their pixels per millimetre from this value, so it can change without
    // touching their expected distances.
    int dpi = 600;
    bool isInstalled = true;
    QList<QImage> pages;

    bool installed() const override { return isInstalled; }
    // The returned text counts as a failure and no page is stored, so a worksheet sent page by
    // page would fail the checks on both messages and page count.
    QString printPage(const QString &, const printing::PagePainter &) override
    {
        return QStringLiteral("one page at a time is not how a worksheet prints");
    }
    QString printDocument(const QString &, const QList<printing::PagePainter> &list) override
    {
        for (const printing::PagePainter &paint : list) {
            // An A4 sheet is 210 by 297 mm, so at 600 dpi the image is 4961 by 7016 pixels after
            // rounding.
            QImage page(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
            // The image must carry its own resolution, because a painter that asks the device for
            // its scale would otherwise get a default one and the millimetres would be wrong.
            // QImage counts dots per metre: 600 dpi is 23622.
            page.setDotsPerMeterX(qRound(dpi / 0.0254));
            page.setDotsPerMeterY(qRound(dpi / 0.0254));
            page.fill(Qt::white);
            QPainter painter(&page);
            paint(painter);
            // Painting has to end before the image is copied into the list, as the copy shares its
            // pixels with an image that must no longer be painted on.
            painter.end();
            pages << page;
        }
        return QString();
    }
};

// Gives the texts in the order they were shown, so a comparison with a list checks number, order
// and wording together; an empty list means no message at all.
QStringList shownTexts()
{
    QStringList texts;
    for (const Prompt::Shown &s : Prompt::shown())
        texts << s.text;
    return texts;
}

// Centres of the grid lines (gray or maroon) a pixel row crosses.
QList<double> gridLinesAlong(const QImage &image, int y, const QColor &axis)
{
    // Neighbouring coloured pixels are gathered into a run, and each run gives one centre, so the
    // width of a line does not matter. Colours are compared exactly, so the image has to be drawn
    // without smoothing.
    QList<double> found;
    // A first of -1 means that no run is open yet. A last of -10 lies far enough left for a
    // coloured pixel at x = 0 to start a run.
    int first = -1, last = -10;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c != QColor(128, 128, 128) && c != axis)
            continue;
        // Small gaps stay within one line: pixels 100, 101 and 103 form one run with centre 101.5,
        // while a next pixel at 107 starts another line.
        if (x - last > 3) {
            if (first >= 0)
                found << (first + last) / 2.0;
            first = x;
        }
        last = x;
    }
    // The last run has no following line to close it, so it is added here; a row without coloured
    // pixels gives an empty list.
    if (first >= 0)
        found << (first + last) / 2.0;
    return found;
}

bool evenlySpaced(const QList<double> &lines, double pitch)
{
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (qAbs(lines[i] - lines.first() - i * pitch) > 1.5)
            return false;
    return lines.size() > 2;
}

// What an SVG file holds, as far as the tests look: its size, the lines with
// their colours, the texts with their baselines, and the title.
struct SvgContents
{
    // Coordinates are in the units of the viewBox, and the stroke is kept as written, for example
    // "#808080", so colours are compared as text.
    struct Line
    {
        QLineF at;
        QString stroke;
    };
    struct Text
    {
        QPointF at;
        QString text;
    };
    QString error; // empty when the file is well-formed
    // Kept as the file writes them, with the unit, so that the tests can check "98.7mm" and not
    // just the number.
    QString width, height, viewBox, title;
    QList<Line> lines;
    QList<Text> texts;
};

// Reads the file once from start to end and picks out elements by name at any depth. Elements not
// named here, such as groups, are passed over; their transforms are not applied, so coordinates
// come back exactly as written.
SvgContents readSvg(const QString &path)
{
    SvgContents svg;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        svg.error = file.errorString();
        return svg;
    }
    QXmlStreamReader xml(&file);
    // Looks at the element the reader stands on at the moment of the call. A missing attribute
    // gives 0 and no error.
    auto number = [&](const char *name) { return xml.attributes().value(name).toDouble(); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"svg") {
            svg.width = a.value("width").toString();
            svg.height = a.value("height").toString();
            svg.viewBox = a.value("viewBox").toString();
        } else if (xml.name() == u"title") {
            svg.title = xml.readElementText();
        } else if (xml.name() == u"line") {
            svg.lines.append({QLineF(number("x1"), number("y1"), number("x2"), number("y2")),
                              a.value("stroke").toString()});
        } else if (xml.name() == u"text") {
            // The position is taken before readElementText, which moves the reader on to the end
            // tag. That call also raises an error if it meets a child element, so a text broken
            // into parts would be reported below.
            const QPointF at(number("x"), number("y"));
            svg.texts.append({at, xml.readElementText()});
        }
    }
    // The loop also ends on a syntax error or a file cut short, so the error has to be asked for
    // here; what was read before it stays in the lists.
    if (xml.hasError())
        svg.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return svg;
}

// Only standard output comes back. A program that can't be started gives an empty text, so the
// failure shows in the caller's check of the output. The wait is limited to 60 seconds.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What a screen reader announces for every control under a window that a
// user acts on or reads: "objectName: name | description".
QStringList announced(QObject *window)
{
    QStringList lines;
    // A std::function is needed because the function calls itself for the children, which a plain
    // lambda held in auto can't do by name.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *item) {
        if (!item)
            return;
        static const QList<QAccessible::Role> controls = {
            QAccessible::Client,   QAccessible::Window, QAccessible::PopupMenu,
            QAccessible::MenuItem, QAccessible::Button, QAccessible::StaticText,
            QAccessible::Graphic,  QAccessible::Table,  QAccessible::EditableText};
        // An item that is invisible or has another role is left out, but its children are still
        // visited, so a control inside an unlisted container is not lost.
        if (!item->state().invisible && controls.contains(item->role())) {
            QObject *object = item->object();
            // An accessible item need not have a QObject behind it; such an item is listed with an
            // empty object name.
            lines << (object ? object->objectName() : QString()) + QStringLiteral(": ") +
                         item->text(QAccessible::Name).trimmed() + QStringLiteral(" | ") +
                         item->text(QAccessible::Description);
        }
        if (item->role() != QAccessible::Table) // its cells read their own texts
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(window));
    return lines;
}

} // namespace

// Every test, and every data row, gets its own copy of the start folder and a new main window with
// the house loaded, so tests may edit points and write files freely. The printer, the prompt
// record and the current folder belong to the whole process and are reset in init and cleanup.
class TestLessonTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_start;
    std::unique_ptr<Form1> m_form;
    SheetPrinter m_printer;

    Drawing &drawing() { return m_form->drawing(); }
    QString pict(const QString &name) const { return m_start->filePath("pict/" + name); }
    QWidget *board() const { return m_form->findChild<QWidget *>("Image1"); }
    void loadHouse()
    {
        drawing().ClearBoard(); // as the load command does
        QCOMPARE(drawing().loadFrom(pict("house.kpt")), QString());
        // Loading and start-up may leave messages behind; clearing them lets a test compare the
        // record with exactly what its own command showed.
        Prompt::clearRecord();
    }
    // Sends the board the event of a right click and returns the menu this brings up, or null if
    // none is visible. The caller closes it.
    QMenu *openMenu()
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                                board()->mapToGlobal(QPoint(100, 100)));
        QApplication::sendEvent(board(), &event);
        QMenu *menu = nullptr;
        // More than one menu with this name can be among the children, so the visible one is taken
        // and not simply the first.
        for (QMenu *candidate : m_form->findChildren<QMenu *>("mnuBoard"))
            if (candidate->isVisible())
                menu = candidate;
        return menu;
    }
    // A failed check in here ends only this helper. The action is triggered while its menu is
    // still open, as a click would do it.
    void trigger(const char *action)
    {
        QMenu *menu = openMenu();
        QVERIFY(menu);
        QAction *item = menu->findChild<QAction *>(QLatin1String(action));
        QVERIFY(item);
        item->trigger();
        menu->close();
    }
    static bool havePoppler()
    {
        return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
               !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
               !QStandardPaths::findExecutable("pdftotext").isEmpty();
    }

private slots:
    void initTestCase() { Prompt::setTestMode(true); }
    void init()
    {
        // A fresh printer drops the pages of the previous test and sets isInstalled back to true,
        // which one test turns off.
        m_printer = SheetPrinter();
        printing::setPrinter(&m_printer);
        m_start = std::make_unique<QTemporaryDir>();
        QVERIFY(copyStartFolder(m_start->path()));
        QVERIFY(QDir::setCurrent(m_start->path()));
        Prompt::clearRecord();
        m_form = std::make_unique<Form1>();
        m_form->show();
        loadHouse();
    }
    // The window goes first, while the printer, the current folder and the start folder it may
    // still use are there. The current folder is then left before the start folder is deleted.
    void cleanup()
    {
        m_form.reset();
        printing::setPrinter(nullptr);
        // One test works with the real dialogs and turns test mode off; without this line the next
        // test would open real windows and wait for a user.
        Prompt::setTestMode(true);
        Prompt::clearRecord();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        m_start.reset();
    }

    void commandsByKeyAndMenu_data()
    {
        // A key of 0 means that the action is triggered from the board's menu. An empty dialog
        // title means that the command prints at once, and then printed gives the number of pages.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("printed");
        const QString check = LessonTools::checkDialogTitle();
        const QString pdf = "Сохранение листа задания в PDF";
        const QString file = "Сохранение рисунка в файл";
        QTest::newRow("F7 check") << int(Qt::Key_F7) << "" << check << 0;
        QTest::newRow("menu check") << 0 << "mnuCheck" << check << 0;
        QTest::newRow("F9 worksheet") << int(Qt::Key_F9) << ""
                                      << "" << 2;
        QTest::newRow("menu worksheet") << 0 << "mnuWorksheet"
                                        << "" << 2;
        QTest::newRow("F10 worksheet PDF") << int(Qt::Key_F10) << "" << pdf << 0;
        QTest::newRow("menu worksheet PDF") << 0 << "mnuWorksheetPdf" << pdf << 0;
        QTest::newRow("F12 picture file") << int(Qt::Key_F12) << "" << file << 0;
        QTest::newRow("menu picture file") << 0 << "mnuSavePicture" << file << 0;
    }
    void commandsByKeyAndMenu()
    {
        QFETCH(int, key);
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(int, printed);
        if (key)
            QTest::keyClick(m_form->findChild<QTableView *>("StringGrid1"), Qt::Key(key));
        else
            trigger(qPrintable(action));
        // the dialog opens after the event, not inside it
        QVERIFY(Prompt::fileDialogs().isEmpty());
        // Both checks come before any waiting, so they prove that the command has only been queued
        // when the key or menu event returns.
        QCOMPARE(m_printer.pages.size(), 0);
        // One condition serves both kinds of command: F7 has to reach 1 dialog + 0 pages, F9 has
        // to reach 0 dialogs + 2 pages.
        QTRY_COMPARE(Prompt::fileDialogs().size() + m_printer.pages.size(),
                     dialog.isEmpty() ? printed : 1);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(m_printer.pages.size(), printed);
        if (dialog.isEmpty())
            return;
        const Prompt::FileDialogCall call = Prompt::fileDialogs().first();
        QCOMPARE(call.caption, dialog);
        // pict() with an empty name gives the folder with a slash at its end, and chopped(1) takes
        // that slash off.
        QCOMPARE(call.folder, pict(QString()).chopped(1));
        if (dialog == LessonTools::checkDialogTitle()) {
            QCOMPARE(call.filter, Form1::tableFilter()); // as the load dialog
            QVERIFY(call.readOnly);
            QVERIFY(!call.save);
        }
    }

    // the name of the picture shown now; after clearing (F8) a neutral one
    void dialogsNameThePictureShown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("F10 loaded") << int(Qt::Key_F10) << false << "house - задание.pdf";
        QTest::newRow("F12 loaded") << int(Qt::Key_F12) << false << "house.png";
        QTest::newRow("F10 after F8") << int(Qt::Key_F10) << true << "Рисунок - задание.pdf";
        QTest::newRow("F12 after F8") << int(Qt::Key_F12) << true << "Рисунок.png";
    }
    void dialogsNameThePictureShown()
    {
        QFETCH(int, key);
        QFETCH(bool, cleared);
        QFETCH(QString, proposed);
        if (cleared) {
            QTest::keyClick(m_form->findChild<QTableView *>("StringGrid1"), Qt::Key_F8);
            // The clear command runs after the key event, so the points below are set only once
            // the table is empty; otherwise it would wipe them.
            QTRY_COMPARE(drawing().CountPoints(), 0);
            // Points are needed again because the worksheet refuses an empty table. They differ in
            // both X and Y, so the fit has a width and a height.
            drawing().table().setRow(1, "1", "1", "+");
            drawing().table().setRow(2, "3", "2", "");
            QCOMPARE(drawing().RedrawFitted(), Drawing::FitResult::Fitted);
        }
        QTest::keyClick(m_form->findChild<QTableView *>("StringGrid1"), Qt::Key(key));
        QTRY_COMPARE(Prompt::fileDialogs().size(), 1);
        QCOMPARE(Prompt::fileDialogs().first().initialName, proposed);
    }

    // on a full disk every picture file and the worksheet are refused with
    // the file's name, and nothing is left behind, not even an empty file
    void fullDiskIsToldAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format"); // -1: the worksheet by F10
        QTest::newRow("worksheet PDF") << "house - задание.pdf" << -1;
        QTest::newRow("PNG") << "house.png" << int(picturefiles::Format::Png1);
        QTest::newRow("PNG four times") << "house.png" << int(picturefiles::Format::Png4);
        QTest::newRow("SVG") << "house.svg" << int(picturefiles::Format::Svg);
        QTest::newRow("picture PDF") << "house.pdf" << int(picturefiles::Format::Pdf);
    }
    void fullDiskIsToldAndLeavesNoFile()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QTemporaryDir out;
        const QString path = out.filePath(name);
        // Declared outside the block so that the limit on writing is lifted before the text is
        // checked and the folder listed.
        QString failure;
        {
            FullDisk full(300);
            if (!FullDisk::available())
                QSKIP("Windows has no limit on a file's size to make a write fail");
            QVERIFY(full.ok());
            // The worksheet goes through the window and its failure is read from the message
            // shown; the picture formats are saved directly and their failure is the returned
            // text. Both then meet the same checks.
            if (format < 0) {
                Prompt::setNextFileName(path);
                QTest::keyClick(m_form->findChild<QTableView *>("StringGrid1"), Qt::Key_F10);
                QTRY_COMPARE(Prompt::shown().size(), 1);
                failure = Prompt::shown().first().text;
            } else {
                failure = picturefiles::save(path, picturefiles::Format(format), drawing().view,
                                             drawing().table(), drawing().CountPoints());
            }
        }
        QVERIFY2(failure.contains(QDir::toNativeSeparators(path)), qPrintable(failure));
        // Hidden files are listed too, so a temporary file left beside the target would also fail
        // the test.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // every control of the main window, the board's menu, the help window
    // and the board in check mode has a name a screen reader announces, and
    // the keys of the lesson tools and what the check found are told in words
    void screenReaderNamesEveryControl()
    {
        QAccessible::setActive(true);
        QStringList lines = announced(m_form.get());
        QMenu *menu = openMenu();
        QVERIFY(menu);
        // The menu is read while it is open and the help window after it is shown, because
        // announced() leaves out items that are invisible.
        lines << announced(menu);
        menu->close();
        m_form->helpWindow()->show();
        lines << announced(m_form->helpWindow());
        // A line reads "object: name | description". With an empty name, the part after the first
        // ": " begins with " |", and that is what is refused here.
        for (const QString &line : lines)
            QVERIFY2(!line.section(": ", 1).startsWith(" |"), qPrintable(line));
        QVERIFY(!lines.filter(QRegularExpression("^mnuBoard: Меню доски")).isEmpty());
        for (const char *hint :
             {"^SpeedButton1: .*F7", "^SpeedButton3: .*F12", "^SpeedButton5: .*F9"})
            QVERIFY2(!lines.filter(QRegularExpression(hint)).isEmpty(), hint);

        // Kept to show that ending the check restores the description word for word, without the
        // result of the comparison.
        const QString before = board()->accessibleDescription();
        Prompt::setNextFileName(pict("house.kpt"));
        QTest::keyClick(m_form->findChild<QTableView *>("StringGrid1"), Qt::Key_F7);
        QTRY_VERIFY(m_form->findChild<LessonTools *>()->checking());
        QVERIFY2(board()->accessibleDescription().contains("Совпало отрезков: 16 из 16, лишних: 0"),
                 qPrintable(board()->accessibleDescription()));
        QTest::keyClick(m_form->findChild<QTableView *>("StringGrid1"), Qt::Key_F7);
        QTRY_VERIFY(!m_form->findChild<LessonTools *>()->checking());
        QCOMPARE(board()->accessibleDescription(), before);
    }

    // Both keys arrive before the event loop runs, so two requests could be waiting at once. The
    // second must be dropped, yet the block has to be lifted after the dialog, which the third key
    // checks.
    void aKeyPressedTwiceOpensOneDialog()
    {
        QTest::keyClick(m_form.get(), Qt::Key_F12);
        QTest::keyClick(m_form.get(), Qt::Key_F12);
        QTRY_COMPARE(Prompt::fileDialogs().size(), 1);
        // Gives a second dialog that may still be queued the chance to open before the count is
        // checked again.
        QCoreApplication::processEvents();
        QCOMPARE(Prompt::fileDialogs().size(), 1);
        QTest::keyClick(m_form.get(), Qt::Key_F12); // and again once it is done
        QTRY_COMPARE(Prompt::fileDialogs().size(), 2);
    }

    void hintsNameTheKeys()
    {
        const auto hint = [this](const char *name) {
            // Each line of a tooltip becomes one entry, so a test can check the old command's line
            // and the lesson tool's line apart.
            return m_form->findChild<QToolButton *>(name)->toolTip().split('\n');
        };
        QCOMPARE(hint("SpeedButton5"),
                 QStringList({"300 точек на дюйм (F11)", "лист задания (F9), в PDF (F10)"}));
        QCOMPARE(hint("SpeedButton3").first(), QString("на диске (F2)"));
        QVERIFY(hint("SpeedButton3").last().contains("(F12)"));
        QVERIFY(hint("SpeedButton1").last().contains("(F7)"));
        // the window's layout stays: the board is where it was
        QCOMPARE(board()->geometry(), QRect(136, 8, 385, 377));
    }

    void worksheetPrintsAtTrueScale()
    {
        QTest::keyClick(m_form.get(), Qt::Key_F9);
        QTRY_COMPARE(m_printer.pages.size(), 2);
        const double perMm = m_printer.dpi / 25.4;
        // GridTop is in tenths of a millimetre. Adding 50 puts the row 5 mm below the grid's top
        // edge, halfway down the first 10 mm square, where it crosses the vertical lines and no
        // horizontal one.
        const int y = qRound((worksheet::GridTop + 50) / 10.0 * perMm);
        // house: window 0..8 by 0..9, grid -1..9 by -1..10 at 10 mm
        for (const QImage &page : m_printer.pages) {
            const QList<double> lines = gridLinesAlong(page, y, QColor(128, 0, 0));
            // The columns from -1 to 9 have 11 lines; at 600 dpi they stand about 236.2 pixels
            // apart.
            QCOMPARE(lines.size(), 11);
            QVERIFY(evenlySpaced(lines, 10 * perMm));
        }
    }

    void worksheetAsPdf()
    {
        if (!havePoppler())
            QSKIP("poppler's pdfinfo, pdftoppm and pdftotext are needed");
        QTemporaryDir out;
        // The name has no extension, and the file is expected as "house.pdf", so this also covers
        // the adding of the ending.
        Prompt::setNextFileName(out.filePath("house"));
        QTest::keyClick(m_form.get(), Qt::Key_F10);
        const QString path = out.filePath("house.pdf");
        QTRY_VERIFY(QFile::exists(path));
        QCOMPARE(shownTexts(), QStringList());

        const QString info = run("pdfinfo", {path});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(info));
        QVERIFY2(info.contains("595 x 842 pts (A4)"), qPrintable(info));

        // every point in the list, and the answer page
        const QString text = run("pdftotext", {"-layout", path, "-"}).simplified();
        const PointTable &table = drawing().table();
        for (int r = 1; r <= drawing().CountPoints(); ++r) {
            // Both the entry and the page text have their runs of blanks reduced to one, because
            // pdftotext puts in blanks of its own to keep the layout.
            const QString entry = worksheet::entryText(table, r).simplified();
            QVERIFY2(text.contains(entry), qPrintable(entry));
        }
        QVERIFY(text.contains("ответ"));

        // rendered at 254 dpi a millimetre is 10 pixels: squares of 100
        run("pdftoppm", {"-r", "254", "-aa", "no", "-aaVector", "no", "-f", "1", "-l", "1", "-png",
                         path, out.filePath("page")});
        const QImage page(out.filePath("page-1.png"));
        // At 10 pixels to the millimetre the 210 mm width is 2100 pixels. The height may differ by
        // one, as the page size in points is not exactly 297 mm.
        QCOMPARE(page.width(), 2100);
        QVERIFY(qAbs(page.height() - 2970) <= 1);
        // At this resolution a pixel equals one tenth of a millimetre, so GridTop and GridLeft can
        // be used as pixels without conversion. Smoothing was turned off so that the exact colours
        // survive.
        const QList<double> lines =
            gridLinesAlong(page, worksheet::GridTop + 50, QColor(128, 0, 0));
        QCOMPARE(lines.size(), 11);
        QVERIFY(qAbs(lines.first() - worksheet::GridLeft) <= 1.5);
        QVERIFY(evenlySpaced(lines, 100));
    }

    void worksheetWithoutPrinterOffersPdf()
    {
        m_printer.isInstalled = false;
        QTemporaryDir out;
        // The answers are queued before the key is pressed: OK for the question about the missing
        // printer, then the name for the file dialog that follows it.
        Prompt::setNextAnswer(QMessageBox::Ok);
        Prompt::setNextFileName(out.filePath("sheet.pdf"));
        QTest::keyClick(m_form.get(), Qt::Key_F9);
        QTRY_VERIFY(QFile::exists(out.filePath("sheet.pdf")));
        QCOMPARE(shownTexts(), QStringList({worksheetprint::noPrinterQuestion()}));
    }

    void anExistingFileIsReplacedOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("written"); // for the name "house"
        QTest::newRow("picture (F12)") << int(Qt::Key_F12) << "house.png";
        QTest::newRow("worksheet PDF (F10)") << int(Qt::Key_F10) << "house.pdf";
    }
    void anExistingFileIsReplacedOnlyWhenAsked()
    {
        QFETCH(int, key);
        QFETCH(QString, written);
        QTemporaryDir out;
        const QString old = out.filePath(written);
        QFile file(old);
        // Three bytes serve as a mark: the size stays 3 as long as the file is untouched and grows
        // once a real picture or worksheet replaces it.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
        file.close();
        // "Нет": the dialog again, and the other name is written instead
        Prompt::setNextFileName(out.filePath("house"));
        // The order of the answers matters: the taken name, "No" to replacing it, then another
        // name for the dialog that opens again.
        Prompt::setNextAnswer(QMessageBox::No);
        Prompt::setNextFileName(out.filePath("other"));
        QTest::keyClick(m_form.get(), Qt::Key(key));
        // The last four characters are the ending, ".png" or ".pdf", so "other" is expected with
        // the same format.
        const QString other = out.filePath("other" + written.right(4));
        QTRY_VERIFY(QFile::exists(other));
        QCOMPARE(QFileInfo(old).size(), 3);
        QCOMPARE(shownTexts(), QStringList{Prompt::replaceQuestion(old)});
        QCOMPARE(Prompt::fileDialogs().size(), 2);
        // The second dialog has to open in the folder the user had just chosen, not back in the
        // pict folder. Comparing as QFileInfo ignores differences in how the path is written.
        QCOMPARE(QFileInfo(Prompt::fileDialogs().last().folder), QFileInfo(out.path()));
        // "Да": replaced
        Prompt::clearRecord();
        Prompt::setNextFileName(out.filePath("house"));
        Prompt::setNextAnswer(QMessageBox::Yes);
        QTest::keyClick(m_form.get(), Qt::Key(key));
        QTRY_VERIFY(QFileInfo(old).size() > 3);
        QCOMPARE(shownTexts(), QStringList{Prompt::replaceQuestion(old)});
    }

    void fileNameDecidesTheFormat_data()
    {
        using F = picturefiles::Format;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "a" << int(F::Svg) << int(F::Svg) << "a.svg";
        QTest::newRow("PNG keeps the filter's size")
            << "a.png" << int(F::Png4) << int(F::Png4) << "a.png";
        // The typed ending wins over the chosen filter whatever its case, and the name is kept as
        // typed.
        QTest::newRow("typed SVG under a PNG filter")
            << "a.SVG" << int(F::Png1) << int(F::Svg) << "a.SVG";
        QTest::newRow("typed PDF") << "b.pdf" << int(F::Svg) << int(F::Pdf) << "b.pdf";
        // ".2" is not an ending of a known format, so it counts as part of the name and the
        // filter's ending is added after it.
        QTest::newRow("other dots") << "v1.2" << int(F::Pdf) << int(F::Pdf) << "v1.2.pdf";
    }
    void fileNameDecidesTheFormat()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(int, format);
        QFETCH(QString, saved);
        const auto chosen = picturefiles::formatFor(typed, picturefiles::Format(filter));
        QCOMPARE(int(chosen), format);
        QCOMPARE(picturefiles::pathFor(typed, chosen), saved);
    }

    void worksheetNeedsPoints()
    {
        QTest::keyClick(m_form.get(), Qt::Key_F8); // clear
        // Sent without waiting for F8 to finish, so the test also needs the two commands to run in
        // the order of the keys: the worksheet has to find the table already empty.
        QTest::keyClick(m_form.get(), Qt::Key_F9);
        QTRY_COMPARE(shownTexts(), QStringList({worksheetprint::noPointsMessage()}));
        QCOMPARE(m_printer.pages.size(), 0);
        QVERIFY(Prompt::fileDialogs().isEmpty());
    }

    void pngMatchesTheBoard_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("factor");
        const QStringList filters = picturefiles::filters().split(";;");
        QTest::newRow("board size") << filters[0] << 1;
        QTest::newRow("2x") << filters[1] << 2;
        QTest::newRow("4x") << filters[2] << 4;
    }
    void pngMatchesTheBoard()
    {
        QFETCH(QString, filter);
        QFETCH(int, factor);
        QTemporaryDir out;
        Prompt::setNextFileName(out.filePath("house.png"));
        Prompt::setNextFilter(filter);
        QTest::keyClick(m_form.get(), Qt::Key_F12);
        QTRY_VERIFY(QFile::exists(out.filePath("house.png")));
        QCOMPARE(shownTexts(), QStringList());
        // QImage comparison treats images of different formats as unequal even with the same
        // pixels, so both sides are brought to one format.
        const QImage image =
            QImage(out.filePath("house.png")).convertToFormat(QImage::Format_RGB32);
        const QImage &shown = drawing().board();
        QCOMPARE(image.size(), shown.size() * factor);
        // At board size each pixel must agree. The larger pictures need not be plain enlargements
        // of the board, so they are compared only at chosen places.
        if (factor == 1) {
            QCOMPARE(image, shown.convertToFormat(QImage::Format_RGB32));
            return;
        }
        // grid lines, picture lines and ground at known places
        const View &v = drawing().view;
        const int16_t base = baseLineY(v, 24);
        // Places are in pixels of the board; multiplied by the factor, each falls on the same spot
        // of the larger picture.
        const QList<QPoint> places = {
            {pixelX(v, 4, 24), pixelY(v, 0.5, base)},  // the vertical grid line x = 4
            {pixelX(v, 4, 24), pixelY(v, 1, base)},    // the house's bottom line
            {pixelX(v, 2, 24), pixelY(v, 3, base)},    // inside the wall: ground
            {pixelX(v, 0.5, 24), pixelY(v, 7.5, base)} // outside the picture: ground
        };
        for (const QPoint &p : places)
            QCOMPARE(image.pixelColor(p * factor), shown.pixelColor(p));
        // Makes sure that the places really include a picture line; without it two blank images
        // could agree everywhere.
        QCOMPARE(shown.pixelColor(places[1]), navy);
    }

    // the SVG at true scale: its size, the grid, the picture where the PNG
    // has it, the labels as text; the same picture gives the same bytes
    void svgAtTrueScale()
    {
        QTemporaryDir out;
        Prompt::setNextFileName(out.filePath("house.svg")); // the name decides the format
        QTest::keyClick(m_form.get(), Qt::Key_F12);
        QTRY_VERIFY(QFile::exists(out.filePath("house.svg")));
        QCOMPARE(shownTexts(), QStringList());
        const SvgContents svg = readSvg(out.filePath("house.svg"));
        QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));

        // Step 39 pixels are 10 mm; units of 0.1 mm
        const View &v = drawing().view;
        // The numbers below depend on this step. The board is 385 pixels wide, so its true width
        // is 385 * 10 / 39 = 98.7 mm, and the viewBox is 987 units wide.
        QCOMPARE(int(v.Step), 39);
        QCOMPARE(picturepaint::unitMillimetres(v.Step), 10);
        const QSizeF mm = picturepaint::trueSize(v.Step, 10);
        QCOMPARE(svg.width, QString::number(qRound(mm.width() * 10) / 10.0) + "mm");
        QCOMPARE(svg.height, QString::number(qRound(mm.height() * 10) / 10.0) + "mm");
        QCOMPARE(svg.width, QString("98.7mm"));
        QCOMPARE(svg.viewBox,
                 QString("0 0 %1 %2").arg(qRound(mm.width() * 10)).arg(qRound(mm.height() * 10)));
        // One square of 39 pixels is 100 units, so a pixel is about 2.564 units. Dividing by this
        // brings SVG coordinates back to board pixels.
        const double scale = 100.0 / v.Step; // units per board pixel

        // the grid: window 0..8 by 0..9, whole squares, the lines of 0 in blue
        QList<double> columns, rows;
        QStringList columnColours, rowColours;
        for (const SvgContents::Line &l : svg.lines) {
            // Gray and blue mark the grid; the picture's own lines are navy, "#000080", and are
            // examined further below.
            if (l.stroke != "#808080" && l.stroke != "#0000ff")
                continue;
            const bool vertical = l.at.x1() == l.at.x2();
            QVERIFY(vertical || l.at.y1() == l.at.y2());
            (vertical ? columns : rows) << (vertical ? l.at.x1() : l.at.y1()) / scale;
            (vertical ? columnColours : rowColours) << l.stroke;
        }
        QCOMPARE(columns.size(), 9);
        QCOMPARE(rows.size(), 10);
        // The grid starts 24 pixels from the edge, so column c stands at 24 + c * 39, for example
        // 336 for x = 8. The comparison by index also requires the lines to be written from left
        // to right.
        for (int c = 0; c < columns.size(); ++c)
            QVERIFY2(qAbs(columns[c] - (24 + c * v.Step)) < 0.01, qPrintable(QString::number(c)));
        for (int d = 0; d < rows.size(); ++d)
            QVERIFY2(qAbs(rows[d] - (24 + d * v.Step)) < 0.01, qPrintable(QString::number(d)));
        QCOMPARE(columnColours.indexOf("#0000ff"), 0);  // x = 0 at the left
        QCOMPARE(rowColours.lastIndexOf("#0000ff"), 9); // y = 0 at the bottom
        // One blue line in each direction: together with the two positions above, no other grid
        // line may have the axis colour.
        QCOMPARE(columnColours.count("#0000ff") + rowColours.count("#0000ff"), 2);

        // the house's 16 segments, each end and middle on the picture's line in the PNG
        QCOMPARE(picturefiles::savePng(out.filePath("house.png"), v, drawing().table(),
                                       drawing().CountPoints(), 1),
                 QString());
        const QImage png(out.filePath("house.png"));
        QVERIFY(!png.isNull());
        int segments = 0;
        for (const SvgContents::Line &l : svg.lines) {
            if (l.stroke != "#000080")
                continue;
            ++segments;
            for (const QPointF p : {l.at.p1(), l.at.center(), l.at.p2()}) {
                // Back in board pixels and rounded to the nearest one, the point must be navy in
                // the PNG, so both formats have to place the segment alike. The middle catches a
                // line that only shares its ends.
                const QPoint pixel = (p / scale).toPoint();
                QVERIFY2(png.pixelColor(pixel) == navy,
                         qPrintable(QString("%1,%2").arg(pixel.x()).arg(pixel.y())));
            }
        }
        QCOMPARE(segments, 16);

        // the labels as text: 0..8 above the columns, 0..9 beside the rows; a
        // label's box starts 14 pixels left of its line (the top ones) or 4 above
        // it, and its digit after two blanks, on the font's baseline
        QStringList top, left;
        for (const SvgContents::Text &t : svg.texts) {
            const QPointF board = t.at / scale;
            // The grid begins 24 pixels down, so a baseline above that belongs to a column's label
            // and the others stand beside the rows.
            if (board.y() < 24) {
                top << t.text;
                // The label's own number tells which line it belongs to: "4" goes with 24 + 4 * 39
                // = 180, so its x must lie between 168 and 178.
                const double line = 24 + t.text.toInt() * v.Step;
                QVERIFY2(board.x() > line - 12 && board.x() < line - 2, qPrintable(t.text));
                QVERIFY2(board.y() > 8 && board.y() < 16, qPrintable(t.text));
            } else {
                left << t.text;
                QVERIFY2(board.x() > 2 && board.x() < 12, qPrintable(t.text));
                // Rows count downward from 9, so "3" belongs to 24 + 6 * 39 = 258 and its baseline
                // must lie between 258 and 270.
                const double line = 24 + (9 - t.text.toInt()) * v.Step;
                // (the bottom one is lifted to stay whole on the board)
                if (t.text != "0")
                    QVERIFY2(board.y() > line && board.y() < line + 12, qPrintable(t.text));
            }
        }
        QCOMPARE(top, QString("0 1 2 3 4 5 6 7 8").split(' '));
        QCOMPARE(left, QString("9 8 7 6 5 4 3 2 1 0").split(' '));

        // the same picture again: the same bytes
        QFile first(out.filePath("house.svg"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        // Another folder keeps the file name the same, which matters because the name is written
        // into the SVG as its title.
        QTemporaryDir again;
        QCOMPARE(picturefiles::saveSvg(again.filePath("house.svg"), v, drawing().table(),
                                       drawing().CountPoints()),
                 QString());
        QFile second(again.filePath("house.svg"));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), first.readAll());
    }

    // the title is the file's name, Russian letters and XML's own signs kept
    void svgTitleIsTheFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("Russian") << "Домик" << QByteArray("<title>Домик</title>");
        QTest::newRow("ampersand") << "Дом & сад" << QByteArray("<title>Дом &amp; сад</title>");
#ifndef Q_OS_WIN // no file name there holds these
        QTest::newRow("angle brackets and quotes")
            << "Дом <2> \"новый\"" << QByteArray("<title>Дом &lt;2&gt; &quot;новый&quot;</title>");
#endif
    }
    void svgTitleIsTheFileName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, written);
        QTemporaryDir out;
        const QString path = out.filePath(name + ".svg");
        QCOMPARE(
            picturefiles::saveSvg(path, drawing().view, drawing().table(), drawing().CountPoints()),
            QString());
        const SvgContents svg = readSvg(path);
        QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
        // The parser has turned the entities back into signs, so this checks the meaning; the
        // search in the raw bytes below checks how the signs were written.
        QCOMPARE(svg.title, name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(written));
    }

    void pdfPictureAtTrueScale()
    {
        if (!havePoppler())
            QSKIP("poppler's pdfinfo and pdftoppm are needed");
        QTemporaryDir out;
        Prompt::setNextFileName(out.filePath("house"));
        // The last filter is PDF, and as the name typed has no ending the filter alone decides the
        // format.
        Prompt::setNextFilter(picturefiles::filters().split(";;").last());
        QTest::keyClick(m_form.get(), Qt::Key_F12);
        QTRY_VERIFY(QFile::exists(out.filePath("house.pdf")));
        const QString info = run("pdfinfo", {out.filePath("house.pdf")});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        run("pdftoppm", {"-r", "254", "-aa", "no", "-aaVector", "no", "-png",
                         out.filePath("house.pdf"), out.filePath("page")});
        const QImage page(out.filePath("page-1.png"));
        QVERIFY(!page.isNull());
        // a row through y = 0.5, below the house: 9 lines 10 mm apart from 15 mm + 24 pixels
        const View &v = drawing().view;
        const double mmPerPixel = 10.0 / v.Step;
        // The board is placed 15 mm from the page's edge. A board pixel is 10 / 39 mm, and a
        // millimetre is 10 pixels of the rendered page, hence the outer factor of 10.
        const int y = qRound((15 + pixelY(v, 0.5, baseLineY(v, 24)) * mmPerPixel) * 10);
        const QList<double> lines = gridLinesAlong(page, y, QColor(0, 0, 255));
        QCOMPARE(lines.size(), 9);
        // The first grid line is 24 board pixels into the board: (15 + 24 * 10 / 39) * 10 is about
        // 211.5 pixels.
        QVERIFY(qAbs(lines.first() - (15 + 24 * mmPerPixel) * 10) <= 1.5);
        QVERIFY(evenlySpaced(lines, 100));
    }

    void checkShowsTheDifferencesAndPutsTheBoardBack_data()
    {
        QTest::addColumn<int>("leave");
        QTest::newRow("F7 again") << int(Qt::Key_F7);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void checkShowsTheDifferencesAndPutsTheBoardBack()
    {
        QFETCH(int, leave);
        // the pupil moved the roof's top
        PointTable &table = drawing().table();
        // The point joins two segments, so moving it makes two of the reference's 16 missing and
        // adds two that it does not have: 14 of 16 matched, 2 extra.
        table.setRow(7, "  4.0", "  9.0", "");
        m_form->SpeedButton4Click(); // redraw
        // Cleared after the edit, so that a set flag at the end could come only from the check
        // itself.
        drawing().Modified = false;
        // This is a copy that keeps its pixels while the check draws on the board; the reference
        // taken later follows the board as it changes.
        const QImage before = drawing().board();
        QList<QStringList> cells;
        // The house has 21 points, so row 22 is the one after the last; it is included to notice a
        // row added behind the points.
        for (int r = 1; r <= 22; ++r)
            cells << QStringList{table.cell(r, 0), table.cell(r, 1), table.cell(r, 2)};

        Prompt::setNextFileName(pict("house.kpt"));
        QTest::keyClick(m_form.get(), Qt::Key_F7);
        LessonTools *tools = m_form->lessonTools();
        QTRY_VERIFY(tools->checking());
        QCOMPARE(shownTexts(), QStringList({"Совпало отрезков: 14 из 16, лишних: 2"}));
        const QImage &shown = drawing().board();
        int green = 0, red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // A true comparison adds 1, so these are counts of pixels in each colour. Only a
                // rough minimum is asked, as the exact number depends on how the lines are drawn.
                green += shown.pixelColor(x, y) == segmentcheck::missingColour();
                red += shown.pixelColor(x, y) == segmentcheck::extraColour();
            }
        QVERIFY(green > 50);
        QVERIFY(red > 50);

        QTest::keyClick(m_form.get(), Qt::Key(leave));
        QTRY_VERIFY(!tools->checking());
        QCOMPARE(drawing().board(), before);
        for (int r = 1; r <= 22; ++r)
            QCOMPARE(QStringList({table.cell(r, 0), table.cell(r, 1), table.cell(r, 2)}),
                     cells[r - 1]);
        QVERIFY(!drawing().Modified);
    }

    void otherCommandsEndTheCheckFirst()
    {
        // Taken before the check, whose reference has its own size, so that the zoom can be
        // measured against the pupil's picture.
        const int step = drawing().view.Step;
        Prompt::setNextFileName(pict("star.kpt"));
        QTest::keyClick(m_form.get(), Qt::Key_F7);
        LessonTools *tools = m_form->lessonTools();
        QTRY_VERIFY(tools->checking());
        // the menu offers the end of the check; the right button adds no point
        QMenu *menu = openMenu();
        QVERIFY(menu);
        QVERIFY(menu->findChild<QAction *>("mnuCheck")->text().startsWith("Закончить проверку"));
        menu->close();
        QVERIFY(tools->checking());
        QTest::mouseClick(board(), Qt::RightButton, {}, QPoint(50, 50));
        // The house still has its 21 points: during a check the right button must leave the table
        // alone.
        QCOMPARE(drawing().CountPoints(), 21);
        // a zoom acts on the board as it was before the check
        QTest::keyClick(m_form.get(), Qt::Key_F5);
        // Checked without waiting: the check has ended by the time the key event returns, whereas
        // the zoom itself is waited for below. That order keeps the zoom from working on the
        // reference's view.
        QVERIFY(!tools->checking());
        QTRY_COMPARE(int(drawing().view.Step), 2 * step);
        const View &v = drawing().view;
        // After the zoom, the point (1; 5) must be navy at its new place, which shows that the
        // picture was drawn again from the pupil's table.
        QCOMPARE(drawing().board().pixelColor(pixelX(v, 1, 24), pixelY(v, 5, baseLineY(v, 24))),
                 navy); // a corner of the house's wall
    }

    void damagedReferenceIsRefused()
    {
        QFile cut(pict("cut.kpt"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Eight bytes that can't be read as a table; the file exists and opens, so it is its
        // contents that are refused.
        cut.write(QByteArray(8, '\1'));
        cut.close();
        const QImage before = drawing().board();
        Prompt::setNextFileName(cut.fileName());
        QTest::keyClick(m_form.get(), Qt::Key_F7);
        QTRY_COMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().icon, Prompt::Icon::Critical);
        QVERIFY(!m_form->lessonTools()->checking());
        // A refused reference must not leave the board half changed, so it is compared pixel by
        // pixel with the copy taken before the key.
        QCOMPARE(drawing().board(), before);
    }

    void realDialogsOfTheCheck()
    {
        // the real read-only open dialog and the real message box
        Prompt::setTestMode(false);
        bool sawDialog = false, readOnly = false;
        QString folder, message;
        QStringList filters;
        ModalDriver driver;
        driver.everyTick = true;
        // Called for the modal window that is open, first the file dialog and then the result's
        // message box. What the test wants to know is noted before accept(), while the window
        // still exists.
        driver.answer = [&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                sawDialog = true;
                readOnly = dialog->testOption(QFileDialog::ReadOnly);
                folder = dialog->directory().absolutePath();
                filters = dialog->nameFilters();
                // typed into the name box, as a user does
                dialog->findChild<QLineEdit *>("fileNameEdit")->setText("house.kpt");
                // accept() is protected in QFileDialog but public in QDialog, so it is called
                // through the base class.
                static_cast<QDialog *>(dialog)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                message = box->text();
                box->accept();
            }
        };
        QTest::keyClick(m_form.get(), Qt::Key_F7);
        // The message box comes last, so a text in message means that the file dialog has been
        // through as well.
        QTRY_VERIFY(!message.isEmpty());
        // The answer writes into local variables by reference, so the driver is stopped before
        // their values are checked.
        driver.stop();
        QVERIFY(sawDialog);
        QVERIFY(readOnly);
        QCOMPARE(folder, QDir(pict(QString())).absolutePath());
        QCOMPARE(filters, QStringList({Form1::tableFilter()}));
        QCOMPARE(message, QString("Совпало отрезков: 16 из 16, лишних: 0"));
        QVERIFY(m_form->lessonTools()->checking());
    }
};

QTEST_MAIN(TestLessonTools)
#include "tst_lessontools.moc"
