/*
 * Turns the chosen rows of the summary model into CSV text and stores it as a file. Write builds
 * the text in chunks for whatever device it is given, while Save supplies a QSaveFile, so the
 * target is replaced only by a successful commit. A stop asked for by progress gives the same
 * empty result as success, which is why Save keeps its own note of it.
 */
#include "csvexport.h"

#include "resultsummary.h"
#include "system/systemreason.h"

#include <QDir>
#include <QIODevice>
#include <QSaveFile>

namespace csvexport {

namespace {

constexpr qsizetype kChunk = 2000; // rows between writes and progress reports

// Never empty: an empty reason would read as done.
QString failure(const QIODevice *device)
{
    const QString reason = device->errorString();
    return reason.isEmpty() ? QStringLiteral("ошибка записи") : reason;
}

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString Field(const QString &text)
{
    QString value = text;
    value.remove(QChar(0)); // the marker of an absent value: an empty field
    // The apostrophe goes in before quoting, so it ends up inside the quotes: =A;"B" becomes
    // "'=A;""B""".
    if (!value.isEmpty()) {
        const QChar first = value.at(0);
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@') {
            value.prepend(u'\'');
        }
    }
    if (value.contains(u';') || value.contains(u'"') || value.contains(u'\r') ||
        value.contains(u'\n')) {
        // Inner quotes are doubled before the outer pair is added; the other way round the outer
        // pair would be doubled too.
        value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + value + u'"';
    }
    return value;
}

QStringList Header()
{
    QStringList header;
    // The titles follow the model's columns, but Write lists its fields by hand: a column added to
    // the model needs a field at the same place there, before the seconds.
    for (int c = 0; c < SummaryTableModel::ColumnCount; ++c) {
        header << SummaryTableModel::columnTitle(c);
    }
    header << QStringLiteral("Время, с");
    return header;
}

QString Write(QIODevice *device, const SummaryTableModel &model, const QList<int> &rows,
              const Progress &progress)
{
    QString chunk;
    const auto flush = [&] {
        const QByteArray bytes = chunk.toUtf8();
        chunk.clear();
        // A short write counts as a failure too, since the chunk is already cleared and the
        // remainder could not be sent again.
        return device->write(bytes) == bytes.size();
    };

    if (device->write("\xEF\xBB\xBF") != 3) {
        return failure(device);
    }
    for (const QString &title : Header()) {
        chunk += Field(title) + u';';
    }
    // Each title was followed by a separator; the last one goes, as a row ends without one.
    chunk.chop(1);
    chunk += QStringLiteral("\r\n");

    const qsizetype total = rows.size();
    for (qsizetype i = 0; i < total; ++i) {
        const int row = rows[i];
        const SummaryRecord &r = model.record(row);
        chunk += Field(r.fields.pupilName) + u';';
        chunk += Field(model.text(row, SummaryTableModel::Title)) + u';';
        chunk += Field(model.text(row, SummaryTableModel::Topic)) + u';';
        chunk += number(r.fields.rightCount) + u';';
        chunk += Field(r.fields.usedTime) + u';';
        chunk += Field(r.fields.questionCount) + u';';
        chunk += Field(r.fields.result) + u';';
        // A row without a score leaves the field empty, but its separator still follows, so the
        // later columns stay in place.
        if (const std::optional<int> score = model.score(row)) {
            chunk += number(*score);
        }
        chunk += u';';
        chunk += model.text(row, SummaryTableModel::Stored) + u';';
        if (const std::optional<int> seconds = resultsummary::Seconds(r.fields.usedTime)) {
            chunk += number(*seconds);
        }
        chunk += QStringLiteral("\r\n");
        // With 4500 rows the chunk goes out after 2000 and 4000, and the last 500 follow after the
        // loop; progress hears 2000, 4000 and 4500.
        if ((i + 1) % kChunk == 0) {
            if (!flush()) {
                return failure(device);
            }
            if (progress && !progress(i + 1, total)) {
                return QString();
            }
        }
    }
    if (!flush()) {
        return failure(device);
    }
    if (progress) {
        (void)progress(total, total); // a stop now is seen by the caller
    }
    return QString();
}

QString Save(const QString &path, const SummaryTableModel &model, const QList<int> &rows,
             const Progress &progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto cannotWrite = [&](const QString &reason) {
        return QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, reason);
    };
    // unbuffered: a full disk shows at the write that failed, not in the
    // flush at commit, which would keep an empty or cut file
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return QStringLiteral("Не удалось создать файл «%1»: %2")
            .arg(shown, systemreason::of(file));
    }
    bool stopped = false;
    const Progress watched = [&](qsizetype done, qsizetype total) {
        // Each call overwrites the flag, yet a stop is not lost: Write makes no further call after
        // a refusal.
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    const QString problem = Write(&file, model, rows, watched);
    // A refusal at the very last progress call also discards the file, although all rows were
    // written by then.
    if (!problem.isEmpty() || stopped) {
        const QString reason = systemreason::fromText(problem);
        file.cancelWriting();
        return stopped ? QString() : cannotWrite(reason);
    }
    // the reason is read before commit, whose close forgets it
    if (file.error() != QFileDevice::NoError) {
        const QString reason = systemreason::of(file);
        file.cancelWriting();
        return cannotWrite(reason);
    }
    // Until here the rows sit in a temporary file; commit moves it over the target, so an earlier
    // file survives when this fails.
    if (!file.commit()) {
        return cannotWrite(systemreason::of(file));
    }
    return QString();
}

} // namespace csvexport
