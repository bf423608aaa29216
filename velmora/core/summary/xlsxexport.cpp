#include "xlsxexport.h"

#include "resultsummary.h"
#include "system/platform.h"
#include "system/systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

namespace xlsxexport {

namespace {

constexpr qsizetype kChunk = 2000;                           // rows between progress reports
constexpr int kColumns = SummaryTableModel::ColumnCount + 1; // and the seconds
constexpr double kMaxWidth = 50;                             // characters

// A new empty file beside target, made with the rights a new file gets here
// (umask), so the book keeps them when it takes the target's name.
QString makeTemporary(const QString &target, QString *problem)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // one arg() call: a "%2" in the chosen name stays as it is
        const QString name = info.dir().filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate(), 16)));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return name;
        }
        if (!QFileInfo::exists(name)) {
            *problem = systemreason::of(file);
            return QString();
        }
    }
    *problem = systemreason::fromErrno(EEXIST);
    return QString();
}

// Text for the library: UTF-8 without the marker of an absent value.
QByteArray utf8(QString text)
{
    text.remove(QChar(0));
    return text.toUtf8();
}

// A count kept as text ("10", "012"): a number when it is one.
std::optional<int> wholeNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 9) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    return text.toInt();
}

QString libraryReason(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("не хватило памяти");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("текст длиннее 32767 знаков, столько не вмещает ячейка книги");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return errno != 0 ? systemreason::fromErrno(errno)
                          : QStringLiteral("ошибка записи на диск");
    default:
        return QStringLiteral("ошибка при составлении книги (%1)")
            .arg(QString::fromUtf8(lxw_strerror(error)));
    }
}

// Widths by the longest text of each column, in characters; the header
// wraps, so only its longest word counts.
std::array<double, kColumns> columnWidths(const SummaryTableModel &model, const QList<int> &rows)
{
    std::array<qsizetype, kColumns> longest{};
    const QStringList header = csvexport::Header();
    for (int c = 0; c < kColumns; ++c) {
        for (const QString &word : header[c].split(u' ')) {
            longest[size_t(c)] = std::max(longest[size_t(c)], word.size());
        }
    }
    const auto widen = [&](int column, qsizetype size) {
        longest[size_t(column)] = std::max(longest[size_t(column)], size);
    };
    for (const int row : rows) {
        const SummaryRecord &r = model.record(row);
        widen(SummaryTableModel::Name, r.fields.pupilName.size());
        widen(SummaryTableModel::Time, r.fields.usedTime.size());
        widen(SummaryTableModel::Count, r.fields.questionCount.size());
        widen(SummaryTableModel::Result, r.fields.result.size());
    }
    // titles and topics repeat: measure each once
    QSet<QString> titles, topics;
    for (const int row : rows) {
        const SummaryRecord &r = model.record(row);
        titles.insert(r.fields.testTitle);
        topics.insert(r.fields.testTopic);
    }
    for (const QString &t : titles) {
        widen(SummaryTableModel::Title, resultsummary::Readable(t).size());
    }
    for (const QString &t : topics) {
        widen(SummaryTableModel::Topic, resultsummary::Readable(t).size());
    }
    widen(SummaryTableModel::Stored, 16); // dd.mm.yyyy hh:mm

    std::array<double, kColumns> widths{};
    for (int c = 0; c < kColumns; ++c) {
        widths[size_t(c)] = std::min(kMaxWidth, double(longest[size_t(c)]) + 2);
    }
    return widths;
}

// The book in the library's hands until it is closed (which writes it) or
// dropped (which writes nothing).
struct Book
{
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    ~Book()
    {
        if (book) {
            // the library closes a sheet's scratch file only when it writes the
            // book: left open it would stay on the disk (and locked, on Windows)
            if (sheet && sheet->optimize_tmpfile) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
                sheet->file = nullptr;
            }
            lxw_workbook_free(book);
        }
    }
    lxw_error close()
    {
        const lxw_error result = workbook_close(book);
        book = nullptr; // closing frees it, written or not
        return result;
    }
};

} // namespace

QString SheetName()
{
    return QStringLiteral("Результаты");
}

