// The ".kpt" and "pic" files: bytes, round trips, damaged files and failed writes.
#include "drawing.h"
#include "fulldisk.h"
#include "kptfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "testsystem.h"
#include <csignal>

using grelfin::Drawing;
using grelfin::PointTable;
namespace kpt = grelfin::kpt;

namespace {
// A device that accepts n bytes and then fails.
class FailingDevice : public QIODevice
{
public:
    // Opens itself, so a test can hand it straight to kpt::write, which needs a device ready for
    // writing.
    explicit FailingDevice(qint64 capacity) : m_capacity(capacity) { open(WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        // A chunk that would pass the capacity is refused whole and m_written stays as it was.
        // With a capacity of 10, a first 6 bytes fit and the next 6 fail, because 12 > 10; 12
        // bytes in one call fail at once.
        if (m_written + len > m_capacity)
            return -1;
        m_written += len;
        return len;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

// Gives the exact bytes kpt::write makes of the triples, with nothing added: one triple gives 6
// bytes and no trailer. tooManyTriplesLoadsFirst255 relies on this to join single triples into one
// long file.
QByteArray bytesOf(const QList<kpt::Triple> &triples)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The writer returns an error text, and an empty one means success. A helper that returns a
    // value cannot use QVERIFY, so a failure ends the run here.
    if (!kpt::write(&buffer, triples).isEmpty())
        qFatal("a memory buffer refused the triples");
    return buffer.data();
}

// What a device holding bytes reads as; the device itself never fails.
kpt::Contents readBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kpt::Contents contents;
    // The returned text is for device errors only. Damage in the bytes themselves comes back in
    // the truncated and tooLong flags of the contents, so it does not stop the test here.
    if (const QString error = kpt::read(&buffer, &contents); !error.isEmpty())
        qFatal("reading a buffer failed: %s", qPrintable(error));
    return contents;
}

// Table rows count from 1 and list entries from 0. value() yields an empty string past the end of
// a row, so {"1", "1"} is a valid row with an empty marker.
void fill(PointTable &table, const QList<QStringList> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        table.setRow(r + 1, rows[r].value(0), rows[r].value(1), rows[r].value(2));
}

// Reads back only the rows that CountPoints() covers, and that count ends at the first empty X.
// Text left below that row does not show up here and needs a check of its own.
QList<QStringList> rowsOf(const PointTable &table)
{
    QList<QStringList> rows;
    for (int r = 1; r <= table.CountPoints(); ++r)
        rows.append({table.cell(r, 0), table.cell(r, 1), table.cell(r, 2)});
    return rows;
}
} // namespace

// Each test, and each data row of a test, gets a new Drawing from init(), but the temporary folder
// lasts for the whole run. Files left there are seen by later tests, so a test that creates "pic"
// removes it again: picFile() starts by expecting none.
class tst_KptFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_start;
    // Owned by the fixture: created in init(), deleted in cleanup().
    Drawing *m_drawing = nullptr;

    QString pict(const QString &name) const { return m_start.filePath("pict/" + name); }

private Q_SLOTS:
    // Runs before every data row, so "pict" usually exists already; mkpath accepts that.
    // StartFolder has to point into the temporary folder because the drawing reads and writes
    // "pic" there.
    void init()
    {
        QVERIFY(m_start.isValid());
        QDir(m_start.path()).mkpath("pict");
        m_drawing = new Drawing;
        m_drawing->StartFolder = m_start.path();
    }
    void cleanup() { delete m_drawing; }

    // Fixes the byte layout: a triple is X, Y and marker, each a 16-bit number with its low byte
    // first, and coordinates are doubled. So 3.5 is stored as 7 (0700) and -1 as -2 (FEFF). The
    // two rows make three triples, the last being the trailer taken from the empty closing row.
    void exampleBytes()
    {
        PointTable table;
        fill(table, {{"1", "2", "+"}, {"3.5", "-1", ""}});
        QList<kpt::Triple> triples;
        QCOMPARE(kpt::triplesForTable(table, table.CountPoints(), &triples), QString());
        QCOMPARE(bytesOf(triples), QByteArray::fromHex("020004000100"
                                                       "0700FEFF0000"
                                                       "000000000000"));
    }

