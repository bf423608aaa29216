// The main window: start-up, layout, keys, modes, saving and loading, the save
// question and the real dialogs.
#include "Form1.h"
#include "Form2.h"
#include "printing.h"
#include "prompt.h"
#include "startfolder.h"
#include "testhelpers.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "testsystem.h"

namespace Prompt = grelfin::Prompt;

namespace {

// Gives the texts Prompt recorded, in the order they were shown, so a test can compare the whole
// list at once: a missing, extra or reordered message fails the comparison. An empty list stands
// for "the user was told nothing".
QStringList shownTexts()
{
    QStringList texts;
    for (const Prompt::Shown &shown : Prompt::shown())
        texts << shown.text;
    return texts;
}
} // namespace

// Runs Form1 from a fresh copy of the start folder for each test and data row. init() copies the
// folder, makes it current and builds the form, and cleanup() undoes this in reverse. Tests type
// through the grid's model, click or send keys, then read the result from drawing(), the widgets
// and the files in the folder. Prompt normally stands in for message boxes and file dialogs:
// answers and file names are set before the command and its record is read after. Tests of the
// real boxes switch this off and let a ModalDriver answer.
class tst_Form1 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_start;
    // Declared after m_start, so that it is destroyed first even without cleanup(): the form goes
    // before the folder it works in is removed.
    std::unique_ptr<Form1> m_form;

    // An empty name gives the folder itself with a trailing slash, which some tests rely on.
    QString pict(const QString &name) const { return m_start->filePath("pict/" + name); }
    // Finds a child of the form by object name and type. A child of another type counts as not
    // found, so asking for a QLabel under a button's name stops the run.
    template <typename T> T *control(const char *name) const
    {
        T *found = m_form->findChild<T *>(QLatin1String(name));
        // QVERIFY cannot be used here, because it leaves the function with a bare return and this
        // one returns a value. qFatal ends the whole test program rather than handing a null
        // pointer to the caller.
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // A reference to the form's own state: tests both read it and set fields such as Step or
    // BoardMode through it to reach a starting point without going through the interface.
    grelfin::Drawing &drawing() { return m_form->drawing(); }
    // Writes rows from the top of the table as if typed: the model's setData is the path a cell
    // editor uses too, so the form sees the change and Modified gets set. Rows may differ in
    // length; {"5", "1"} leaves the third cell as it was. Model rows count from 0, while
    // table().cell() counts rows from 1, so rows[0] is read back as cell(1, 0).
    void typePoints(const QList<QStringList> &rows)
    {
        QAbstractItemModel *model = control<QTableView>("StringGrid1")->model();
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                model->setData(model->index(r, c), rows[r][c]);
    }
    void openForm()
    {
        // Cleared before the form is built, not after, so that anything the constructor reports
        // stays in the record for the test to see.
        Prompt::clearRecord();
        m_form = std::make_unique<Form1>();
    }

private Q_SLOTS:
    // With test mode off, a message box or file dialog would open for real and wait for a user. A
    // test that turns it off must turn it on again before its first check.
    void initTestCase() { Prompt::setTestMode(true); }

    // The order matters: the form takes the current folder as its StartFolder and reads its start
    // files while being built, so the copy must be complete and current before openForm(). Since
    // each test gets its own copy, tests may delete or overwrite files freely.
    void init()
    {
        m_start = std::make_unique<QTemporaryDir>();
        QVERIFY(copyStartFolder(m_start->path()));
        QVERIFY(QDir::setCurrent(m_start->path()));
        openForm();
    }
    void cleanup()
    {
        // The form goes first, while its folder still exists and is current; the folder can be
        // removed once nothing uses it.
        m_form.reset();
        Prompt::clearRecord();
        QVERIFY(QDir::setCurrent(QDir::tempPath())); // Windows keeps a current folder
        m_start.reset();
    }

    // Positions are exact pixels. Neighbouring buttons share a border column or row: SpeedButton1
    // covers x 8 to 72 (65 wide) and SpeedButton3 starts at 72. Moving one by a pixel therefore
    // breaks the look as well as the test.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("hint");
        QTest::newRow("StringGrid1") << "StringGrid1" << QRect(8, 8, 121, 377) << "";
        QTest::newRow("Image1") << "Image1" << QRect(136, 8, 385, 377) << "";
        QTest::newRow("Image2") << "Image2" << QRect(528, 8, 25, 25) << "Таблица / доска";
        QTest::newRow("SpeedButton11")
            << "SpeedButton11" << QRect(528, 112, 25, 25) << "Окно вправо";
        QTest::newRow("SpeedButton12")
            << "SpeedButton12" << QRect(528, 136, 25, 25) << "Окно влево";
        QTest::newRow("SpeedButton9") << "SpeedButton9" << QRect(528, 184, 25, 25) << "Окно вверх";
        QTest::newRow("SpeedButton10") << "SpeedButton10" << QRect(528, 208, 25, 25) << "Окно вниз";
        QTest::newRow("SpeedButton6")
            << "SpeedButton6" << QRect(528, 256, 25, 25) << "Сетка крупнее (F5)";
        QTest::newRow("SpeedButton7")
            << "SpeedButton7" << QRect(528, 280, 25, 25) << "Сетка мельче (F6)";
        QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(8, 392, 65, 25) << "с диска (F3)";
        QTest::newRow("SpeedButton3")
            << "SpeedButton3" << QRect(72, 392, 65, 25) << "на диске (F2)";
        QTest::newRow("SpeedButton4")
            << "SpeedButton4" << QRect(152, 392, 73, 25) << "в оптимальном формате (F4)";
        QTest::newRow("Bevel1") << "Bevel1" << QRect(256, 392, 73, 25) << "";
        QTest::newRow("SpeedButton2")
            << "SpeedButton2" << QRect(360, 392, 65, 25) << "таблицу и доску (F8)";
        QTest::newRow("SpeedButton5")
            << "SpeedButton5" << QRect(456, 392, 65, 25) << "300 точек на дюйм (F11)";
        QTest::newRow("SpeedButton13")
            << "SpeedButton13" << QRect(528, 392, 25, 25) << "Помощь (F1)";
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, hint);
        // Looked up as a plain QWidget because the rows name controls of different classes; a
        // missing one fails its own row instead of ending the run as control() would.
        QWidget *widget = m_form->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->toolTip().section('\n', 0, 0), hint); // a second line may name more keys
        // Controls without visible text still need a name for screen readers. Bevel1 is the one
        // exception.
        QVERIFY(!widget->accessibleName().isEmpty() || name == "Bevel1");
    }

    void startUp()
    {
        QCOMPARE(m_form->size(), QSize(559, 422));
        QCOMPARE(m_form->windowTitle(), QString("Рисуем по координатам. "));
        // The count is padded to four places, so 0 gives three leading spaces and 14 gives two.
        QCOMPARE(control<QLabel>("Label1")->text(), QString("   0 строк"));
        QCOMPARE(control<QLabel>("Label1")->toolTip(), QString("в таблице"));
        QCOMPARE(control<QToolButton>("SpeedButton1")->text(), QString("Загрузить"));
        QCOMPARE(control<QToolButton>("SpeedButton13")->text(), QString("?"));
        QVERIFY(!control<QToolButton>("Image2")->icon().isNull());
        QCOMPARE(drawing().BaseName, QString("house"));
        QCOMPARE(drawing().StartFolder, QDir::currentPath());
        QVERIFY(drawing().BoardMode);
        QVERIFY(!drawing().Modified);
        QCOMPARE(Prompt::shown().size(), 0);
        QTableView *grid = control<QTableView>("StringGrid1");
        QCOMPARE(grid->model()->rowCount(), 255);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("   Y"));
        QCOMPARE(grid->columnWidth(0), 33);
        QCOMPARE(grid->rowHeight(0), 16);
        // A sample point of the opening picture: blue here, white once the board has been cleared.
        // cancelledLoadLeavesBoardBlank reads the same pixel.
        QCOMPARE(drawing().board().pixel(200, 100), qRgb(0, 0, 255));

        // showing the window gives the table the focus: still board mode
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        grid->setFocus();
        // Some platforms never activate a test window, and then no widget has the focus. That is
        // accepted; focus on some other widget is not.
        QVERIFY(grid->hasFocus() || QApplication::focusWidget() == nullptr);
        QVERIFY(drawing().BoardMode);
    }

    // The file name alone decides what survives: without "pic" there is no base name, while
    // without the picture "house" is still read from "pic". Either way the table starts empty and
    // one message names the file.
    void startUpWithFilesMissing_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("fifo"); // a FIFO in its place, which must not hold the start
        QTest::addColumn<QString>("baseName");
        QTest::newRow("pic") << "pic" << false << "";
        QTest::newRow("tr35.bmp") << "tr35.bmp" << false << "house";
        QTest::newRow("pic is a FIFO") << "pic" << true << "";
        QTest::newRow("tr35.bmp is a FIFO") << "tr35.bmp" << true << "house";
    }
    void startUpWithFilesMissing()
    {
        QFETCH(QString, missing);
        QFETCH(bool, fifo);
        QFETCH(QString, baseName);
        // init() has already built a form from the complete folder, so it is dropped and a new one
        // is built after the file is gone.
        m_form.reset();
        QVERIFY(QFile::remove(m_start->filePath(missing)));
        if (fifo && !testsystem::hasFifos())
            QSKIP(testsystem::kNoFifos);
        // Opening a FIFO for reading normally blocks until something writes to it. If the form
        // opened it that way, openForm() below would hang instead of failing.
        if (fifo)
            QVERIFY(testsystem::makeFifo(m_start->filePath(missing)));
        openForm();
        QCOMPARE(Prompt::shown().size(), 0); // told once the window is shown
        m_form->show();
        // The message comes from the event loop after show(), so the check polls instead of
        // looking once.
        QTRY_COMPARE(Prompt::shown().size(), 1);
        QVERIFY(Prompt::shown().first().text.contains(missing));
        QCOMPARE(drawing().BaseName, baseName);
        QCOMPARE(control<QLabel>("Label1")->text(), QString("   0 строк"));
        QCOMPARE(int(drawing().FirstEmptyRow), 1);
        QCOMPARE(int(drawing().NextRow), 1);
    }

    // The step starts at 22, so F5 must give 44 and F6 11. The F5 row goes to the table on
    // purpose: if both the table and the window handled the key, the step would be 88. The F2 and
    // F3 rows set no file name, so their dialogs count as cancelled and step and points stay as
    // they were.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toTable");   // sent to the table rather than the window
        QTest::addColumn<QString>("dialog"); // file dialog opened, if any
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("points");
        QTest::newRow("F2 saves") << int(Qt::Key_F2) << false << "Сохранение таблицы" << 22 << 3;
        QTest::newRow("F3 loads") << int(Qt::Key_F3) << true << "Загрузка таблиц" << 22 << 3;
        QTest::newRow("F4 draws fitted") << int(Qt::Key_F4) << true << "" << 72 << 3;
        QTest::newRow("F5 once from the table") << int(Qt::Key_F5) << true << "" << 44 << 3;
        QTest::newRow("F6") << int(Qt::Key_F6) << false << "" << 11 << 3;
        QTest::newRow("F8 clears") << int(Qt::Key_F8) << true << "" << 22 << 0;
        QTest::newRow("other key") << int(Qt::Key_F13) << false << "" << 22 << 3;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, toTable);
        QFETCH(QString, dialog);
        QFETCH(int, step);
        QFETCH(int, points);
        typePoints({{"1", "1", "+"}, {"5", "1"}, {"5", "4"}});
        drawing().BoardMode = false;
        drawing().Modified = true;
        // One past the three typed rows, as after entering three points.
        drawing().FirstEmptyRow = 4;
        // Keys for the table go to its viewport, the widget inside the scroll area, so they must
        // pass through the table before they can reach the window's handling.
        QWidget *target = toTable ? control<QTableView>("StringGrid1")->viewport()
                                  : static_cast<QWidget *>(m_form.get());
        QTest::keyClick(target, Qt::Key(key));
        // Without this the checks would run before the command and see the old state.
        QCoreApplication::processEvents(); // the key's command runs queued
        // F3 and F8 go ahead without the save question
        QCOMPARE(shownTexts(), QStringList());
        // The folder, filter and proposed name are compared inside the condition, as first() must
        // not be called on an empty list. The caption check before it already fails if an expected
        // dialog is absent.
        const auto dialogs = Prompt::fileDialogs();
        QCOMPARE(dialogs.isEmpty() ? QString() : dialogs.first().caption, dialog);
        if (!dialogs.isEmpty()) {
            QCOMPARE(dialogs.first().folder, QDir(m_start->path()).filePath("pict"));
            QCOMPARE(dialogs.first().filter, QString("*.kpt (*.kpt)"));
            QCOMPARE(dialogs.first().initialName, QString("house.kpt"));
        }
        QCOMPARE(int(drawing().view.Step), step);
        QCOMPARE(drawing().CountPoints(), points);
    }

    void escHidesHelp()
    {
        Form2 *help = m_form->helpWindow();
        QVERIFY(help);
        QVERIFY(!help->isVisible());
        QTest::keyClick(m_form.get(), Qt::Key_Escape); // hidden already: no effect
        QCoreApplication::processEvents();             // the key's command runs queued
        help->show();
        // Sent to the table, not to the help window, so it shows that Esc in the main window
        // reaches the help.
        QTest::keyClick(control<QTableView>("StringGrid1"), Qt::Key_Escape);
        QCoreApplication::processEvents(); // the key's command runs queued
        QVERIFY(!help->isVisible());
    }

    void commandsSeeTheCellBeingTyped_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F4") << true;
        QTest::newRow("button") << false;
    }
    // A command must take over the text of an open cell editor before it works. Y of row 2 is
    // empty in the model and "4" exists only in the editor, so Ymax becomes 4.0 just when the
    // editor's text was entered before the drawing was fitted.
    void commandsSeeTheCellBeingTyped()
    {
        QFETCH(bool, byKey);
        typePoints({{"1", "1", "+"}, {"5", ""}});
        drawing().BoardMode = false;
        QTableView *grid = control<QTableView>("StringGrid1");
        const QModelIndex y2 = grid->model()->index(1, 1);
        grid->setCurrentIndex(y2);
        grid->edit(y2);
        // For a cell being edited, indexWidget() returns its editor. This is how the test reaches
        // the line edit without knowing how the grid creates it.
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(y2));
        QVERIFY(editor);
        editor->setText("4");
        if (byKey) {
            QTest::keyClick(editor, Qt::Key_F4);
            QCoreApplication::processEvents(); // the key's command runs queued
        } else {
            // By default a tool button does not take the focus on a click, so the editor does not
            // lose it and commit by itself; the command has to see to that.
            QTest::mouseClick(control<QToolButton>("SpeedButton4"), Qt::LeftButton);
        }
        QCOMPARE(drawing().view.Ymax, 4.0);
    }

    // Clearing with a cell still being typed in: the text is taken, then
    // cleared, and no editor is left to write it back when it loses the focus.
    void clearLeavesNoEditorBehind_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F8") << true;
        QTest::newRow("button") << false;
    }
    void clearLeavesNoEditorBehind()
    {
        QFETCH(bool, byKey);
        QTableView *grid = control<QTableView>("StringGrid1");
        const QModelIndex x1 = grid->model()->index(0, 0);
        grid->setCurrentIndex(x1);
        grid->edit(x1);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(x1));
        QVERIFY(editor);
        editor->setText("9");
        // Needed for the button, which asks about the typed "9"; F8 clears without asking. Cancel
        // declines the saving, not the clearing.
        Prompt::setNextAnswer(QMessageBox::Cancel);
        if (byKey) {
            QTest::keyClick(editor, Qt::Key_F8);
            QCoreApplication::processEvents(); // the key's command runs queued
        } else {
            QTest::mouseClick(control<QToolButton>("SpeedButton2"), Qt::LeftButton);
        }
        QVERIFY(!grid->indexWidget(x1));
        // A closed editor is removed by deleteLater(), and processEvents() does not reliably carry
        // out such deletions. They are forced here so that an editor being destroyed gets its last
        // chance to write back before the cell is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Moving to another cell is what would make a leftover editor commit its "9" into the
        // cleared table.
        grid->setCurrentIndex(grid->model()->index(5, 1));
        QCOMPARE(drawing().table().cell(1, 0), QString());
        QCOMPARE(drawing().CountPoints(), 0);
    }

    // Cancel means "go on without saving", not "stop": Load still opens its dialog and Clear still
    // empties the table. OK puts the save dialog first. No file name is set, so the dialogs end
    // cancelled: loading keeps the 3 points, while clearing goes ahead and leaves 0.
    void saveQuestionOnButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<int>("points");
        QTest::newRow("load, cancel")
            << "SpeedButton1" << QMessageBox::Cancel << QStringList{"Загрузка таблиц"} << 3;
        QTest::newRow("load, OK saves first")
            << "SpeedButton1" << QMessageBox::Ok
            << QStringList{"Сохранение таблицы", "Загрузка таблиц"} << 3;
        QTest::newRow("clear, cancel")
            << "SpeedButton2" << QMessageBox::Cancel << QStringList{} << 0;
        QTest::newRow("clear, OK")
            << "SpeedButton2" << QMessageBox::Ok << QStringList{"Сохранение таблицы"} << 0;
    }
    void saveQuestionOnButtons()
    {
        QFETCH(QString, button);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, dialogs);
        QFETCH(int, points);
        typePoints({{"1", "1", "+"}, {"5", "1"}, {"5", "4"}});
        QVERIFY(drawing().Modified); // typing is a change worth asking about
        Prompt::setNextAnswer(answer);
        QTest::mouseClick(control<QToolButton>(qPrintable(button)), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"Есть рисунок. Сохранить его?"});
        QCOMPARE(Prompt::shown().first().icon, Prompt::Icon::Question);
        QStringList opened;
        for (const auto &call : Prompt::fileDialogs())
            opened << call.caption;
        QCOMPARE(opened, dialogs);
        QCOMPARE(drawing().CountPoints(), points);
    }

    // A table just loaded counts as unchanged, so clearing its 14 points asks nothing. The clear
    // also drops the file name from the title.
    void noQuestionWithoutChanges()
    {
        Prompt::setNextFileName(pict("fish.kpt"));
        m_form->SpeedButton1Click();
        QCOMPARE(drawing().CountPoints(), 14);
        QCOMPARE(m_form->windowTitle(), QString("Рисуем по координатам. Файл fish"));
        QCOMPARE(control<QLabel>("Label1")->text(), QString("  14 строк"));
        m_form->SpeedButton2Click();
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(m_form->windowTitle(), QString("Рисуем по координатам. Файл Безымянный"));
    }

    void saveAndLoadBack()
    {
        typePoints({{"1", "1", "+"}, {"2.3", "3"}, {"4", "-1", "."}});
        // The name is given without its extension; the file must appear as mine.kpt and the title
        // show plain "mine".
        Prompt::setNextFileName(pict("mine"));
        m_form->SpeedButton3Click();
        QVERIFY(QFile::exists(pict("mine.kpt")));
        QCOMPARE(m_form->windowTitle(), QString("Рисуем по координатам. Файл mine"));
        QVERIFY(!drawing().Modified);
        // The table is emptied first, so the values checked below can come from nowhere but the
        // file.
        QTest::keyClick(m_form.get(), Qt::Key_F8);
        QCoreApplication::processEvents(); // the key's command runs queued
        Prompt::setNextFileName(pict("mine.kpt"));
        QTest::keyClick(m_form.get(), Qt::Key_F3);
        QCoreApplication::processEvents(); // the key's command runs queued
        // Typed as 2.3 in row 2: the saved file does not keep the fraction, and loading writes the
        // number back in its own padded format. The pen mark of row 3 comes back unchanged.
        QCOMPARE(drawing().table().cell(2, 0), QString("  2.0"));
        QCOMPARE(drawing().table().cell(3, 2), QString("."));
        QCOMPARE(drawing().CountPoints(), 3);
        QCOMPARE(shownTexts(), QStringList());
    }

    // With no file name set the load dialog is cancelled. The table keeps its text, but the board
    // is cleared before the dialog is answered, so the opening picture is gone.
    void cancelledLoadLeavesBoardBlank()
    {
        typePoints({{"1", "1"}});
        m_form->LoadTable();
        QCOMPARE(drawing().table().cell(1, 0), QString("1"));
        QCOMPARE(drawing().board().pixel(200, 100), qRgb(255, 255, 255));
    }

    // A file that ends too early gives one error, yet the points read before the break stay in the
    // table and are counted. The drawing is also fitted to them, with a step of 90, which F5 then
    // doubles to 180.
    void damagedFileLoadsWhatItHolds()
    {
        QVERIFY(
            QFile::copy(QStringLiteral(GRELFIN_TEST_DATA "/kpt_truncated.kpt"), pict("cut.kpt")));
        Prompt::setNextFileName(pict("cut.kpt"));
        m_form->LoadTable();
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().icon, Prompt::Icon::Critical);
        QCOMPARE(drawing().CountPoints(), 2);
        QCOMPARE(control<QLabel>("Label1")->text(), QString("   2 строк"));
        QTest::keyClick(m_form.get(), Qt::Key_F5); // still usable
        QCoreApplication::processEvents();         // the key's command runs queued
        QCOMPARE(int(drawing().view.Step), 2 * 90);
    }

    // Both points have Y 0, so the figure is 2 wide and 0 high and no step can be fitted to it.
    // The message is shown and the step keeps its old 22.
    void drawWithoutWidthReports()
    {
        typePoints({{"1", "0", "+"}, {"3", "0"}});
        drawing().BoardMode = false;
        m_form->SpeedButton4Click();
        QCOMPARE(shownTexts(), QStringList{grelfin::Drawing::zeroSizeMessage()});
        QCOMPARE(int(drawing().view.Step), 22);
    }

    void modeSwitch()
    {
        QToolButton *image2 = control<QToolButton>("Image2");
        // Icons cannot be compared with each other, so their rendered images are. The same 25 by
        // 25 size must be used each time.
        const QImage boardPicture = image2->icon().pixmap(25, 25).toImage();
        drawing().FirstEmptyRow = 5;
        QTest::mouseClick(image2, Qt::LeftButton);
        QVERIFY(!drawing().BoardMode);
        QCOMPARE(image2->toolTip(), QString("Переключение на доску"));
        QVERIFY(image2->icon().pixmap(25, 25).toImage() != boardPicture);
        QTest::mouseClick(image2, Qt::LeftButton);
        QVERIFY(drawing().BoardMode);
        QCOMPARE(image2->toolTip(), QString("Переключение на таблицу"));
        // Going back to the board continues after the table's content: NextRow takes the value of
        // FirstEmptyRow, set to 5 above.
        QCOMPARE(int(drawing().NextRow), 5);
        QCOMPARE(image2->icon().pixmap(25, 25).toImage(), boardPicture);
    }

    // Three switches, starting in board mode, end in table mode. The mode and hint must follow the
    // clicks although the picture cannot be loaded, and repeating the switch must not repeat the
    // message.
    void missingModePictureToldOnce()
    {
        QVERIFY(QFile::remove(m_start->filePath("tr11.bmp")));
        m_form->Image2Click();
        m_form->Image2Click();
        m_form->Image2Click();
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY(Prompt::shown().first().text.contains("tr11.bmp"));
        QVERIFY(!drawing().BoardMode);
        QCOMPARE(control<QToolButton>("Image2")->toolTip(), QString("Переключение на доску"));
    }

    void tableClickHighlights()
    {
        Prompt::setNextFileName(pict("house.kpt"));
        m_form->LoadTable();
        // A deep copy, so that painting the highlight into the board later cannot touch the
        // picture kept for comparison.
        const QImage drawn = drawing().board().copy();
        QTableView *grid = control<QTableView>("StringGrid1");
        QToolButton *image2 = control<QToolButton>("Image2");
        QVERIFY(drawing().BoardMode);

        // Row 2 ends the segment that starts in row 1, so choosing it has a line to highlight.
        // Clicking the table also leaves board mode, which focus alone does not do (see startUp).
        const QRect cell = grid->visualRect(grid->model()->index(1, 0)); // row 2
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!drawing().BoardMode);
        QCOMPARE(image2->toolTip(), QString("Таблица / доска")); // the hint stays
        QVERIFY(drawing().HighlightShown);
        QVERIFY(drawing().board() != drawn);

        // row 1 starts a line: the highlight goes and nothing replaces it
        QTest::keyClick(grid->viewport(), Qt::Key_Up);
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(!drawing().HighlightShown);
        // The whole image is compared: removing a highlight must restore the drawing pixel for
        // pixel, not just clear the flag.
        QCOMPARE(drawing().board(), drawn);

        // rows past the points do nothing
        grid->setCurrentIndex(grid->model()->index(100, 0));
        QCOMPARE(drawing().board(), drawn);
    }

    // The real boxes behind the seam: "Очистить" with unsaved points asks, OK
    // opens the real save dialog, which replaces the file without asking.
    void realQuestionAndSaveDialog()
    {
        typePoints({{"1", "1", "+"}, {"5", "4"}});
        // The starting values are the failing ones (no icon, OK not default, overwrite confirmed),
        // so a box or dialog that never appears cannot pass the checks.
        struct Seen
        {
            QString text;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QMessageBox::StandardButtons buttons;
            bool okIsDefault = false;
            QString dialogTitle, dialogFolder, dialogFile;
            QStringList filters;
            bool confirmsOverwrite = true;
            int otherModals = 0;
        } seen;
        ModalDriver driver;
        driver.everyTick = true;
        // Called while a modal window is open, and possibly with none, hence the null test in the
        // last branch. It notes what the window shows before answering, as the answer closes it.
        // Unexpected windows are counted and closed, so that the test fails instead of hanging.
        driver.answer = [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                if (!seen.text.isEmpty()) { // a second box: the overwrite question
                    ++seen.otherModals;
                    box->reject();
                    return;
                }
                seen.text = box->text();
                seen.icon = box->icon();
                seen.buttons = box->standardButtons();
                seen.okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
                box->button(QMessageBox::Ok)->click();
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                seen.dialogTitle = dialog->windowTitle();
                seen.dialogFolder = dialog->directory().path();
                seen.dialogFile = QFileInfo(dialog->selectedFiles().value(0)).fileName();
                seen.filters = dialog->nameFilters();
                seen.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                // accept() is protected in QFileDialog but public in QDialog; the call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog *>(dialog)->accept(); // "house.kpt", which exists
            } else if (modal) {
                ++seen.otherModals;
                modal->close();
            }
        };
        Prompt::setTestMode(false);
        m_form->SpeedButton2Click();
        // Restored before the checks, because a failing QCOMPARE leaves the function at once and
        // later tests would then open real dialogs.
        Prompt::setTestMode(true);
        driver.stop();

        QCOMPARE(seen.text, QString("Есть рисунок. Сохранить его?"));
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(seen.okIsDefault);
        QCOMPARE(seen.dialogTitle, QString("Сохранение таблицы"));
        QCOMPARE(QDir(seen.dialogFolder), QDir(pict(QString())));
        QCOMPARE(seen.dialogFile, QString("house.kpt"));
        QCOMPARE(seen.filters, QStringList{"*.kpt (*.kpt)"});
        QVERIFY(!seen.confirmsOverwrite);
        QCOMPARE(seen.otherModals, 0);
        // Records are 6 bytes, so two points and the trailer make 18. This size shows that the
        // shipped house.kpt was really replaced.
        QCOMPARE(QFileInfo(pict("house.kpt")).size(), 3 * 6); // two points and the trailer
        QCOMPARE(drawing().CountPoints(), 0);                 // the clear went ahead
        QCOMPARE(m_form->windowTitle(), QString("Рисуем по координатам. Файл Безымянный"));
    }

    // The question depends on unsaved changes, not on the number of points. In the "emptied" case
    // CountPoints() is 0, since X of row 1 is gone, but the other cells from the board remain and
    // must not be lost silently.
    void saveQuestionRule_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("asks");
        QTest::newRow("board points, then X of row 1 emptied") << "emptied" << true;
        QTest::newRow("typed points") << "typed" << true;
        QTest::newRow("saved table") << "saved" << false;
        QTest::newRow("loaded table") << "loaded" << false;
        QTest::newRow("empty table") << "empty" << false;
    }
    void saveQuestionRule()
    {
        QFETCH(QString, state);
        QFETCH(bool, asks);
        QAbstractItemModel *model = control<QTableView>("StringGrid1")->model();
        if (state == "emptied") {
            // Draws one line by mouse: from (222, 200) to (266, 156), two steps of 22 right and
            // two up. Both ends lie whole steps away from 24.
            m_form->Image1MouseDown(24 + 22 * 9, 24 + 22 * 8);
            m_form->Image1MouseUp(24 + 22 * 11, 24 + 22 * 6);
            QVERIFY(drawing().FirstEmptyRow > 1);
            model->setData(model->index(0, 0), "");
            QCOMPARE(drawing().CountPoints(), 0);
        } else if (state == "typed") {
            typePoints({{"1", "1"}});
        } else if (state == "saved") {
            typePoints({{"1", "1"}});
            Prompt::setNextFileName(pict("saved"));
            m_form->SaveTable();
        } else if (state == "loaded") {
            Prompt::setNextFileName(pict("fish.kpt"));
            m_form->LoadTable();
        }
        // Drops whatever the preparation recorded, so that the list compared below holds just what
        // the click produced.
        Prompt::clearRecord();
        QTest::mouseClick(control<QToolButton>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(shownTexts(), asks ? QStringList{Form1::saveQuestionText()} : QStringList());
    }

    // Pictures live in "pict": loading without it says so and opens nothing,
    // saving makes it again and says so; nothing is saved elsewhere unnoticed.
    void missingPictFolder()
    {
        QVERIFY(QDir(pict(QString())).removeRecursively());
        typePoints({{"1", "1", "+"}, {"2", "3"}});
        // Called directly rather than by the button, so the save question does not come first,
        // although the typed points are unsaved.
        m_form->LoadTable();
        QCOMPARE(shownTexts(), QStringList{drawing().pictFolderMissingText()});
        QVERIFY(Prompt::fileDialogs().isEmpty());
        QCOMPARE(drawing().CountPoints(), 2);

        Prompt::clearRecord();
        Prompt::setNextFileName(pict("t1"));
        m_form->SaveTable();
        QCOMPARE(shownTexts(), QStringList{drawing().pictFolderCreatedText()});
        // value(0) gives an empty record if no dialog was opened, so the comparison fails cleanly
        // where first() would not be allowed.
        QCOMPARE(Prompt::fileDialogs().value(0).folder, QDir(m_start->path()).filePath("pict"));
        QVERIFY(QFile::exists(pict("t1.kpt")));
        QCOMPARE(drawing().BaseName, QString("t1"));
    }

    void zoomInRefusedIsTold_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("button") << false;
    }
    void zoomInRefusedIsTold()
    {
        QFETCH(bool, byKey);
        // Twice 16384 is 32768, one more than a signed 16-bit number can hold (32767). The zoom
        // must be refused with a message and leave the step as it was, not wrap round.
        drawing().view.Step = 16384; // doubled, it leaves 16 bits
        if (byKey) {
            QTest::keyClick(m_form.get(), Qt::Key_F5);
            QCoreApplication::processEvents(); // the key's command runs queued
        } else {
            QTest::mouseClick(control<QToolButton>("SpeedButton6"), Qt::LeftButton);
        }
        QCOMPARE(shownTexts(), QStringList{Form1::zoomInRefusedText()});
        QCOMPARE(int(drawing().view.Step), 16384);
    }

    // The real message box shows a file name as it is, never as markup.
    void realBoxShowsPlainText()
    {
        QString seen;
        // Starts as AutoText, Qt's default, under which the <b> in the file name would be taken as
        // markup. The check passes only if a box was seen and was set to plain text.
        Qt::TextFormat format = Qt::AutoText;
        ModalDriver driver;
        driver.everyTick = true;
        driver.answer = [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                seen = box->text();
                format = box->textFormat();
                box->button(QMessageBox::Ok)->click();
            }
        };
        Prompt::setTestMode(false);
        Prompt::error(m_form.get(), "Файл «<b>рыба</b>.kpt» обрывается внутри записи точки.");
        Prompt::setTestMode(true);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(seen, QString("Файл «<b>рыба</b>.kpt» обрывается внутри записи точки."));
    }

    // Every file dialog of the window is read-only: no renaming, deleting or
    // new folders from inside it.
    void realFileDialogsAreReadOnly_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("load") << "load"
                              << "Загрузка таблиц";
        QTest::newRow("save") << "save"
                              << "Сохранение таблицы";
        QTest::newRow("PDF without a printer") << "print"
                                               << "Сохранение страницы в PDF";
    }
    // Opens the real dialog by each of the three commands, notes its state and rejects it. Three
    // things are looked at: the dialog's option, the file model behind it and the New Folder
    // button.
    void realFileDialogsAreReadOnly()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        typePoints({{"1", "1", "+"}, {"5", "4"}});
        NoPrinter noPrinter;
        // With no printer installed, the print command offers to save the page as PDF, which is
        // how its file dialog is reached.
        grelfin::printing::setPrinter(&noPrinter);
        QString seenTitle;
        bool readOnly = false, modelReadOnly = false, newFolderShown = true; // shown and usable
        ModalDriver driver;
        driver.everyTick = true;
        driver.answer = [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                box->button(QMessageBox::Ok)->click(); // yes, save the page as PDF
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                seenTitle = dialog->windowTitle();
                readOnly = dialog->testOption(QFileDialog::ReadOnly);
                auto *model = dialog->findChild<QFileSystemModel *>();
                modelReadOnly = model && model->isReadOnly();
                auto *newFolder = dialog->findChild<QToolButton *>("newFolderButton");
                // A button that is absent, hidden or disabled counts as not usable; any of these
                // will do. The flag starts as true, so it still fails if no dialog came up.
                newFolderShown = newFolder && newFolder->isVisible() && newFolder->isEnabled();
                dialog->reject();
            }
        };
        Prompt::setTestMode(false);
        if (command == "load")
            m_form->LoadTable();
        else if (command == "save")
            m_form->SaveTable();
        else
            m_form->SpeedButton5Click();
        Prompt::setTestMode(true);
        // Must come before the checks: noPrinter is a local object, and a check that fails returns
        // at once, which would leave a pointer to a destroyed printer behind.
        grelfin::printing::setPrinter(nullptr);
        QCOMPARE(seenTitle, title);
        QVERIFY(readOnly);
        QVERIFY(modelReadOnly);
        QVERIFY(!newFolderShown);
    }

    void closingWritesPic_data()
    {
        QTest::addColumn<int>("change"); // 0 none, 1 typed, 2 still in the cell editor
        QTest::addColumn<int>("questions");
        QTest::newRow("nothing new") << 0 << 0;
        QTest::newRow("typed points") << 1 << 1;
        QTest::newRow("typing not yet entered") << 2 << 1;
    }
    // Closing enters a cell still being typed, asks if there are changes, and then writes the base
    // name to "pic" for the next start. In the third row the "9" is only in the editor, so the
    // question appears just when it was entered first.
    void closingWritesPic()
    {
        QFETCH(int, change);
        QFETCH(int, questions);
        Prompt::setNextFileName(pict("boat.kpt"));
        m_form->LoadTable();
        if (change == 1)
            typePoints({{"9", "9"}});
        if (change == 2) {
            QTableView *grid = control<QTableView>("StringGrid1");
            const QModelIndex x1 = grid->model()->index(0, 0);
            grid->setCurrentIndex(x1);
            grid->edit(x1);
            auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(x1));
            QVERIFY(editor);
            editor->setText("9");
        }
        // Cancel again means "do not save": the window still closes and "pic" is still written.
        Prompt::setNextAnswer(QMessageBox::Cancel);
        m_form->close();
        QCOMPARE(Prompt::shown().size(), questions);
        QFile pic(m_start->filePath("pic"));
        // Opened without the Text flag, so line ends are not translated and the \r\n is compared
        // as stored on any platform.
        QVERIFY(pic.open(QIODevice::ReadOnly));
        QCOMPARE(pic.readAll(), QByteArray("boat\r\n"));
    }
};

// Makes a main() with a QApplication, which the widgets need. The .moc file must be included after
// the class because Q_OBJECT is used in a .cpp file, not a header.
QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