QString Save(const QString &path, const SummaryTableModel &model, const QList<int> &rows,
             const Progress &progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto cannotWrite = [&](const QString &reason) {
        return QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, reason);
    };
    QString problem;
    const QString temporary = makeTemporary(path, &problem);
    if (temporary.isEmpty()) {
        return QStringLiteral("Не удалось создать файл «%1»: %2").arg(shown, problem);
    }
    auto removeTemporary = qScopeGuard([&] { QFile::remove(temporary); });

    const QByteArray fileName = platform::libraryPath(temporary);
    QByteArray scratch = platform::libraryScratchFolder();
    Book book;
    // rows go to the library's temporary file as they are written, so memory
    // stays flat however many there are
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.isEmpty() ? nullptr : scratch.data();
    book.book = workbook_new_opt(fileName.constData(), &options);
    if (!book.book) {
        return cannotWrite(libraryReason(LXW_ERROR_MEMORY_MALLOC_FAILED));
    }
    const QByteArray sheetName = SheetName().toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book.book, sheetName.constData());
    book.sheet = sheet;
    lxw_format *bold = workbook_add_format(book.book);
    format_set_bold(bold);
    format_set_text_wrap(bold);
    format_set_align(bold, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *date = workbook_add_format(book.book);
    format_set_num_format(date, "dd.mm.yyyy hh:mm");
    if (!sheet || !bold || !date) {
        return cannotWrite(libraryReason(LXW_ERROR_MEMORY_MALLOC_FAILED));
    }

    const std::array<double, kColumns> widths = columnWidths(model, rows);
    for (int c = 0; c < kColumns; ++c) {
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), lxw_col_t(kColumns - 1));

    lxw_error error = LXW_NO_ERROR;
    const auto text = [&](lxw_row_t row, int column, const QString &value, lxw_format *format) {
        if (error == LXW_NO_ERROR && !value.isEmpty()) {
            error = worksheet_write_string(sheet, row, lxw_col_t(column), utf8(value).constData(),
                                           format);
        }
    };
    const auto number = [&](lxw_row_t row, int column, std::optional<int> value) {
        if (error == LXW_NO_ERROR && value) {
            error = worksheet_write_number(sheet, row, lxw_col_t(column), *value, nullptr);
        }
    };

    const QStringList header = csvexport::Header();
    for (int c = 0; c < kColumns; ++c) {
        text(0, c, header[c], bold);
    }

    // packing the book at the end takes about as long as half the rows
    const qsizetype count = rows.size();
    const qsizetype total = count + count / 2;
    for (qsizetype i = 0; i < count; ++i) {
        const int row = rows[i];
        const lxw_row_t at = lxw_row_t(i + 1);
        const SummaryRecord &r = model.record(row);
        text(at, SummaryTableModel::Name, r.fields.pupilName, nullptr);
        text(at, SummaryTableModel::Title, model.text(row, SummaryTableModel::Title), nullptr);
        text(at, SummaryTableModel::Topic, model.text(row, SummaryTableModel::Topic), nullptr);
        number(at, SummaryTableModel::Right, r.fields.rightCount);
        text(at, SummaryTableModel::Time, r.fields.usedTime, nullptr);
        if (const std::optional<int> count = wholeNumber(r.fields.questionCount)) {
            number(at, SummaryTableModel::Count, count);
        } else {
            text(at, SummaryTableModel::Count, r.fields.questionCount, nullptr);
        }
        text(at, SummaryTableModel::Result, r.fields.result, nullptr);
        number(at, SummaryTableModel::ScoreColumn, model.score(row));
        if (r.stored.isValid() && error == LXW_NO_ERROR) {
            const QDate d = r.stored.date();
            const QTime t = r.stored.time();
            lxw_datetime when{d.year(), d.month(),  d.day(),
                              t.hour(), t.minute(), double(t.second())};
            error = worksheet_write_datetime(sheet, at, SummaryTableModel::Stored, &when, date);
        }
        number(at, kColumns - 1, resultsummary::Seconds(r.fields.usedTime));
        if (error != LXW_NO_ERROR) {
            return cannotWrite(QStringLiteral("строка %1 (%2): %3")
                                   .arg(i + 2)
                                   .arg(r.fields.pupilName, libraryReason(error)));
        }
        if ((i + 1) % kChunk == 0 && progress && !progress(i + 1, total)) {
            return QString();
        }
    }

    if (progress && !progress(count, total)) {
        return QString();
    }
    errno = 0;
    error = book.close();
    if (error != LXW_NO_ERROR) {
        return cannotWrite(libraryReason(error));
    }
    // through to the disk first, so the new name never shows a book still in the cache only
    if (const QString synced = platform::syncFile(temporary); !synced.isEmpty()) {
        return cannotWrite(synced);
    }
    if (progress && !progress(total, total)) {
        return QString();
    }
    // an earlier file keeps its rights, as with the CSV
    if (QFileInfo::exists(path)) {
        QFile::setPermissions(temporary, QFile::permissions(path));
    }
    if (const QString replaced = platform::replaceFile(temporary, path); !replaced.isEmpty()) {
        return cannotWrite(replaced);
    }
    removeTemporary.dismiss();
    return QString();
}

} // namespace xlsxexport
