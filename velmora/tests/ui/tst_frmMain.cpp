// The main window: controls, keys and menus, the catalogue list, adding tests,
// pupil mode and every way of closing.
#include "shell/frmMain.h"

#include "common/prompt.h"
#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "results/resultsstore.h"
#include "shell/programfolder.h"
#include "shell/settingsstore.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "testsystem.h"

namespace {
// Expected text of the critical box shown when beginning a test finds no file to run. Three tests
// compare against it, so it must match the program's message to the letter.
const QString kNotFound = QStringLiteral("Файл теста не найден!");

// The path is formed at compile time: VELMORA_TEST_DATA has to be a string literal macro, because
// it is joined to the literal that follows it inside QStringLiteral. The samples therefore lie two
// levels above the test data folder, under resources.
QString sampleTest(const QString &name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/../../resources/samples/") + name;
}
} // namespace

// Qt Test calls init() and cleanup() around every data row, not once per function, so a row starts
// with a new folder and new settings and cannot see what an earlier row added to the list.
class tst_frmMain : public QObject
{
    Q_OBJECT

private:
    // Folder of the current row. It holds the test files the row makes and is also set as the
    // program folder, so an expected dialog folder can be written either as m_dir->path() or as
    // programfolder::path().
    std::unique_ptr<QTemporaryDir> m_dir;
    // Keeps the row's own settings alive. A window reads its list and pupil mode from them while
    // it is constructed, so a test that needs stored values writes them before it creates frmMain.
    std::unique_ptr<TempSettings> m_settings;

    // A shown, active main window, so that its shortcuts reach it.
    std::unique_ptr<frmMain> shownWindow()
    {
        // The window is returned even when it did not become active, with only a warning: QVERIFY
        // contains a plain return and cannot be used in a function that returns a value. A test
        // that depends on the focus then fails at its own key check, and the warning tells why.
        auto w = std::make_unique<frmMain>();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window not active");
        return w;
    }