    // Each expected list ends with the trailer, which is made from the closing row, the first one
    // with an empty X. A table of n points without "-" rows therefore gives n + 1 triples.
    void triplesOfRows_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<kpt::Triple>>("triples");
        using T = kpt::Triple;
        // Doubling comes first, then the fraction is dropped without rounding: 2.3 gives 4.6 and
        // 4, -0.4 gives -0.8 and 0, -1.3 gives -2.6 and -2, 0.75 gives 1.5 and 1. The marker "x"
        // gets code 1, the same as "+".
        QTest::newRow("half units cut toward zero")
            << QList<QStringList>{{"2.3", "-0.4", ""}, {"-1.3", "0.75", "x"}}
            << QList<T>{{4, 0, 0}, {-2, 1, 1}, {0, 0, 0}};
        // "." has code 2. A row marked "-" is a point in the table but gets no triple, so the
        // second row is missing and the third follows the first directly.
        QTest::newRow("dot and dash markers")
            << QList<QStringList>{{"1", "1", "."}, {"2", "2", "-"}, {"3", "3", ""}}
            << QList<T>{{2, 2, 2}, {6, 6, 0}, {0, 0, 0}};
        // Row 2 has no X, so the count is 1 and the row becomes the trailer: X is 0, Y 4 is stored
        // as 8 and "." as 2.
        QTest::newRow("closing row keeps its Y and marker")
            << QList<QStringList>{{"1", "1", "+"}, {"", "4", "."}}
            << QList<T>{{2, 2, 1}, {0, 8, 2}};
        // a "-" on the closing row still gives a trailer, so the last point survives
        QTest::newRow("dash on the closing row")
            << QList<QStringList>{{"1", "1", "+"}, {"", "", "-"}} << QList<T>{{2, 2, 1}, {0, 0, 1}};
        // Doubled, these are -32768 and 32767, the two ends of a 16-bit signed number.
        // outOfRangeIsRefused tries the values half a unit beyond.
        QTest::newRow("storable extremes") << QList<QStringList>{{"-16384", "16383.5", ""}}
                                           << QList<T>{{-32768, 32767, 0}, {0, 0, 0}};
    }
    void triplesOfRows()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<kpt::Triple>, triples);
        PointTable table;
        fill(table, rows);
        QList<kpt::Triple> made;
        // The count passed in leaves out the closing row; the trailer is made from the row after
        // it.
        QCOMPARE(kpt::triplesForTable(table, table.CountPoints(), &made), QString());
        QCOMPARE(made, triples);
    }

    // 16384 doubles to 32768 and -16384.5 to -32769, each one step outside 16 bits. The message
    // names the row, counted from 1, and the closing row is checked too, although it is not a
    // point.
    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("named");
        QTest::newRow("X too large")
            << QList<QStringList>{{"1", "1"}, {"16384", "0"}} << "Строка 2";
        QTest::newRow("Y too small") << QList<QStringList>{{"-16384.5", "0"}} << "Строка 1";
        QTest::newRow("closing row Y")
            << QList<QStringList>{{"1", "1"}, {"", "99999"}} << "Строка 2";
    }
    // A refused save must have no side effects: the file already at that path keeps its content,
    // and the drawing keeps its base name and stays modified.
    void outOfRangeIsRefused()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, named);
        fill(m_drawing->table(), rows);
        QFile old(pict("big.kpt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        m_drawing->BaseName = "before";
        m_drawing->Modified = true;
        // As in the other tests that save, the count is taken before saveTo(). It is 2, 1 and 1
        // for the three data rows, so the refusal comes from the values and not from an empty
        // table.
        QVERIFY(m_drawing->countForSave() >= 1);
        const QString failure = m_drawing->saveTo(pict("big.kpt"));
        QVERIFY2(failure.startsWith(named), qPrintable(failure));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        QCOMPARE(m_drawing->BaseName, QString("before"));
        QVERIFY(m_drawing->Modified);
    }

    // Three ways to fail: a device that runs full (two triples need 12 bytes and it takes 10), a
    // parent folder that does not exist and is not created by save(), and a path that names a
    // folder.
    void failedWritesReport()
    {
        FailingDevice device(10);
        QVERIFY(!kpt::write(&device, {{1, 1, 1}, {2, 2, 0}}).isEmpty());
        QVERIFY(!kpt::save(m_start.filePath("missing/a.kpt"), {{1, 1, 1}}).isEmpty());
        QVERIFY(!kpt::save(m_start.filePath("pict"), {{1, 1, 1}}).isEmpty()); // a folder
    }

    void fullDiskKeepsOldFile()
    {
        // a file size limit makes the write stop part way, as a full disk would
        const QString path = m_start.filePath("pict/full.kpt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QList<kpt::Triple> triples;
        // 200 triples come to 1200 bytes, well past the limit of 256 set below, so the write
        // cannot finish.
        for (int i = 0; i < 200; ++i) {
            triples.append({int16_t(i), int16_t(-i), 0});
        }
        if (!testsystem::FileSizeLimit::available())
            QSKIP(testsystem::kNoSizeLimit);
        testsystem::FileSizeLimit limit(256);
        QVERIFY(limit.active());
        const QString failure = kpt::save(path, triples);
        // Lifted before any check on the result, so that only the save runs under the limit.
        limit.lift();
        QVERIFY(!failure.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The write failed part way, yet the old content must be whole. A save that emptied or
        // overwrote the target before the new bytes were complete would fail here.
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void readDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("triples");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("empty") << QByteArray() << 0 << false << false;
        QTest::newRow("one triple") << QByteArray(6, 0) << 1 << false << false;
        // 16 bytes are two whole triples and 4 bytes over. The whole ones are kept and the rest
        // only sets the truncated flag.
        QTest::newRow("ends inside a triple") << QByteArray(16, 1) << 2 << true << false;
        // 256 triples are the most a reader keeps: 255 points, which fill the table, and the
        // trailer. One more is dropped and sets tooLong, while truncated stays false.
        QTest::newRow("256 triples") << QByteArray(256 * 6, 0) << 256 << false << false;
        QTest::newRow("257 triples") << QByteArray(257 * 6, 0) << 256 << false << true;
    }
    void readDamagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, triples);
        QFETCH(bool, truncated);
        QFETCH(bool, tooLong);
        const kpt::Contents result = readBytes(bytes);
        QCOMPARE(result.triples.size(), triples);
        QCOMPARE(result.truncated, truncated);
        QCOMPARE(result.tooLong, tooLong);
    }

    void loadIntoTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<bool>("noted");
        // The same bytes that exampleBytes() expects from the writer, so writing and reading are
        // held to one format.
        const QByteArray example = QByteArray::fromHex("020004000100"
                                                       "0700FEFF0000"
                                                       "000000000000");
        QTest::newRow("the example")
            << example << QList<QStringList>{{"  1.0", "  2.0", "+"}, {"  3.5", " -1.0", ""}}
            << false;
        QTest::newRow("empty file") << QByteArray() << QList<QStringList>{} << false;
        // The last triple of an undamaged file is always taken as the trailer. With only one
        // triple there is nothing left to be a point, and that is not worth a note.
        QTest::newRow("one triple") << example.left(6) << QList<QStringList>{} << false;
        // left(18) keeps exactly three triples. The first has marker code 7, which loads as "+"
        // just as 1 does, while 2 loads as ".".
        QTest::newRow("other marker codes")
            << QByteArray::fromHex("0200020007000400040002000000000000000000").left(18)
            << QList<QStringList>{{"  1.0", "  1.0", "+"}, {"  2.0", "  2.0", "."}} << false;
        // the whole triples of a cut file are all points: its trailer is lost
        QTest::newRow("ends inside a triple")
            << example.left(16)
            << QList<QStringList>{{"  1.0", "  2.0", "+"}, {"  3.5", " -1.0", ""}} << true;
    }
    // Starts from a modified drawing with ten filled rows, so that every value checked afterwards
    // has to come from the load itself.
    void loadIntoTable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, rows);
        QFETCH(bool, noted);
        // earlier content must not survive below the loaded rows
        for (int r = 1; r <= 10; ++r)
            m_drawing->table().setRow(r, "9", "9", "+");
        QFile file(pict("load.kpt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        m_drawing->Modified = true;

        const QString note = m_drawing->loadFrom(pict("load.kpt"));
        QCOMPARE(!note.isEmpty(), noted);
        QCOMPARE(rowsOf(m_drawing->table()), rows);
        // rowsOf() stops at the first empty X and would miss an old Y left in the row below, so
        // that cell is looked at directly.
        QCOMPARE(m_drawing->table().cell(rows.size() + 1, 1), QString());
        // Both row positions end up just below the last loaded point: 3 after two points, 1 after
        // an empty file.
        QCOMPARE(m_drawing->FirstEmptyRow, rows.size() + 1);
        QCOMPARE(int(m_drawing->NextRow), rows.size() + 1);
        QCOMPARE(m_drawing->BaseName, QString("load"));
        QCOMPARE(m_drawing->caption(), QString("Рисуем по координатам. Файл load"));
        QCOMPARE(m_drawing->countLabel(), Drawing::countText(rows.size()));
        QVERIFY(!m_drawing->Modified);
    }

    void tooManyTriplesLoadsFirst255()
    {
        QByteArray bytes;
        // The X values run 0, 1, 2 and so on in half units, so each row can be told by its X. Row
        // 255 holds t = 254, which reads as 127.0.
        for (int t = 0; t < 300; ++t)
            bytes += bytesOf({{int16_t(t), 2, 0}});
        QFile file(pict("long.kpt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(!m_drawing->loadFrom(pict("long.kpt")).isEmpty());
        QCOMPARE(m_drawing->CountPoints(), 255);
        QCOMPARE(m_drawing->table().cell(255, 0), QString("127.0"));
    }

    // The typed "1" must still stand as typed. A load that cleared or reformatted the table before
    // opening the file would fail here.
    void missingFileChangesNothing()
    {
        m_drawing->table().setRow(1, "1", "1", "");
        m_drawing->BaseName = "kept";
        QVERIFY(!m_drawing->loadFrom(pict("none.kpt")).isEmpty());
        QCOMPARE(m_drawing->table().cell(1, 0), QString("1"));
        QCOMPARE(m_drawing->BaseName, QString("kept"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QList<QStringList>>("typed");
        QTest::addColumn<QList<QStringList>>("loaded");
        QList<QStringList> full, fullLoaded;
        // Fills all 255 rows with values ending in .5, which half units store exactly: X runs from
        // -19.5 to 19.5 and Y from -31.5 to 0.5. No closing row remains inside the table, yet the
        // file still gets its trailer, 256 triples in all.
        for (int r = 1; r <= 255; ++r) {
            const double x = (r % 40) - 20 + 0.5;
            const double y = -(r % 33) + 0.5;
            full.append({QString::number(x), QString::number(y), r % 7 == 1 ? "+" : ""});
            fullLoaded.append(
                {PointTable::coordinateText(x), PointTable::coordinateText(y), full.last()[2]});
        }
        QTest::newRow("255 points") << full << fullLoaded;
        // Three rows are counted for saving but only two are stored, so the file has 6 * (2 + 1) =
        // 18 bytes.
        QTest::newRow("dash rows drop out")
            << QList<QStringList>{{"1", "1", "+"}, {"2", "2", "-"}, {"3", "1", ""}}
            << QList<QStringList>{{"  1.0", "  1.0", "+"}, {"  3.0", "  1.0", ""}};
        // 2.3 is stored as 4 and comes back as 2.0, and -0.4 is stored as 0. The marker "x" is
        // stored as 1 and so returns as "+".
        QTest::newRow("typed values reload in half units")
            << QList<QStringList>{{"2.3", "-0.4", "x"}, {"1", "1", ""}}
            << QList<QStringList>{{"  2.0", "  0.0", "+"}, {"  1.0", "  1.0", ""}};
    }
    void roundTrip()
    {
        QFETCH(QList<QStringList>, typed);
        QFETCH(QList<QStringList>, loaded);
        fill(m_drawing->table(), typed);
        QCOMPARE(m_drawing->countForSave(), typed.size());
        QCOMPARE(m_drawing->saveTo(pict("trip.kpt")), QString());
        QCOMPARE(QFileInfo(pict("trip.kpt")).size(), 6 * (loaded.size() + 1));
        // Saving and loading use the same drawing, so the table is emptied first; otherwise a load
        // that did nothing could pass.
        m_drawing->table().clearRows(1, 255);
        QCOMPARE(m_drawing->loadFrom(pict("trip.kpt")), QString());
        QCOMPARE(rowsOf(m_drawing->table()), loaded);
    }

    void saveNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("extension added") << "pict/house"
                                         << "pict/house.kpt"
                                         << "house";
        // A name ending in "kpt" is written as it stands, even without a dot, while "house" gets
        // ".kpt" added.
        QTest::newRow("name with kpt") << "pict/mykpt"
                                       << "pict/mykpt"
                                       << "mykpt";
        QTest::newRow("extension given") << "pict/boat.kpt"
                                         << "pict/boat.kpt"
                                         << "boat";
        // Only the base name is cut, to 12 characters: "averylongname" has 13 and loses its last
        // letter. The file on disk keeps its full name.
        QTest::newRow("long name") << "pict/averylongname.kpt"
                                   << "pict/averylongname.kpt"
                                   << "averylongnam";
    }
    void saveNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, baseName);
        fill(m_drawing->table(), {{"1", "1", ""}});
        m_drawing->Modified = true;
        m_drawing->countForSave();
        QCOMPARE(m_drawing->saveTo(m_start.filePath(chosen)), QString());
        QVERIFY(QFile::exists(m_start.filePath(written)));
        QCOMPARE(m_drawing->BaseName, baseName);
        QCOMPARE(m_drawing->caption(), "Рисуем по координатам. Файл " + baseName);
        QVERIFY(!m_drawing->Modified);
    }

    // The name is taken by position: the path is cut before ".kpt", then the length of the start
    // folder plus 6 for "/pict/" is skipped, and at most 12 characters are kept. For
    // "/home/u/draw" 18 characters are skipped.
    void baseNameDerivation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("inside pict") << "/home/u/draw/pict/house.kpt"
                                     << "/home/u/draw"
                                     << "house";
        QTest::newRow("no extension") << "/home/u/draw/pict/mykpt"
                                      << "/home/u/draw"
                                      << "mykpt";
        QTest::newRow("cut to 12") << "/d/pict/abcdefghijklmnop.kpt"
                                   << "/d"
                                   << "abcdefghijkl";
        // The same 18 characters are skipped although the path does not lie in the start folder,
        // which leaves "es/a" from the end of "pictures/a".
        QTest::newRow("elsewhere: what stands there") << "/home/other/pictures/a.kpt"
                                                      << "/home/u/draw"
                                                      << "es/a";
        // Shows the order of the steps. Cutting first leaves the 9 characters "/home/u/x", and
        // skipping 4 + 6 = 10 leaves nothing; skipping first would leave "kpt".
        QTest::newRow("elsewhere: cut before .kpt first") << "/home/u/x.kpt"
                                                          << "/abc"
                                                          << "";
        QTest::newRow("start folder itself") << "/home/u/draw/t1.kpt"
                                             << "/home/u/draw"
                                             << "";
        // The start folder itself holds ".kpt". A cut at the first match in the whole path would
        // lose the name.
        QTest::newRow("kpt in the start folder") << "/x.kpt/pict/tree.kpt"
                                                 << "/x.kpt"
                                                 << "tree";
    }
    void baseNameDerivation()
    {
        QFETCH(QString, path);
        QFETCH(QString, startFolder);
        QFETCH(QString, baseName);
        QCOMPARE(Drawing::deriveBaseName(path, startFolder), baseName);
    }

    // a table handed over from outside "pict" is named by its file, also when
    // it loads with a note, and a line break in the name stays out of the
    // caption and "pic"
    void outsideFileNamedByItself_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("note");
        QTest::addColumn<QString>("name");
        QTest::newRow("cut record") << "cut.kpt"
                                    << "kpt_truncated.kpt" << true << "cut";
        QTest::newRow("line break in the name") << "two\nlines.kpt"
                                                << "kpt_truncated.kpt" << true << "two lines";
    }
    void outsideFileNamedByItself()
    {
        QFETCH(QString, file);
        QFETCH(QString, fixture);
        QFETCH(bool, note);
        QFETCH(QString, name);
#ifdef Q_OS_WIN
        if (file.contains(u'\n'))
            QSKIP("Windows allows no line break in a file's name");
#endif
        QTemporaryDir elsewhere;
        const QString path = QDir(elsewhere.path()).filePath(file);
        QVERIFY(QFile::copy(QStringLiteral(GRELFIN_TEST_DATA "/") + fixture, path));
        // With this naming mode the base name comes from the file's own name instead of its
        // position in the path.
        const QString said = m_drawing->loadFrom(path, Drawing::Naming::OwnOutsidePict);
        QCOMPARE(said.isEmpty(), !note);
        QCOMPARE(m_drawing->BaseName, name);
        QCOMPARE(m_drawing->caption(), "Рисуем по координатам. Файл " + name);
        QCOMPARE(m_drawing->writePicFile(), QString());
        QFile pic(m_start.filePath("pic"));
        QVERIFY(pic.open(QIODevice::ReadOnly));
        // "pic" holds the name in the local 8-bit encoding on one line ended by CR LF. A line
        // break inside the name would split it in two, so it has become a blank.
        QCOMPARE(pic.readAll(), name.toLocal8Bit() + "\r\n");
        // remove() closes the file first. It has to go, since picFile() expects to start without
        // one.
        pic.remove();
    }

    void picFile()
    {
        QCOMPARE(m_drawing->readPicFile().isEmpty(), false); // no "pic" yet
        QCOMPARE(m_drawing->BaseName, QString());
        m_drawing->BaseName = "house";
        QCOMPARE(m_drawing->writePicFile(), QString());
        QFile pic(m_start.filePath("pic"));
        QVERIFY(pic.open(QIODevice::ReadOnly));
        QCOMPARE(pic.readAll(), QByteArray("house\r\n"));
        pic.close();

        QVERIFY(pic.open(QIODevice::WriteOnly));
        // Only the first line counts, and of its 100 characters the first 80 are kept.
        pic.write(QByteArray(100, 'a') + "\r\nsecond\r\n");
        pic.close();
        QCOMPARE(m_drawing->readPicFile(), QString());
        QCOMPARE(m_drawing->BaseName, QString(80, 'a'));
        pic.remove();
    }

    void picOnAFullDiskIsToldAndKeepsTheOldName()
    {
        QFile pic(m_start.filePath("pic"));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("house\r\n");
        pic.close();
        // 70 characters and the line end make 72 bytes, far over the 16 allowed below.
        m_drawing->BaseName = QString(70, 'b');
        QString failure;
        {
            // The inner block ends the limit when full is destroyed, before the result is checked.
            // The message is carried out in failure.
            FullDisk full(16);
            if (!FullDisk::available())
                QSKIP("Windows has no limit on a file's size to make a write fail");
            QVERIFY(full.ok());
            failure = m_drawing->writePicFile();
        }
        QVERIFY2(failure.startsWith("Не удалось записать файл «pic»: "), qPrintable(failure));
        QVERIFY(pic.open(QIODevice::ReadOnly));
        QCOMPARE(pic.readAll(), QByteArray("house\r\n"));
        pic.remove();
    }
};

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_KptFile)
#include "tst_kptfile.moc"
