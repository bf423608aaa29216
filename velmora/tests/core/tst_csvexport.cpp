// The CSV export: fields read back as written; a stop or failure leaves no file.
#include "fulldisk.h"
#include "summary/csvexport.h"
#include "summary/resultsummary.h"
#include "testhelpers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads CSV as RFC 4180 has it, with ";" between fields: every record's fields.
QList<QStringList> parse(const QString &text, bool *ok)
{
    *ok = true;
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes is one quote of the data: "a""b" reads as a"b. This
            // test must come before the one for a closing quote, and the extra step over the
            // second quote keeps that one from closing the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Inside quotes a separator or a line end is plain data, which is how a name with
                // CR LF in it stays one field of one record.
                field += c;
            }
        } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
            // A quote opens a field only at its very start; after other text it falls through to
            // the error branch.
            quoted = wasQuoted = true;
        } else if (c == u';') {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // The last field of a record has no separator after it, so the line end has to close
            // both the field and the record.
            row << field;
            rows << row;
            row.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == u'\n' || c == u'\r' || c == u'"') {
            *ok = false; // a bare line end or quote outside quotes
        } else {
            field += c;
        }
    }
    if (quoted || !field.isEmpty() || !row.isEmpty())
        *ok = false; // the last record must end with CR LF
    return rows;
}

} // namespace

class tst_csvexport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("Cyrillic") << "Иванов Пётр Ёжиков"
                                  << "Иванов Пётр Ёжиков";
        QTest::newRow("quotes") << "Олег \"Лис\" Сидоров"
                                << "Олег \"Лис\" Сидоров";
        QTest::newRow("separator") << "Петрова; Аня"
                                   << "Петрова; Аня";
        QTest::newRow("line breaks") << "Петрова\r\nАня\nМария"
                                     << "Петрова\r\nАня\nМария";
        QTest::newRow("all of them") << "\";\"\n;"
                                     << "\";\"\n;";
        // In this row and the next the name begins with = or -, and an apostrophe is expected
        // before it. These are the two rows where readBack differs from name.
        QTest::newRow("formula is not run") << "=HYPERLINK(\"x\")"
                                            << "'=HYPERLINK(\"x\")";
        QTest::newRow("leading minus") << "-Вася Пупкин"
                                       << "'-Вася Пупкин";
        QTest::newRow("empty") << ""
                               << "";
    }

    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, readBack);
        SummaryTableModel model;
        model.setRecords({awkwardRecord(name), awkwardRecord(QStringLiteral("Второй Ученик"))});

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        // The rows are asked for in reverse, so the file must follow the list and not the model:
        // the second record comes first. An empty string back means success.
        QCOMPARE(csvexport::Save(path, model, {1, 0}), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        bool ok = false;
        // The three bytes of the UTF-8 byte order mark are cut off first; left in, they would
        // become part of the first header field.
        const QList<QStringList> rows = parse(QString::fromUtf8(bytes.mid(3)), &ok);
        QVERIFY(ok);
        // The header and two records. The line breaks inside a quoted name must not add to this.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], csvexport::Header());
        QCOMPARE(rows[1].first(), QStringLiteral("Второй Ученик"));
        QCOMPARE(rows[2],
                 (QStringList{readBack, "Тест \"Дроби\"; часть 1", "(нет)", "2", "01:05:03", "012",
                              "Работа выполнена на 16%", "16", "21.12.2026 09:30", "65"}));
        // numbers stand bare, so a spreadsheet takes them as numbers
        QVERIFY(
            bytes.contains(";2;01:05:03;012;Работа выполнена на 16%;16;21.12.2026 09:30;65\r\n"));
    }

    void stoppedOrFailedLeavesNoHalfFile_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("cancelled") << true;
        QTest::newRow("folder missing") << false;
    }

    void stoppedOrFailedLeavesNoHalfFile()
    {
        QFETCH(bool, stop);
        QList<SummaryRecord> many;
        for (int i = 0; i < 10000; ++i)
            many << awkwardRecord(QString::number(i));
        SummaryTableModel model;
        model.setRecords(many);
        QList<int> rows;
        for (int i = 0; i < many.size(); ++i)
            rows << i;

        QTemporaryDir dir;
        const QString path = stop ? dir.filePath(QStringLiteral("out.csv"))
                                  : dir.filePath(QStringLiteral("missing/out.csv"));
        if (stop) {
            // An earlier export stands at the target, so a cancelled save has something to spoil.
            // The file object closes at the end of this block, which puts its text on disk before
            // Save runs.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        int calls = 0;
        const QString problem =
            csvexport::Save(path, model, rows, [&](qsizetype done, qsizetype total) {
                ++calls;
                // Returning false asks Save to stop. With 10000 rows that is from 5000 done on; in
                // the other row stop is false and the answer stays true.
                return !(stop && done >= total / 2);
            });
        if (stop) {
            // Cancelling is the user's wish and no problem, so it gives no message; a missing
            // folder does.
            QCOMPARE(problem, QString());
            QVERIFY(calls >= 2);
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("earlier export"));
        } else {
            QVERIFY2(problem.startsWith(QStringLiteral("Не удалось")), qPrintable(problem));
        }
        // The one file left after cancelling is the earlier export, so a temporary file left
        // beside it would be caught here too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), stop ? 1 : 0);
    }

    void fullDiskLeavesNothingHalfWritten_data() { fullDiskRows(); }
    void fullDiskLeavesNothingHalfWritten()
    {
        // The model is built inside the lambda, so a call depends on nothing but its path, and
        // Save's message goes back to the helper to be judged.
        checkFullDiskWriter(QStringLiteral("out.csv"), [](const QString &path) {
            SummaryTableModel model;
            model.setRecords({awkwardRecord("a"), awkwardRecord("b"), awkwardRecord("c")});
            return csvexport::Save(path, model, {0, 1, 2});
        });
    }
};

QTEST_GUILESS_MAIN(tst_csvexport)
#include "tst_csvexport.moc"
