// The system's reasons in Russian, from errno, Qt's texts and a real file.
#include "system/systemreason.h"
#include "testsystem.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

// Checks the three ways into the translation: an errno number, a message text and a file object
// whose open failed.
class tst_systemreason : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is used twice, as a number and as the system's own text for that number.
    void commonReasonsInRussian_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("russian");
        QTest::newRow("no permission") << EACCES << "нет прав доступа";
        QTest::newRow("disk full") << ENOSPC << "на диске нет свободного места";
        QTest::newRow("not found") << ENOENT << "файл или папка не найдены";
        QTest::newRow("is a folder") << EISDIR << "это папка, а не файл";
        QTest::newRow("symbolic-link loop")
            << ELOOP << "символические ссылки в пути замкнуты в петлю";
        QTest::newRow("i/o error") << EIO << "ошибка чтения или записи на диске";
        QTest::newRow("folder not empty") << ENOTEMPTY << "папка не пуста";
        QTest::newRow("too many open files") << EMFILE << "открыто слишком много файлов";
    }
    void commonReasonsInRussian()
    {
        QFETCH(int, error);
        QFETCH(QString, russian);
        QCOMPARE(systemreason::fromErrno(error), russian);
        // as a file's errorString() carries it
        QCOMPARE(systemreason::fromText(QString::fromLocal8Bit(std::strerror(error))), russian);
    }

    void qtTextsAndOthers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("russian");
        QTest::newRow("open a folder") << "file to open is a directory"
                                       << "это папка, а не файл";
        QTest::newRow("save over a folder") << "Filename refers to a directory"
                                            << "это папка, а не файл";
        // The path stands in the middle of the message, so comparing whole strings wouldn't
        // recognise it.
        QTest::newRow("read-only file") << "Existing file /x is not writable"
                                        << "нет прав на запись";
        // A text without a translation comes back unchanged, so the user still sees some reason.
        QTest::newRow("unknown stays") << "Writing canceled by application"
                                       << "Writing canceled by application";
        QTest::newRow("empty") << ""
                               << "";
    }
    void qtTextsAndOthers()
    {
        QFETCH(QString, text);
        QFETCH(QString, russian);
        QCOMPARE(systemreason::fromText(text), russian);
    }

    void realFileError()
    {
        QTemporaryDir dir;
        // The folder "absent" is never created, so there is no place for the file and open() fails
        // with "not found".
        QSaveFile file(dir.filePath("absent/test.vlm"));
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QCOMPARE(systemreason::of(file), QStringLiteral("файл или папка не найдены"));
        // two links that lead to each other
        if (!testsystem::hasSymlinks())
            QSKIP(testsystem::kNoSymlinks);
        // link() takes the target first and the new name second: a.vlm points to b.vlm, which
        // doesn't exist yet. The next call makes b.vlm point back to a.vlm, so opening either one
        // never reaches a file. The part above needs no links and runs before the skip.
        QVERIFY(QFile::link(dir.filePath("b.vlm"), dir.filePath("a.vlm")));
        QVERIFY(QFile::link(dir.filePath("a.vlm"), dir.filePath("b.vlm")));
        QFile loop(dir.filePath("a.vlm"));
        QVERIFY(!loop.open(QIODevice::ReadOnly));
        QCOMPARE(systemreason::of(loop),
                 QStringLiteral("символические ссылки в пути замкнуты в петлю"));
    }
};

QTEST_GUILESS_MAIN(tst_systemreason)
#include "tst_systemreason.moc"
