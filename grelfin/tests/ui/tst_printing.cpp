// Printing: the fitted picture, a failing printer and PDF without a printer.
#include "Form1.h"
#include "drawing.h"
#include "printing.h"
#include "printlayout.h"
#include "prompt.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace grelfin;
namespace Prompt = grelfin::Prompt;

namespace {

// Paints each page into an A4 image at 300 dots per inch.
class ImagePrinter : public printing::Printer
{
public:
    bool isInstalled = true;
    QString failure;
    QList<QImage> pages;
    QStringList names;

    bool installed() const override { return isInstalled; }
    // The page is stored before the failure text is returned, so a printer that reports an error
    // still leaves its page in the list. An empty text stands for success.
    QString printPage(const QString &documentName, const printing::PagePainter &paint) override
    {
        QImage page(2480, 3508, QImage::Format_RGB32);
        // QImage keeps its resolution in dots per metre and an inch is 0.0254 m: 300 / 0.0254 =
        // 11811.02, rounded to 11811. Without it, font sizes in points would come out at the wrong
        // pixel size on the page.
        const int perMetre = qRound(printlayout::Dpi / 0.0254);
        page.setDotsPerMeterX(perMetre);
        page.setDotsPerMeterY(perMetre);
        page.fill(Qt::white);
        QPainter painter(&page);
        paint(painter);
        // The painter lets go of the page before it is copied into the list.
        painter.end();
        pages << page;
        names << documentName;
        return failure;
    }
};

// Brings a bare Drawing to the state Form1::FormCreate gives it, with the same three calls in the
// same order, so tests can print without a window.
void startUp(Drawing &drawing)
{
    drawing.ClearBoard();
    drawing.startupView();
    drawing.DrawGrid();
}

// An open line (1, 1), (5, 1), (5, 4): a level side along y = 1, then an upright one along x = 5.
// The "+" marks the start of a new line. Rows count from 1 here, so the next empty row is 4.
void triangle(Drawing &drawing)
{
    drawing.table().setRow(1, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("+"));
    drawing.table().setRow(2, QStringLiteral("5"), QStringLiteral("1"), QString());
    drawing.table().setRow(3, QStringLiteral("5"), QStringLiteral("4"), QString());
}

// Texts of the recorded prompts in the order shown; comparing with an empty list proves that no
// message came up.
QStringList shownTexts()
{
    QStringList texts;
    for (const Prompt::Shown &s : Prompt::shown())
        texts << s.text;
    return texts;
}

const QColor navy(0, 0, 128);
const QColor maroon(128, 0, 0);

} // namespace

// Prints into images instead of a device. PrintPicture reaches m_printer through
// printing::setPrinter, prompts are recorded instead of waiting for a user, and the tests then
// check page pixels, prompts and written files.
class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printsTheFittedPicture();
    void printsTheStartUpViewWithoutPoints();
    void flatPictureIsNotPrinted();
    void printerFailureIsTold();
    void withoutPrinterOffersPdf_data();
    void withoutPrinterOffersPdf();
    void mainWindowPrints_data();
    void mainWindowPrints();

private:
    // A member, so the pointer handed to setPrinter stays valid while init() replaces the
    // contents.
    ImagePrinter m_printer;
};

void TestPrinting::init()
{
    // Qt Test runs init() before each test function and data row on the same object, so pages,
    // names, failure and isInstalled must go back to their defaults here.
    m_printer = ImagePrinter();
    printing::setPrinter(&m_printer);
    Prompt::setTestMode(true);
    Prompt::clearRecord();
}

void TestPrinting::cleanup()
{
    // Takes the pointer back, so none to m_printer is left registered once the test object is
    // gone.
    printing::setPrinter(nullptr);
}

