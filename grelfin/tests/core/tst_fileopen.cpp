// Opening outside files: regular files only, a FIFO refused, reasons in Russian.
#include "drawing.h"
#include "fileopen.h"
#include "help3.h"
#include "kptfile.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "testsystem.h"
#include <cerrno>

using grelfin::Drawing;

// Every reader of an outside file takes only regular files, and tells the
// system's common reasons in Russian.
class tst_FileOpen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Files of all rows land in the one m_dir, so every name used with this must be unique within
    // the class.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool makeFifo(const QString &name) const { return testsystem::makeFifo(path(name)); }

private Q_SLOTS:
    void reasons_data()
    {
        QTest::addColumn<QString>("system");
        // The first column is what the system says, the second what systemReason() must make of
        // it.
        QTest::addColumn<QString>("russian");
        // the text the system gives: on Windows its own message where it has one
        const auto qt_error_string = [](int code) {
            // The lambda hides Qt's function of the same name inside this method. last() needs a
            // list that is not empty.
            return grelfin::platform::systemTexts(code).last();
        };
        QTest::newRow("no permission") << qt_error_string(EACCES) << "нет прав доступа";
        QTest::newRow("disk full") << qt_error_string(ENOSPC) << "на диске нет свободного места";
        QTest::newRow("not found") << qt_error_string(ENOENT) << "файл или папка не найдены";
        QTest::newRow("is a folder") << qt_error_string(EISDIR) << "это папка, а не файл";
        QTest::newRow("read-only disk")
            << qt_error_string(EROFS) << "диск доступен только для чтения";
        QTest::newRow("symbolic-link loop")
            << qt_error_string(ELOOP) << "символические ссылки в пути замкнуты в петлю";
        // A text without a translation must come back unchanged, so the user still gets some
        // reason.
        QTest::newRow("unknown text stays") << "Something else"
                                            << "Something else";
    }
    void reasons()
    {
        QFETCH(QString, system);
        QFETCH(QString, russian);
        QCOMPARE(grelfin::systemReason(system), russian);
    }

    // An empty reason stands for success. The kind chooses what is prepared on disk and is also
    // part of the file name.
    void openRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("regular file") << "file"
                                      << "";
        QTest::newRow("missing") << "missing"
                                 << "файл или папка не найдены";
        QTest::newRow("folder") << "folder"
                                << "это папка, а не файл";
        QTest::newRow("FIFO") << "fifo"
                              << "это не обычный файл";
        QTest::newRow("device") << "device"
                                << "это не обычный файл";
    }
    // Each kind gets a name of its own, such as "open-fifo", so rows do not meet in the shared
    // folder. For "missing" and "device" nothing is created.
    void openRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString name = "open-" + kind;
        if (kind == "file") {
            // This QFile lives only in this branch: its destructor flushes and closes it, so "abc"
            // is on disk before the file is opened for reading below.
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("abc");
        } else if (kind == "folder") {
            QVERIFY(QDir(m_dir.path()).mkdir(name));
        } else if (kind == "fifo") {
            if (!testsystem::hasFifos())
                QSKIP(testsystem::kNoFifos);
            QVERIFY(makeFifo(name));
        }
        QFile file;
        // The device is a path of the system, not one inside m_dir.
        const QString at = kind == "device" ? testsystem::endlessDevice() : path(name);
        QCOMPARE(grelfin::openRegularFile(file, at), reason);
        // The file must be open exactly when no reason is given, so a caller can rely on either
        // sign. A refused folder, FIFO or device may not stay open behind its message.
        QCOMPARE(file.isOpen(), reason.isEmpty());
        if (file.isOpen())
            QCOMPARE(file.readAll(), QByteArray("abc"));
    }

    // A FIFO with no writer would hold an ordinary open for ever.
    void fifoIsRefusedByEveryReader_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow(".kpt") << "kpt";
        QTest::newRow("pic") << "pic";
        QTest::newRow("Plotvik.hlp") << "hlp";
    }
    // A reader that opened the FIFO in the ordinary way would show up here as a test that hangs,
    // not as a failed compare.
    void fifoIsRefusedByEveryReader()
    {
        QFETCH(QString, reader);
        if (!testsystem::hasFifos())
            QSKIP(testsystem::kNoFifos);
        // A fresh folder for each row, holding nothing but the FIFO under the name that reader
        // looks for.
        QTemporaryDir start;
        const auto fifo = [&](const QString &name) {
            return testsystem::makeFifo(start.filePath(name));
        };
        QString message;
        if (reader == "kpt") {
            QVERIFY(fifo("pipe.kpt"));
            grelfin::kpt::Contents contents;
            message = grelfin::kpt::load(start.filePath("pipe.kpt"), &contents);
        } else if (reader == "pic") {
            QVERIFY(fifo("pic"));
            Drawing drawing;
            // readPicFile() takes no path: it finds "pic" through StartFolder, so this must be set
            // first.
            drawing.StartFolder = start.path();
            message = drawing.readPicFile();
            // After the refusal no base name may be set, and the message has to say that something
            // is unknown ("неизвестно").
            QCOMPARE(drawing.BaseName, QString());
            QVERIFY(message.contains("неизвестно"));
        } else {
            QVERIFY(fifo(help3::fileName()));
            help3 help;
            // A marker line put in beforehand: a refused load must leave the old help text in
            // place, not clear it.
            help.HelpLines = QStringList{"kept"};
            message = help.LoadHelpTopic(start.path());
            QCOMPARE(help.HelpLines, QStringList{"kept"});
        }
        // All three readers must pass on the same reason that openRegularFile() gives for a FIFO.
        // The « is not part of that reason, so it shows that the reader added words of its own
        // around it.
        QVERIFY2(message.contains("это не обычный файл"), qPrintable(message));
        QVERIFY2(message.contains(u'«'), qPrintable(message));
    }
};

// No window or font is needed, so a plain core application will do.
QTEST_GUILESS_MAIN(tst_FileOpen)
#include "tst_fileopen.moc"
