// The start folder: first start, the pupils' files kept, and tables given at start.
#include "Form1.h"
#include "prompt.h"
#include "startfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace Prompt = grelfin::Prompt;
namespace startfiles = grelfin::startfiles;

namespace {
// Every file under folder with a digest of its bytes and its time, in order.
QStringList snapshot(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray digest;
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        out << QDir(folder).relativeFilePath(path) + u' ' + QString::fromLatin1(digest) + u' ' +
                   it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
    }
    out.sort();
    return out;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

// An installed program's start folder: found, filled once, never overwritten;
// and a table handed over at start.
class tst_startfiles : public QObject
{
    Q_OBJECT

    const QString m_data = QStringLiteral(GRELFIN_START_DATA);

private Q_SLOTS:
    void initTestCase() { Prompt::setTestMode(true); }

    void installedDataFolder()
    {
        // the program's folder and its installed files, as each system lays them out
#ifdef Q_OS_WIN
        const QString bin = QStringLiteral("Grelfin"), share = QStringLiteral("Grelfin/data");
#else
        const QString bin = QStringLiteral("usr/bin"), share = QStringLiteral("usr/share/grelfin");
#endif
        QTemporaryDir root;
        QDir dir(root.path());
        QVERIFY(dir.mkpath(bin) && dir.mkpath(share) && dir.mkpath("app"));
        QVERIFY(write(dir.filePath(share + "/tr35.bmp"), "BM"));
        QVERIFY(write(dir.filePath("app/tr35.bmp"), "BM"));
        QCOMPARE(startfiles::installedDataFolder(dir.filePath(bin)), dir.filePath(share));
        // a start folder of its own (the build tree): today's behaviour
        QCOMPARE(startfiles::installedDataFolder(dir.filePath("app")), QString());
        // nothing installed beside it either
        QCOMPARE(startfiles::installedDataFolder(root.path()), QString());
    }

    void firstStartFillsASecondChangesNothing()
    {
        QTemporaryDir home;
        const QString own = QDir(home.path()).filePath("Grelfin");
        QCOMPARE(startfiles::fill(m_data, own), QString());
        // exactly what the program ships, byte for byte
        QStringList shipped = snapshot(m_data);
        QStringList copied = snapshot(own);
        for (QStringList *list : {&shipped, &copied})
            for (QString &line : *list)
                line = line.section(u' ', 0, 1);
        QCOMPARE(copied, shipped);
        QVERIFY(QFileInfo(QDir(own).filePath("pic")).isWritable());

        const QStringList before = snapshot(own);
        QCOMPARE(startfiles::fill(m_data, own), QString());
        QCOMPARE(snapshot(own), before);
    }

    void pupilsFilesAreNeverReplaced()
    {
        QTemporaryDir home;
        const QString own = home.path();
        QVERIFY(QDir(own).mkpath("pict"));
        QVERIFY(write(QDir(own).filePath("pic"), "mine\r\n"));
        QVERIFY(write(QDir(own).filePath("pict/house.kpt"), QByteArray(6, '\0')));
        QCOMPARE(startfiles::fill(m_data, own), QString());
        QFile pic(QDir(own).filePath("pic"));
        QVERIFY(pic.open(QIODevice::ReadOnly));
        QCOMPARE(pic.readAll(), QByteArray("mine\r\n"));
        QCOMPARE(QFileInfo(QDir(own).filePath("pict/house.kpt")).size(), 6);
        // a missing program file comes back; samples only go into a new pict folder
        QVERIFY(QFileInfo::exists(QDir(own).filePath("tr11.bmp")));
        QVERIFY(QFileInfo::exists(QDir(own).filePath("Plotvik.hlp")));
        QCOMPARE(QDir(own).entryList({"*.kpt"}, QDir::Files).size(), 0);
        QCOMPARE(QDir(QDir(own).filePath("pict")).entryList(QDir::Files), QStringList{"house.kpt"});
    }

    void tableInThePictFolderKeepsTheLoadRule()
    {
        QTemporaryDir start;
        QCOMPARE(startfiles::fill(m_data, start.path()), QString());
        QVERIFY(QDir::setCurrent(start.path()));
        // out of it before it goes: Windows keeps a current folder
        const auto leave = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
        Prompt::clearRecord();
        Form1 form;
        form.LoadTableFile(QDir(start.path()).filePath("pict/boat.kpt"));
        QCOMPARE(form.drawing().BaseName, QStringLiteral("boat"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Рисуем по координатам. Файл boat"));
    }

    void folderThatCannotBeMadeIsReported()
    {
        QTemporaryDir home;
        const QString file = QDir(home.path()).filePath("file");
        QVERIFY(write(file, "x"));
        const QString failure = startfiles::fill(m_data, file + "/Grelfin");
        QVERIFY2(failure.contains("Не удалось создать папку"), qPrintable(failure));
    }

    void tableGivenAtStartLoads_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("nothing drawn") << false;
        QTest::newRow("unsaved points: the save question first") << true;
    }
    void tableGivenAtStartLoads()
    {
        QFETCH(bool, unsaved);
        QTemporaryDir start;
        QCOMPARE(startfiles::fill(m_data, start.path()), QString());
        QVERIFY(QDir::setCurrent(start.path()));
        // out of it before it goes: Windows keeps a current folder
        const auto leave = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
        QTemporaryDir elsewhere;
        const QString fish = QDir(elsewhere.path()).filePath("fish.kpt");
        QVERIFY(QFile::copy(QDir(m_data).filePath("pict/fish.kpt"), fish));
        Prompt::clearRecord();
        Form1 form;
        if (unsaved) {
            QAbstractItemModel *model = form.findChild<QTableView *>("StringGrid1")->model();
            model->setData(model->index(0, 0), "1");
            model->setData(model->index(0, 1), "2");
            form.drawing().Modified = true;
            form.drawing().FirstEmptyRow = 2;
            Prompt::setNextAnswer(QMessageBox::Cancel);
        }
        form.LoadTableFile(fish);
        QStringList shown;
        for (const Prompt::Shown &s : Prompt::shown())
            shown << s.text;
        QCOMPARE(shown, unsaved ? QStringList{Form1::saveQuestionText()} : QStringList());
        QVERIFY(Prompt::fileDialogs().isEmpty());
        QCOMPARE(form.drawing().CountPoints(), 14);
        QVERIFY(!form.drawing().Modified);
        // named by its own name, though it lies outside the pict folder
        QCOMPARE(form.windowTitle(), QStringLiteral("Рисуем по координатам. Файл fish"));
        QCOMPARE(form.drawing().BaseName, QStringLiteral("fish"));

        // a file that is not there is reported and leaves the table as it was
        Prompt::clearRecord();
        form.LoadTableFile(QDir(elsewhere.path()).filePath("gone.kpt"));
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(form.drawing().CountPoints(), 14);
    }
};

QTEST_MAIN(tst_startfiles)
#include "tst_startfiles.moc"