void TestPrinting::printsTheFittedPicture()
{
    Drawing drawing;
    startUp(drawing);
    triangle(drawing);
    printing::PrintPicture(nullptr, drawing);

    QCOMPARE(shownTexts(), QStringList());
    QCOMPARE(m_printer.pages.size(), 1);
    const QImage &page = m_printer.pages.first();
    QCOMPARE(page.pixelColor(124, 800), maroon);                    // the 0 line of X
    QCOMPARE(page.pixelColor(1000, 1186), navy);                    // the picture along y = 1
    QCOMPARE(page.pixelColor(50 + 2, 1700 + 2), QColor(Qt::white)); // list text, not a box
    // Counts exact navy pixels in a strip of 300 by 60 where the list's first text stands. Glyph
    // shapes differ between fonts, so a lower limit is checked instead of single pixels.
    int listNavy = 0;
    for (int y = 1700; y < 1760; ++y)
        for (int x = 50; x < 350; ++x)
            listNavy += page.pixelColor(x, y) == navy;
    QVERIFY(listNavy > 50);

    // the board was fitted and redrawn; its step stays its own
    QCOMPARE(drawing.view.Xmin, 0.0);
    // The points reach x = 5, and the view is expected to run from 0 to exactly there.
    QCOMPARE(drawing.view.Xmax, 5.0);
    QCOMPARE(int(drawing.view.Step), 72);
    QCOMPARE(int(drawing.FirstEmptyRow), 4);
    QCOMPARE(drawing.board().pixelColor(300, 240), navy); // the line (1, 1)-(5, 1) on the board
    // One zoom step doubles 72 to 144, which shows that zooming goes on from the board's own step
    // and not from one used for the page.
    QVERIFY(drawing.ZoomIn());
    QCOMPARE(int(drawing.view.Step), 144);
}

void TestPrinting::printsTheStartUpViewWithoutPoints()
{
    Drawing drawing;
    startUp(drawing);
    printing::PrintPicture(nullptr, drawing);

    QCOMPARE(m_printer.pages.size(), 1);
    const QImage &page = m_printer.pages.first();
    // The X zero line lies 8 cells of 110 dots from the left edge at 124, at 1004. Sixteen cells
    // end at 124 + 1760 = 1884, where the grey line is checked; six dots further the paper is
    // blank.
    QCOMPARE(page.pixelColor(124 + 8 * 110, 1500), maroon);
    QCOMPARE(page.pixelColor(1884, 1500), QColor(128, 128, 128));
    QCOMPARE(page.pixelColor(1890, 1500), QColor(Qt::white));
    QCOMPARE(int(drawing.view.Step), 22);
    // No name was set on this drawing, so this is the document name used for an unnamed picture.
    QCOMPARE(m_printer.names, QStringList{QStringLiteral("Рисунок")});
}

void TestPrinting::flatPictureIsNotPrinted()
{
    Drawing drawing;
    startUp(drawing);
    // Both points have y = 0: the picture is 3 wide but 0 high, so no scale can be found to fit
    // it. The refusal must come before the printer is called, and the view must keep its step.
    drawing.table().setRow(1, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("+"));
    drawing.table().setRow(2, QStringLiteral("4"), QStringLiteral("0"), QString());
    printing::PrintPicture(nullptr, drawing);

    QCOMPARE(m_printer.pages.size(), 0);
    QCOMPARE(shownTexts(), QStringList{Drawing::zeroSizeMessage()});
    QCOMPARE(int(drawing.view.Step), 22);
}

void TestPrinting::printerFailureIsTold()
{
    // The printer's own words must reach the user unchanged, as an error.
    m_printer.failure = QStringLiteral("Принтер сообщил об ошибке.");
    Drawing drawing;
    startUp(drawing);
    printing::PrintPicture(nullptr, drawing);
    QCOMPARE(shownTexts(), QStringList{m_printer.failure});
    QCOMPARE(Prompt::shown().first().icon, Prompt::Icon::Critical);
}

