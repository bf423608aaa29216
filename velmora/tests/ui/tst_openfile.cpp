// Test files handed to the main window, as a double click on a file does.
#include "shell/frmMain.h"
#include "testhelpers.h"

#include "common/prompt.h"
#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "shell/mdlMenu.h"
#include "shell/programfolder.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A test file handed over at start, as a double click hands it over.
class tst_openfile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Gives the recorded messages as one list, and the tests compare it whole, so an extra message
    // fails as surely as a missing one.
    static QStringList texts()
    {
        QStringList out;
        for (const Prompt::Shown &shown : Prompt::shown())
            out << shown.text;
        return out;
    }
    // An empty string stands for no selection, so comparing with QString() checks that nothing is
    // selected.
    static QString selected(const frmMain &w)
    {
        const QList<QListWidgetItem *> items = w.spis->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }
    void init()
    {
        // Each test gets a fresh folder for settings and program files, so tests listed by one
        // don't reach the next; the window is built later, in the test body.
        m_dir = std::make_unique<QTemporaryDir>();
        SetSettingsFolder(QDir(m_dir->path()).filePath("settings"));
        programfolder::setPath(m_dir->path());
        Prompt::clearRecord();
    }
    void cleanup()
    {
        // The settings folder is let go before m_dir.reset() deletes the directory it lies in.
        SetSettingsFolder(QString());
        m_dir.reset();
    }

    void addedOnceThenSelectedAnotherWithItsTitleRefused()
    {
        const QString planets = makeTest(m_dir->path(), "planets.vlm", "Планеты");
        // Has the same title as atoms.vlm, but is only written here and not opened until the last
        // step.
        makeTest(m_dir->path(), "other.vlm", "Атомы");
        frmMain w;
        w.show();
        w.openTestFile(
            makeTest(m_dir->path(), "atoms.vlm", "Атомы")); // listed first, not selected later
        w.openTestFile(planets);
        QVERIFY(texts().isEmpty());
        QCOMPARE(w.spis->count(), 2);
        QCOMPARE(selected(w), QStringLiteral("Планеты"));
        QCOMPARE(ReadSetting("Tests", "Планеты"), planets);
        QCOMPARE(w.tema->text(), QStringLiteral("Тематика теста: Физика")); // its info is shown

        // the same file again, however its path is written: its entry is
        // selected, with no word of renaming
        QVERIFY(QDir(m_dir->path()).mkdir("sub"));
        // The second spelling passes through sub, which is why that folder is created first;
        // filePath joins the parts without tidying them.
        for (const QString &again :
             {planets, QDir(m_dir->path()).filePath("./sub/../planets.vlm")}) {
            // Otherwise the entry would still be selected from the call before, and the check
            // below would pass even if openTestFile selected nothing.
            w.spis->clearSelection();
            w.openTestFile(again);
            QCOMPARE(texts(), QStringList());
            QCOMPARE(selected(w), QStringLiteral("Планеты"));
        }
        QCOMPARE(w.spis->count(), 2);
        QCOMPARE(ReadSetting("Options", "Tests"), QStringLiteral("2"));
        QCOMPARE(selected(w), QStringLiteral("Планеты"));

        // another file with a listed title is refused and selects nothing
        w.spis->clearSelection();
        Prompt::clearRecord();
        w.openTestFile(QDir(m_dir->path()).filePath("other.vlm"));
        QCOMPARE(texts(), QStringList{mdlMenu::duplicateMessage()});
        QCOMPARE(selected(w), QString());
    }

    void missingFileIsReported()
    {
        frmMain w;
        w.openTestFile(QDir(m_dir->path()).filePath("gone.vlm"));
        QCOMPARE(texts(), QStringList{frmMain::testNotFoundMessage()});
        // first() needs a list that isn't empty; the comparison above leaves the test when it
        // fails.
        QCOMPARE(Prompt::shown().first().caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.spis->count(), 0);
        QCOMPARE(ReadSetting("Options", "Tests", "0"), QStringLiteral("0"));
    }

    void relativePathIsStoredWhole()
    {
        makeTest(m_dir->path(), "planets.vlm", "Планеты");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        frmMain w;
        w.openTestFile(QStringLiteral("planets.vlm"));
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the process in a folder that cleanup removes.
        QDir::setCurrent(before);
        QCOMPARE(ReadSetting("Tests", "Планеты"), QDir(m_dir->path()).filePath("planets.vlm"));
        QCOMPARE(selected(w), QStringLiteral("Планеты"));
    }
};

QTEST_MAIN(tst_openfile)
#include "tst_openfile.moc"