    // Alt+Ч, the access key of "О&чистить список"
    static void altChe(QWidget *w)
    {
        // Qt has no named key for Cyrillic letters; the key code is the Unicode value of the
        // capital letter, here U+0427. The code has to agree with the letter after "&" in the
        // caption of cmdClearSpis, so changing that caption means changing this number too.
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(0x0427), QString(), Qt::AltModifier);
    }

    // Gives null when the window has no action of that object name, and callers use the result at
    // once.
    static QAction *action(frmMain &w, const char *name)
    {
        return w.findChild<QAction *>(QString::fromLatin1(name));
    }

    // Takes the first item whose text equals the title exactly; an empty title picks the item of a
    // file without a title. Making it current also fills the topic and author labels, which later
    // checks rely on. A failed QVERIFY returns from this helper only: the test is marked as
    // failed, but its caller runs on.
    void selectTitle(frmMain &w, const QString &title)
    {
        const QList<QListWidgetItem *> found = w.spis->findItems(title, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        w.spis->setCurrentItem(found.first());
    }

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }
    void init()
    {
        // The folder comes first because programfolder::setPath needs its path, and a folder that
        // could not be created stops the row here.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = freshSettings();
        programfolder::setPath(m_dir->path()); // new tests start here, not in the user's documents
    }
    void cleanup()
    {
        // Settings are released before the folder, the reverse of the order in init(). Qt Test
        // calls this after a failed row as well, so nothing is carried over to the next one.
        m_settings.reset();
        m_dir.reset();
    }

    void controls_data()
    {
        // The place of "&" is part of what is compared, since it sets the access key. The five
        // marked letters are С, О, Ч, И and Ы, all different; a letter used twice would make its
        // Alt combination ambiguous.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("begin") << "cmdBeginTest"
                               << "Начать те&стирование";
        QTest::newRow("add") << "cmdAddNewTest"
                             << "Д&обавить тест";
        QTest::newRow("clear") << "cmdClearSpis"
                               << "О&чистить список";
        QTest::newRow("search") << "Комманда1"
                                << "По&иск теста";
        QTest::newRow("end") << "cmdEnd"
                             << "В&ыход";
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        frmMain w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Velmora"));
        // Equal minimum and maximum sizes are how a fixed-size window shows itself here: the user
        // cannot resize it.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        auto *button = w.findChild<QPushButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->accessibleName().isEmpty());
        QCOMPARE(w.findChild<QGroupBox *>("Рамка1")->title(), QStringLiteral("Информация"));
        // With nothing selected the labels hold bare captions. The author's differs from its
        // filled form, which starts with " Автор: " and drops the word "теста", so the two texts
        // cannot be built from one prefix.
        QCOMPARE(w.tema->text(), QStringLiteral("Тематика теста:"));
        QCOMPARE(w.Author->text(), QStringLiteral("Автор теста:"));
    }

    void menuShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("new") << "mnuTestNew"
                             << "&Создать тест" << QKeySequence("Ctrl+N");
        QTest::newRow("edit") << "mnuTestRedact"
                              << "&Редактирование теста" << QKeySequence("Ctrl+A");
        QTest::newRow("end") << "mnuEnd"
                             << "&Выход" << QKeySequence("Ctrl+Q");
        QTest::newRow("add") << "mnuAddTest"
                             << "&Добавить тест" << QKeySequence("Ctrl+F1");
        QTest::newRow("begin") << "mnuBeginTest"
                               << "&Начать тестирование" << QKeySequence("F12");
        QTest::newRow("base") << "mnuResultResult"
                              << "&База данных результатов" << QKeySequence("F7");
        QTest::newRow("summary") << "mnuResultSummary"
                                 << "Сводная таблица результатов" << QKeySequence("Shift+F7");
        QTest::newRow("options") << "mnuResultOptions"
                                 << "Настройки" << QKeySequence("F11");
        QTest::newRow("help") << "mnuHelpHelp"
                              << "&Справка" << QKeySequence("F1");
        QTest::newRow("about") << "mnuHelpAbout"
                               << "О &программе" << QKeySequence("F2");
        QTest::newRow("mail") << "mnuHelpMail"
                              << "Письмо автору" << QKeySequence("Ctrl+Ins");
        QTest::newRow("web") << "mnuHelpWeb"
                             << "Домашняя страничка" << QKeySequence("Shift+Ins");
    }
    void menuShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        auto w = shownWindow();
        auto *a = w->findChild<QAction *>(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), shortcut);
        QVERIFY(a->isEnabled());
        // The top-level menus are compared as one list, so a menu that is added, removed, renamed
        // or moved fails every row.
        QStringList menus;
        for (QAction *m : w->menuBar()->actions())
            menus.append(m->text());
        QCOMPARE(menus, (QStringList{"Тест", "Тестирование", "Дополнительно", "Помощь"}));

        // the key reaches its command also while the list has the focus (an
        // item view takes some keys, such as copy, for itself)
        Prompt::setNextFileName(makeTest(m_dir->path(), "a.vlm", "Планеты"));
        // The queued name answers the file dialog, so the list gets one item that can be selected
        // and can hold the focus when the key arrives.
        w->mnuAddTest_Click();
        selectTitle(*w, "Планеты");
        w->spis->setFocus();
        // Cutting the links from the action to the window keeps the real command from running,
        // which could open a modal window and block the row. The action still emits triggered for
        // the spy. disconnect() returns false when there was no link, so this line also proves
        // that the command was wired to the window.
        QVERIFY(disconnect(a, &QAction::triggered, w.get(), nullptr));
        QSignalSpy triggered(a, &QAction::triggered);
        // The keys go to the list, not to the window. A count of 0 would mean that the list took
        // them, and 2 that the command fired twice.
        QTest::keySequence(w->spis, shortcut);
        QCOMPARE(triggered.count(), 1);
    }

    void dialogFilter_data()
    {
        // The input is "name|patterns" pairs joined by "|", with ";" between patterns. Qt wants
        // "name (patterns)" joined by ";;", with spaces between patterns. So
        // "Тесты|*.vlm;*.ini|Все файлы|*.*" splits into four parts, which make two filters. An
        // empty filter has to stay empty and not become " ()".
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("one pair") << "Файл теста|*.vlm"
                                  << "Файл теста (*.vlm)";
        QTest::newRow("two pairs, two patterns") << "Тесты|*.vlm;*.ini|Все файлы|*.*"
                                                 << "Тесты (*.vlm *.ini);;Все файлы (*.*)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dialogFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(SharedFileDialog::qtFilter(filter), qt);
    }

    void sharedDialogKeepsNamesWhenCancelled()
    {
        SharedFileDialog dlg;
        dlg.Filter = QStringLiteral("Файл теста|*.vlm");
        dlg.FileName = QDir(m_dir->path()).filePath("old.vlm");
        dlg.FileTitle = QStringLiteral("old.vlm");
        // No name is queued, and the prompt layer treats that as a cancelled dialog. FileName and
        // FileTitle must keep their old values then, because a caller could otherwise lose the
        // file it was working with.
        dlg.ShowSave(nullptr); // cancelled
        QCOMPARE(dlg.FileName, QDir(m_dir->path()).filePath("old.vlm"));
        QCOMPARE(dlg.FileTitle, QStringLiteral("old.vlm"));
        // the name box starts with the file name, in its folder
        QCOMPARE(Prompt::fileDialogs().last().folder, m_dir->path());
        QCOMPARE(Prompt::fileDialogs().last().initialName, QStringLiteral("old.vlm"));

        const QString chosen = QDir(m_dir->path()).filePath("Новый тест.vlm");
        Prompt::setNextFileName(chosen);
        // With no old name there is no folder to take from it, so the dialog is expected to start
        // in the program folder. After a choice FileName holds the full path and FileTitle just
        // its last part.
        dlg.FileName.clear();
        dlg.ShowOpen(nullptr);
        QCOMPARE(dlg.FileName, chosen);
        QCOMPARE(dlg.FileTitle, QStringLiteral("Новый тест.vlm"));
        QCOMPARE(Prompt::fileDialogs().last().folder, programfolder::path());
    }

    void startupFillsTheSortedList()
    {
        // The stored list is a count in Options/Tests and titles numbered from Test1. They are
        // written out of alphabetical order on purpose for the check below: П, А, З must come out
        // as А, З, П.
        QCOMPARE(WriteSetting("Options", "Tests", "3"), QString());
        QCOMPARE(WriteSetting("List", "Test1", "Планеты"), QString());
        QCOMPARE(WriteSetting("List", "Test2", "Алгебра"), QString());
        QCOMPARE(WriteSetting("List", "Test3", "Звёзды"), QString());
        frmMain w;
        QStringList items;
        for (int i = 0; i < w.spis->count(); ++i)
            items.append(w.spis->item(i)->text());
        QCOMPARE(items, (QStringList{"Алгебра", "Звёзды", "Планеты"}));
        // Nothing is preselected, so beginning a test straight after the start has no test to run.
        QVERIFY(w.spis->selectedItems().isEmpty());
    }

    // A first start lists nothing, even with the sample tests beside the
    // program; the add-test dialog opens there, where they are.
    void firstStartListsNoTests()
    {
        for (const char *file : {"astronomy.vlm", "arithmetic.vlm", "chemistry.vlm"})
            QVERIFY(QFile::copy(sampleTest(file), QDir(m_dir->path()).filePath(file)));
        frmMain w;
        QCOMPARE(w.spis->count(), 0);
        // The fallback "none" comes back, which shows that the first start did not write a count
        // into the store either. A stored "0" would fail here.
        QCOMPARE(ReadSetting("Options", "Tests", "none"), QStringLiteral("none"));
        w.mnuAddTest_Click(); // cancelled
        QCOMPARE(Prompt::fileDialogs().size(), 1);
        QCOMPARE(Prompt::fileDialogs().last().folder, m_dir->path());
        QCOMPARE(w.spis->count(), 0);
    }

    void etchedLineAlongTheTop()
    {
        frmMain w;
        QWidget *client = w.centralWidget();
        const QImage image = client->grab().toImage();
        // Left edge, middle and last column stand for the whole width; a line with a margin on
        // either side would miss one of them. Widget coordinates are used as image pixels, which
        // agree at a device pixel ratio of 1.
        for (const int x : {0, client->width() / 2, client->width() - 1}) {
            QCOMPARE(image.pixelColor(x, 0), QColor(128, 128, 128));
            QCOMPARE(image.pixelColor(x, 1), QColor(255, 255, 255));
        }
    }

    void addTestThroughTheDialogThenCancel()
    {
        frmMain w;
        const QString path = makeTest(m_dir->path(), "planets.vlm", "Планеты");
        Prompt::setNextFileName(path);
        QTest::mouseClick(w.findChild<QPushButton *>("cmdAddNewTest"), Qt::LeftButton);
        QCOMPARE(w.spis->count(), 1);
        QCOMPARE(w.spis->item(0)->text(), QStringLiteral("Планеты"));
        // After an addition a1 is the bare file name and b1 the full path; a cancelled dialog
        // empties both, as checked further down.
        QCOMPARE(w.a1, QStringLiteral("planets.vlm"));
        QCOMPARE(w.b1, path);
        // The title is looked up in lower case although the list shows "Планеты", so the entry
        // must be reachable whatever the case of the title.
        QCOMPARE(ReadSetting("Tests", "планеты"), path);
        const QList<Prompt::FileDialogCall> calls = Prompt::fileDialogs();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].folder, programfolder::path());
        QCOMPARE(calls[0].filter, QStringLiteral("Файл теста (*.vlm)"));
        QCOMPARE(calls[0].initialName, QString());

        // cancelled right after: the list, the store and a1/b1 say so
        QFile store(SettingsFilePath());
        // The file is closed again after reading because open() fails on a QFile that is already
        // open, and the same object is opened once more below. Comparing raw bytes catches a
        // changed value as well as a rewrite in another order.
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray before = store.readAll();
        store.close();
        w.mnuAddTest_Click();
        QCOMPARE(w.spis->count(), 1);
        QCOMPARE(w.a1, QString());
        QCOMPARE(w.b1, QString());
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), before);
        QCOMPARE(Prompt::shown().size(), 0);
    }

    void addingAListedTitleShowsTheDuplicateMessage()
    {
        frmMain w;
        // Queued names are used up one per dialog, in order. The two files have different names
        // and the same title, so the refusal can only come from the title.
        Prompt::setNextFileName(makeTest(m_dir->path(), "a.vlm", "Планеты"));
        Prompt::setNextFileName(makeTest(m_dir->path(), "b.vlm", "Планеты"));
        w.mnuAddTest_Click();
        w.mnuAddTest_Click();
        QCOMPARE(w.spis->count(), 1);
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown()[0].caption, QStringLiteral("Информация"));
        QCOMPARE(Prompt::shown()[0].text, mdlMenu::duplicateMessage());
        QCOMPARE(Prompt::shown()[0].icon, Prompt::Icon::Information);
    }

    void beginTestWithoutAFile_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("deleteFile");
        QTest::addColumn<bool>("folderInstead");
        // A null QString means that no item is selected, while "" selects the item with an empty
        // title. The test tells them apart with isNull(); isEmpty() would treat the first and last
        // rows alike.
        QTest::newRow("nothing selected") << QString() << false << false;
        QTest::newRow("file deleted since added") << "Планеты" << true << false;
        QTest::newRow("a folder where the file was") << "Планеты" << true << true;
        // a file without a title is listed as an empty item
        QTest::newRow("empty item of an absent file") << "" << false << false;
    }
    void beginTestWithoutAFile()
    {
        QFETCH(QString, select);
        QFETCH(bool, deleteFile);
        QFETCH(bool, folderInstead);
        const QString path = makeTest(m_dir->path(), "planets.vlm", "Планеты");
        frmMain w;
        Prompt::setNextFileName(path);
        w.mnuAddTest_Click();
        // This file is never created, yet it is added and listed with an empty title. That is why
        // two items are expected in every row, also in those that never select it.
        Prompt::setNextFileName(QDir(m_dir->path()).filePath("absent.vlm"));
        w.mnuAddTest_Click();
        QCOMPARE(w.spis->count(), 2);
        // Removal has to come before mkdir, since the folder takes the very path of the file. The
        // folder row therefore sets both flags. It shows that a path which merely exists is not
        // enough to begin a test.
        if (deleteFile)
            QVERIFY(QFile::remove(path));
        if (folderInstead)
            QVERIFY(QDir().mkdir(path));
        if (!select.isNull())
            selectTitle(w, select);
        w.mnuBeginTest_Click();
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(Prompt::shown()[0].text, kNotFound);
        QCOMPARE(Prompt::shown()[0].icon, Prompt::Icon::Critical);
    }

    void clearListKeepsTheLabels()
    {
        frmMain w;
        Prompt::setNextFileName(makeTest(m_dir->path(), "a.vlm", "Планеты"));
        w.mnuAddTest_Click();
        selectTitle(w, "Планеты");
        QCOMPARE(w.tema->text(), QStringLiteral("Тематика теста: Физика"));
        QTest::mouseClick(w.findChild<QPushButton *>("cmdClearSpis"), Qt::LeftButton);
        QCOMPARE(w.spis->count(), 0);
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("0"));
        // Clearing empties the list and stores the count "0", but the labels go on showing the
        // test selected last. The topic and author here are the ones makeTest writes when it is
        // given none.
        QCOMPARE(w.tema->text(), QStringLiteral("Тематика теста: Физика"));
        QCOMPARE(w.Author->text(), QStringLiteral(" Автор: Иванова А. П."));
        // The file a.vlm is still in the folder, so the message proves that the test selected
        // before clearing is no longer run.
        w.mnuBeginTest_Click();
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown()[0].text, kNotFound);
    }

    void keysOfTheWindow()
    {
        auto w = shownWindow();
        Prompt::setNextFileName(makeTest(m_dir->path(), "a.vlm", "Планеты"));
        QTest::keyClick(w.get(), Qt::Key_F1, Qt::ControlModifier); // add test
        QCOMPARE(w->spis->count(), 1);
        // With its file gone, a begun test ends in one message instead of opening a window, and
        // the number of messages counts how often a key began the test.
        QVERIFY(QFile::remove(w->b1));

        // Enter on the list begins the selected test; so does F12
        w->spis->setFocus();
        selectTitle(*w, "Планеты");
        QTest::keyClick(w->spis, Qt::Key_Return);
        QTest::keyClick(w.get(), Qt::Key_F12);
        QCOMPARE(Prompt::shown().size(), 2);
        QCOMPARE(Prompt::shown()[1].text, kNotFound);

        // a focused button takes Enter itself, as a default button would allow
        w->findChild<QPushButton *>("cmdAddNewTest")->setFocus();
        // Return is sent to the window while the button has the focus. A second file dialog and no
        // third message show that it pressed the button and did not begin the test that is still
        // selected.
        QTest::keyClick(w.get(), Qt::Key_Return); // the dialog is cancelled
        QCOMPARE(Prompt::fileDialogs().size(), 2);
        QCOMPARE(Prompt::shown().size(), 2);

        // Alt with the marked letter: "О&чистить список"
        altChe(w.get());
        QTRY_COMPARE(w->spis->count(), 0); // an access key clicks after a short animation

        QSignalSpy ended(w.get(), &frmMain::ended);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!w->isVisible());
    }

    void everyWayOfClosingEndsTheProgram_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("exit button") << 0;
        QTest::newRow("exit menu item") << 1;
        QTest::newRow("close box") << 2;
    }
    void everyWayOfClosingEndsTheProgram()
    {
        QFETCH(int, way);
        frmMain w;
        w.show();
        // The spy must exist before the window closes, or the signal is missed. Exactly one
        // emission is expected: the button and the menu item must not report the end once
        // themselves and again through the close they cause.
        QSignalSpy ended(&w, &frmMain::ended);
        if (way == 0)
            w.findChild<QPushButton *>("cmdEnd")->click();
        else if (way == 1)
            action(w, "mnuEnd")->trigger();
        else
            QVERIFY(w.close());
        QCOMPARE(ended.count(), 1);
    }

    void pupilModeDisablesTeacherCommands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("new test") << "mnuTestNew" << QKeySequence("Ctrl+N");
        QTest::newRow("edit test") << "mnuTestRedact" << QKeySequence("Ctrl+A");
        QTest::newRow("import") << "mnuTestImport" << QKeySequence("Ctrl+I");
        QTest::newRow("export") << "mnuTestExport" << QKeySequence("Ctrl+E");
        QTest::newRow("print") << "mnuTestPrint" << QKeySequence("Ctrl+P");
        QTest::newRow("results") << "mnuResultResult" << QKeySequence("F7");
        QTest::newRow("summary") << "mnuResultSummary" << QKeySequence("Shift+F7");
        QTest::newRow("options") << "mnuResultOptions" << QKeySequence("F11");
    }
    void pupilModeDisablesTeacherCommands()
    {
        QFETCH(QString, name);
        QFETCH(QKeySequence, keys);
        Prompt::setNextFileName(makeTest(m_dir->path(), "a.vlm", "Планеты"));
        auto w = shownWindow();
        w->mnuAddTest_Click();
        auto *command = w->findChild<QAction *>(name);
        // the command's own window is not wanted here, only whether it is reached
        QVERIFY(disconnect(command, &QAction::triggered, w.get(), nullptr));
        QSignalSpy triggered(command, &QAction::triggered);
        // The keys are sent twice, to the window and to the list, so the count is 2 before pupil
        // mode. It must still be 2 after the same pair is sent with the command disabled.
        QTest::keySequence(w.get(), keys);
        w->spis->setFocus(); // the list must not swallow Ctrl+A
        QTest::keySequence(w->spis, keys);
        QCOMPARE(triggered.count(), 2);

        w->setPupilMode(true);
        QVERIFY(w->pupilMode());
        QVERIFY(!command->isEnabled());
        QTest::keySequence(w.get(), keys);
        QTest::keySequence(w->spis, keys);
        QCOMPARE(triggered.count(), 2);

        auto *clear = w->findChild<QPushButton *>("cmdClearSpis");
        QVERIFY(!clear->isEnabled());
        // Pupil mode also blocks clearing by mouse and by access key. As success means that
        // nothing happens, there is no state to poll for and a fixed wait has to outlast the
        // animation. Both the list and the stored count are then checked.
        QTest::mouseClick(clear, Qt::LeftButton);
        altChe(w.get());
        QTest::qWait(300); // an access key would click after a short animation
        QCOMPARE(w->spis->count(), 1);
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("1"));
        // the pupil's own commands stay
        QVERIFY(action(*w, "mnuBeginTest")->isEnabled());
        QVERIFY(action(*w, "mnuAddTest")->isEnabled());
        QVERIFY(w->findChild<QPushButton *>("Комманда1")->isEnabled());
    }

    void doubleClickRunsTheTestToItsResult()
    {
        const QString path = QDir(m_dir->path()).filePath("astronomy.vlm");
        QVERIFY(QFile::copy(sampleTest("astronomy.vlm"), path));
        // Declared before the window, so it is destroyed after it: the window keeps a bare pointer
        // to it in services.store. The result then lands in this object, where the test can read
        // it.
        RecordingStore store;
        frmMain w;
        w.services.store = &store;
        Prompt::setNextFileName(path);
        w.mnuAddTest_Click();
        w.show();

        // The pupil signs in, answers every question with the first variant
        // and closes the result window.
        ModalDriver driver; // closes the result window and any other
        driver.actions["frmLogin"] = [](QWidget *modal) {
            modal->findChild<QLineEdit *>("txtlogin")->setText("Иван Петров");
            modal->findChild<QPushButton *>("cmdOK")->click();
        };
        driver.actions["frmtest"] = [](QWidget *modal) {
            // Clicking stops as soon as the window disappears. The sample has five questions, so
            // 50 clicks are ample, and the limit keeps a window that never closes from looping
            // forever.
            for (int i = 0; i < 50 && modal->isVisible(); ++i)
                modal->findChild<QPushButton *>("cmdNext")->click();
            if (modal->isVisible())
                modal->close(); // a run that never ends fails below rather than hangs
        };

        QListWidgetItem *item = w.spis->item(0);
        // visualItemRect() gives viewport coordinates, so the mouse events are sent to the
        // viewport and not to the list itself.
        const QPoint centre = w.spis->visualItemRect(item).center();
        // press, release, press, double click, release: what the platform sends
        QWidget *viewport = w.spis->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre);
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, centre, viewport->mapToGlobal(centre),
                                Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &doubleClick);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre);

        QCOMPARE(w.spis->currentItem(), item);
        QCOMPARE(w.tema->text(), QStringLiteral("Тематика теста: Астрономия"));
        QCOMPARE(w.b1, path);
        // No wait stands before this check: the three windows must have come and gone, in this
        // order, by the time the mouse events return.
        QCOMPARE(driver.seen, (QStringList{"frmLogin", "frmtest", "frmResult"}));
        QCOMPARE(store.records.size(), 1);
        QCOMPARE(store.records[0].pupilName, QStringLiteral("Иван Петров"));
        QCOMPARE(store.records[0].testTitle, QStringLiteral("Солнечная система"));
        QCOMPARE(store.records[0].questionCount, QStringLiteral("5"));
        QCOMPARE(store.records[0].rightCount, 2); // questions 4 and 5 have variant 1
    }

    // The real add-test dialog in pupil mode: nothing around the program can
    // be renamed, deleted or created from it, and a name of a file that does
    // not exist is passed on.
    void realAddDialogIsReadOnlyAndTakesAnyName()
    {
        const QString kept = makeTest(m_dir->path(), "kept.vlm", "Планеты");
        const QString missing = QDir(m_dir->path()).filePath("missing.vlm");
        frmMain w;
        w.setPupilMode(true);
        // Turns on real dialogs for this one call. The mode is shared by the whole program, so it
        // is restored right after the call and before the checks, where a failure would return
        // early and leave it off for later tests.
        Prompt::setTestMode(false);
        bool driven = false;
        QObject guard;
        onModal<QFileDialog>(&guard, [&](QFileDialog *d) {
            // Set first, so that the test fails if the dialog never came up. A failed QVERIFY in
            // this lambda leaves the lambda only; the code after mnuAddTest_Click() runs on.
            driven = true;
            QVERIFY(d->testOption(QFileDialog::ReadOnly));
            d->setDirectory(m_dir->path());
            // The model, the button and the boxes looked up here are children of Qt's own file
            // dialog. A native dialog has none of them, so these checks also show that the native
            // one is not used.
            auto *model = d->findChild<QFileSystemModel *>();
            QVERIFY(model);
            QVERIFY(model->isReadOnly());
            auto *newFolder = d->findChild<QToolButton *>("newFolderButton");
            QVERIFY(newFolder);
            QVERIFY(!newFolder->isEnabled());
            // The file model reads folders in the background, so the entry may appear a little
            // later and is polled for.
            QTRY_VERIFY(model->index(kept).isValid());
            QVERIFY(!model->setData(model->index(kept), "renamed.vlm"));
            // Delete is pressed with the file selected, the way a user would remove it from the
            // list. The file must survive this as well as the rename tried above.
            d->selectFile(kept);
            QTest::keyClick(d->findChild<QListView *>("listView"), Qt::Key_Delete);
            QVERIFY(QFile::exists(kept));
            auto *edit = d->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(edit);
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            edit->setFocus(); // as a user clicks into the box and types
            edit->clear();
            QTest::keyClicks(edit, missing);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        w.mnuAddTest_Click();
        Prompt::setTestMode(true);
        QVERIFY(driven);
        QVERIFY(QFile::exists(kept));
        QCOMPARE(w.b1, missing);
        QCOMPARE(w.spis->count(), 1);
        // The absent file has no title to read, so its item is blank and its path is stored under
        // an empty key, which is what the next line reads.
        QCOMPARE(w.spis->item(0)->text(), QString());
        QCOMPARE(ReadSetting("Tests", QString(), "none"), missing);
    }

    // A store that exists but cannot be read, or is not Velmora's, must not
    // open the teacher commands: its "Pass" would read as "0". A FIFO in
    // its place does not hold the start.
    void unreadableSettingsStartInPupilMode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder"
                                << "это папка, а не файл";
        QTest::newRow("empty file") << "empty"
                                    << "это не файл настроек Velmora";
        QTest::newRow("fifo") << "fifo"
                              << "это не обычный файл";
    }
    void unreadableSettingsStartInPupilMode()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Writing a value creates the settings file, so the row replaces a store that really
        // existed. It is removed first because neither a folder nor a FIFO can be made on a path
        // already taken.
        QCOMPARE(WriteSetting("Options", "Pass", "1"), QString());
        const QString path = SettingsFilePath();
        QVERIFY(QFile::remove(path));
        // The FIFO case is split in two: a platform without FIFOs skips the row, otherwise one is
        // made. The last branch opens a temporary QFile for writing, which leaves an empty file
        // that is closed again at the end of the statement.
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "fifo" && !testsystem::hasFifos())
            QSKIP(testsystem::kNoFifos);
        else if (kind == "fifo")
            QVERIFY(testsystem::makeFifo(path));
        else
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        frmMain w;
        QVERIFY(w.pupilMode());
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(Prompt::shown()[0].text, frmMain::unreadableSettingsMessage(reason));
        // The options window is closed to the user too, so pupil mode cannot be switched off from
        // there while the store is unreadable.
        QVERIFY(!action(w, "mnuResultOptions")->isEnabled());
    }

    // The information frame: a long topic takes two lines and a long author
    // one, each ending in "…", with the whole caption as tooltip.
    void longTopicAndAuthorAreElided_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("topicCut");
        QTest::addColumn<bool>("authorCut");
        QTest::newRow("short") << "Физика"
                               << "Иванова" << false << false;
        QTest::newRow("long topic of words")
            << QString("Физика атомного ядра и элементарных частиц для старших классов "
                       "средней школы с углублённым изучением")
            << "Иванова" << true << false;
        // Two hundred letters without a space cannot be broken between words, so the topic must be
        // split inside the word to fill its two lines.
        QTest::newRow("long words") << QString(200, u'Ж') << QString(120, u'Щ') << true << true;
        QTest::newRow("long author")
            << "Химия"
            << "Иванова Александра Петровна, учитель высшей категории, гимназия № 5" << false
            << true;
    }
    void longTopicAndAuthorAreElided()
    {
        QFETCH(QString, topic);
        QFETCH(QString, author);
        QFETCH(bool, topicCut);
        QFETCH(bool, authorCut);
        Prompt::setNextFileName(makeTest(m_dir->path(), "long.vlm", "Длинный", topic, author));
        frmMain w;
        w.show();
        w.mnuAddTest_Click();
        selectTitle(w, "Длинный");
        const auto *frame = w.findChild<QGroupBox *>("Рамка1");
        const struct
        {
            QLabel *label;
            QString caption;
            int lines;
            bool cut;
        } shown[] = {{w.tema, "Тематика теста: " + topic, 2, topicCut},
                     {w.Author, " Автор: " + author, 1, authorCut}};
        // The same checks run for both labels, with the number of lines as the difference. The
        // accessible name carries the full caption in either case, so a screen reader is not given
        // the shortened text.
        for (const auto &[label, caption, lines, cut] : shown) {
            const QString text = label->text();
            QCOMPARE(label->accessibleName(), caption);
            if (!cut) {
                QCOMPARE(text, caption);
                QCOMPARE(label->toolTip(), QString());
                continue;
            }
            QVERIFY2(text.endsWith(u'…'), qPrintable(text));
            QCOMPARE(label->toolTip(), caption);
            const QFontMetrics fm(label->font());
            // Lines are separated by a real line break in the text, not by word wrap of the label.
            // A cut topic must hold exactly one break and a cut author none.
            const QStringList parts = text.split(u'\n');
            QCOMPARE(parts.size(), lines);
            for (const QString &part : parts)
                QVERIFY2(fm.horizontalAdvance(part) <= label->width(), qPrintable(part));
            QVERIFY(label->geometry().right() < frame->width());
            // Height is checked with two pixels to spare, while the width of each line above must
            // fit exactly.
            QVERIFY(lines * fm.lineSpacing() <= label->height() + 2);
        }
    }
};

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