// "save" answers the question, "chosen" the file dialog; "written" is the one file expected
// afterwards and "failed" asks for a second, critical prompt.
void TestPrinting::withoutPrinterOffersPdf_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("chosen"); // relative to a temporary folder; "" cancels
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("failed");

    QTest::newRow("cancel the question") << false << ""
                                         << "" << false;
    QTest::newRow("cancel the dialog") << true << ""
                                       << "" << false;
    QTest::newRow("save, .pdf added") << true << "house"
                                      << "house.pdf" << false;
    // The ending is recognised whatever its case, so house.PDF does not become house.PDF.pdf.
    QTest::newRow("save under its own name") << true << "house.PDF"
                                             << "house.PDF" << false;
    // The subfolder is not created by the test, so opening the file for writing fails.
    QTest::newRow("folder missing: told, nothing written") << true << "missing/house.pdf"
                                                           << "" << true;
}

void TestPrinting::withoutPrinterOffersPdf()
{
    QFETCH(bool, save);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, failed);

    m_printer.isInstalled = false;
    QTemporaryDir folder;
    Drawing drawing;
    drawing.StartFolder = folder.path();
    drawing.BaseName = QStringLiteral("house");
    drawing.PictureName = drawing.BaseName;
    startUp(drawing);
    triangle(drawing);
    // Answers are queued before PrintPicture, because the prompts take them while that call runs.
    // With no file name queued, the file dialog counts as cancelled.
    Prompt::setNextAnswer(save ? QMessageBox::Ok : QMessageBox::Cancel);
    if (!chosen.isEmpty())
        Prompt::setNextFileName(folder.filePath(chosen));
    printing::PrintPicture(nullptr, drawing);

    QCOMPARE(m_printer.pages.size(), 0);
    const QList<Prompt::Shown> shown = Prompt::shown();
    // Guards the first() below, which must not be called on an empty list.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().text, printing::noPrinterQuestion());
    // The question is one prompt and a failed write adds its report, hence 2 or 1. The file dialog
    // is recorded separately and must open only after OK.
    QCOMPARE(shown.size(), failed ? 2 : 1);
    if (failed)
        QCOMPARE(shown.last().icon, Prompt::Icon::Critical);
    QCOMPARE(Prompt::fileDialogs().size(), save ? 1 : 0);
    if (save)
        QCOMPARE(Prompt::fileDialogs().first().initialName, QStringLiteral("house.pdf"));

    // Comparing the whole listing also catches a leftover or wrongly named file beside the
    // expected one.
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    if (!written.isEmpty()) {
        // Declared inside this block so that it closes before the temporary folder is removed;
        // Windows does not delete an open file.
        QFile pdf(folder.filePath(written));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // The end marker shows that the file was finished, not cut short; trimmed() allows for a
        // line break after it.
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    }
}

void TestPrinting::mainWindowPrints_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F11") << true;
    QTest::newRow("Печатать") << false;
}

void TestPrinting::mainWindowPrints()
{
    QFETCH(bool, byKey);
    QTemporaryDir folder;
    // Must come before the form is built: FormCreate takes StartFolder from the current folder.
    QVERIFY(QDir::setCurrent(folder.path()));
    {
        Form1 form;
        Prompt::clearRecord(); // the start-up reports the missing pictures
        triangle(form.drawing());
        // Both ways end in SpeedButton5Click. The click runs it inside mouseClick, while F11
        // passes through Form1's event filter and is posted to the event loop, so without
        // processEvents no page would exist yet.
        if (byKey) {
            QTest::keyClick(&form, Qt::Key_F11);
            QCoreApplication::processEvents(); // the key's command runs queued
        } else {
            QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("SpeedButton5")),
                              Qt::LeftButton);
        }
        QCOMPARE(m_printer.pages.size(), 1);
        QCOMPARE(m_printer.pages.first().pixelColor(124, 800), maroon);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(int(form.drawing().view.Step), 72);
    }
    // The process leaves the folder before QTemporaryDir removes it, since Windows keeps a folder
    // that is current.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
