/*
 * Turns stored result records into scores, times, statistics and table rows, then filters and
 * sorts those rows. SummaryTableModel::setRecords runs Score and Seconds once per record and keeps
 * the answers in lists parallel to the records, so sorting and statistics never parse the texts
 * again. SummaryFilterModel sits on top as a proxy: Filter::accepts picks the rows and lessThan
 * orders them. Its shownRows gives source row numbers, the kind that SummaryTableModel::stats
 * takes. The proxy casts its source to SummaryTableModel without a check, so no other model may be
 * set under it.
 */
#include "resultsummary.h"

#include "documents/textorder.h"
#include "taking/grading.h"
#include "taking/testr.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace resultsummary {

QString Readable(const QString &value)
{
    // A string of one NUL has length 1 and so differs from an empty string, which comes back
    // unchanged.
    return value == QString(QChar(0)) ? QStringLiteral("(нет)") : value;
}

std::optional<int> Score(const ResultRecord &record)
{
    const QString &text = record.result;
    // The last "%" counts, and the digits are walked back from it: in "85%" percent is 2 and start
    // goes to 0, giving 85. A "%" at position 0 has no digit before it and is passed over.
    const qsizetype percent = text.lastIndexOf(u'%');
    if (percent > 0) {
        qsizetype start = percent;
        while (start > 0 && text.at(start - 1).isDigit()) {
            --start;
        }
        // Three digits are enough for 100 and keep toInt far from overflow. A longer run such as
        // "1000%" is not cut short but left to the counts below.
        if (start < percent && percent - start <= 3) {
            const int value = QStringView(text).mid(start, percent - start).toInt();
            // A number from 101 to 999 does not end the search: "150%" also falls through to the
            // score of the counts.
            if (value <= 100) {
                return value;
            }
        }
    }
    const std::optional<int32_t> total = testr::countValue(record.questionCount);
    if (!total) {
        return std::nullopt;
    }
    // The computed score gets the same 0 to 100 limit as the one read from the text, so callers
    // need not check the range.
    const std::optional<int16_t> score = grading::Score(*total, record.rightCount);
    if (!score || *score < 0 || *score > 100) {
        return std::nullopt;
    }
    return *score;
}

namespace {

// A number of up to nine plain digits read directly, as times nearly always
// are; anything else as toInt reads it (signs, spaces).
int toNumber(QStringView part, bool *ok)
{
    // Nine digits reach at most 999999999, below the int limit of 2147483647, so the loop below
    // needs no overflow check. An empty part goes to toInt, which reports failure.
    const bool digits =
        !part.isEmpty() && part.size() <= 9 &&
        std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        return part.toInt(ok);
    }
    int value = 0;
    for (QChar c : part) {
        value = value * 10 + (c.unicode() - u'0');
    }
    *ok = true;
    return value;
}

} // namespace

std::optional<int> Seconds(const QString &usedTime)
{
    // three parts between two colons; found in place, as this runs for every record
    const QStringView text(usedTime);
    // For "12:05:37" the colons are at 2 and 5, so the parts read are "12" and "05" and the result
    // is 12 * 60 + 5 = 725. The third part is never parsed, so its content cannot make a time
    // invalid.
    const qsizetype first = text.indexOf(u':');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u':', first + 1);
    // Exactly two colons are required; "12:05" and "1:12:05:37" both give no time.
    if (second < 0 || text.indexOf(u':', second + 1) >= 0) {
        return std::nullopt;
    }
    bool okMinutes = false, okSeconds = false;
    const int minutes = toNumber(text.first(first), &okMinutes);
    const int seconds = toNumber(text.sliced(first + 1, second - first - 1), &okSeconds);
    // The sign has to be checked because toInt accepts "-5". Minutes may pass 59, as there is no
    // part for hours.
    if (!okMinutes || !okSeconds || minutes < 0 || seconds < 0 || seconds > 59) {
        return std::nullopt;
    }
    return minutes * 60 + seconds;
}

QString FormatSeconds(double seconds)
{
    // Rounding comes before the split into minutes and seconds: 59.6 becomes 60 and reads "1:00",
    // where rounding the seconds alone would give "0:60".
    const qint64 whole = qint64(std::llround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar(u'0'));
}

std::pair<int, int> BandRange(int band)
{
    static constexpr std::pair<int, int> ranges[] = {{0, 9},   {10, 25}, {26, 40}, {41, 60},
                                                     {61, 75}, {76, 90}, {91, 99}, {100, 100}};
    // Band n stands at index n - 1. Any other number gives 0 to -1, a range that holds no score,
    // instead of reading outside the array.
    return band >= 1 && band <= 8 ? ranges[band - 1] : std::pair<int, int>{0, -1};
}

QString BandLabel(int band)
{
    const auto [low, high] = BandRange(band);
    // Only band 8 has equal ends, so it reads "100" while band 2 reads "10–25".
    return low == high ? QString::number(low) : QStringLiteral("%1–%2").arg(low).arg(high);
}

bool Filter::accepts(const SummaryRecord &record) const
{
    // Each condition that is set must hold, and an unset one is skipped, so a default Filter
    // accepts every record. Title and topic are compared as stored, which means a record without a
    // title is matched by the one NUL character, not by "(нет)".
    if (!title.isEmpty() && record.fields.testTitle != title) {
        return false;
    }
    if (!topic.isEmpty() && record.fields.testTopic != topic) {
        return false;
    }
    if (!name.isEmpty() && !record.fields.pupilName.contains(name, Qt::CaseInsensitive)) {
        return false;
    }
    if (hasDates()) {
        // without a stored time a record cannot be shown to be in the range
        if (!record.stored.isValid()) {
            return false;
        }
        const QDate day = record.stored.date();
        // Both ends belong to the range, so equal from and to select a single day.
        if ((from.isValid() && day < from) || (to.isValid() && day > to)) {
            return false;
        }
    }
    return true;
}

QString Filter::describe() const
{
    QStringList parts;
    // Test and topic are named even when they do not restrict anything, so an unset filter reads
    // "тест: все; тема: все". An empty string means every test, while the NUL title means the
    // records that have none and goes through Readable.
    parts << QStringLiteral("тест: ") + (title.isEmpty() ? QStringLiteral("все") : Readable(title));
    parts << QStringLiteral("тема: ") + (topic.isEmpty() ? QStringLiteral("все") : Readable(topic));
    if (!name.isEmpty()) {
        parts << QStringLiteral("имя содержит «%1»").arg(name);
    }
    const QString format = QStringLiteral("dd.MM.yyyy");
    if (from.isValid() && to.isValid()) {
        parts << QStringLiteral("с %1 по %2").arg(from.toString(format), to.toString(format));
    } else if (from.isValid()) {
        parts << QStringLiteral("с %1").arg(from.toString(format));
    } else if (to.isValid()) {
        parts << QStringLiteral("по %1").arg(to.toString(format));
    }
    return parts.join(QStringLiteral("; "));
}

Stats Compute(const QList<const SummaryRecord *> &records)
{
    QList<std::optional<int>> scores, seconds;
    scores.reserve(records.size());
    seconds.reserve(records.size());
    // This overload parses the texts of each record anew; SummaryTableModel::stats passes its kept
    // values to the other one. The pointers must not be null.
    for (const SummaryRecord *r : records) {
        scores.append(Score(r->fields));
        seconds.append(Seconds(r->fields.usedTime));
    }
    return Compute(scores, seconds);
}

Stats Compute(const QList<std::optional<int>> &scoreList,
              const QList<std::optional<int>> &secondList)
{
    Stats s;
    // The count includes records without a score or time; those are left out only of the figures
    // they lack.
    s.count = int(scoreList.size());
    std::vector<int> scores;
    scores.reserve(scoreList.size());
    for (const std::optional<int> &score : scoreList) {
        if (score) {
            scores.push_back(*score);
            const int band = grading::Band(int16_t(*score));
            // Band n is counted at index n - 1, so a band below 1 has no place in the array and is
            // not counted.
            if (band >= 1) {
                ++s.bands[band - 1];
            }
        }
    }
    double timeSum = 0;
    int timed = 0;
    for (const std::optional<int> &seconds : secondList) {
        if (seconds) {
            timeSum += *seconds;
            ++timed;
        }
    }
    s.scored = int(scores.size());
    // Without any score the average and median stay empty, which keeps "no data" apart from 0 and
    // avoids a division by zero.
    if (!scores.empty()) {
        double sum = 0;
        for (int v : scores) {
            sum += v;
        }
        s.average = sum / double(scores.size());
        const auto mid = std::ptrdiff_t(scores.size() / 2);
        // A full sort is not needed: nth_element puts the right value at mid and nothing larger
        // before it. With an even count the other middle value is then the largest of the front
        // part. For 40, 90, 60, 70 mid is 2, the value there is 70, the largest before it is 60,
        // and the median is 65.
        std::nth_element(scores.begin(), scores.begin() + mid, scores.end());
        double median = scores[size_t(mid)];
        if (scores.size() % 2 == 0) {
            median = (median + *std::max_element(scores.begin(), scores.begin() + mid)) / 2.0;
        }
        s.median = median;
    }
    if (timed > 0) {
        s.averageSeconds = timeSum / timed;
    }
    return s;
}

} // namespace resultsummary

// ------------------------------------------------------------------ models

SummaryTableModel::SummaryTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void SummaryTableModel::setRecords(QList<SummaryRecord> records)
{
    // The reset signal makes SummaryFilterModel drop its sort keys. Replacing the list also ends
    // the life of references from record() and pointers from SummaryFilterModel::shown().
    beginResetModel();
    m_records = std::move(records);
    m_scores.clear();
    m_seconds.clear();
    m_scores.reserve(m_records.size());
    m_seconds.reserve(m_records.size());
    // One entry is appended per record even when it is empty, because row i of m_scores and
    // m_seconds must belong to row i of m_records.
    for (const SummaryRecord &r : m_records) {
        m_scores.append(resultsummary::Score(r.fields));
        m_seconds.append(resultsummary::Seconds(r.fields.usedTime));
    }
    endResetModel();
}

resultsummary::Stats SummaryTableModel::stats(const QList<int> &rows) const
{
    QList<std::optional<int>> scores, seconds;
    scores.reserve(rows.size());
    seconds.reserve(rows.size());
    // These are rows of this model, so proxy rows have to be mapped first, as shownRows does.
    for (int row : rows) {
        scores.append(m_scores.at(row));
        seconds.append(m_seconds.at(row));
    }
    return resultsummary::Compute(scores, seconds);
}

QString SummaryTableModel::columnTitle(int column)
{
    switch (column) {
    case Name:
        return QStringLiteral("Фамилия и имя");
    case Title:
        return QStringLiteral("Название теста");
    case Topic:
        return QStringLiteral("Тематика теста");
    case Right:
        return QStringLiteral("Количество правельных ответов");
    case Time:
        return QStringLiteral("Время");
    case Count:
        return QStringLiteral("Число вопросов");
    case Result:
        return QStringLiteral("Результат");
    case ScoreColumn:
        return QStringLiteral("Балл, %");
    case Stored:
        return QStringLiteral("Сохранено");
    default:
        return QString();
    }
}

QString SummaryTableModel::text(int row, int column) const
{
    const SummaryRecord &r = m_records.at(row);
    switch (column) {
    case Name:
        return r.fields.pupilName;
    case Title:
        return resultsummary::Readable(r.fields.testTitle);
    case Topic:
        return resultsummary::Readable(r.fields.testTopic);
    case Right:
        return QString::number(r.fields.rightCount);
    case Time:
        return r.fields.usedTime;
    case Count:
        return r.fields.questionCount;
    case Result:
        return r.fields.result;
    case ScoreColumn:
        // A missing score is shown as a blank cell, so it cannot be mistaken for 0.
        return m_scores.at(row) ? QString::number(*m_scores.at(row)) : QString();
    case Stored:
        return r.stored.isValid() ? r.stored.toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                  : QString();
    default:
        return QString();
    }
}

int SummaryTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

int SummaryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SummaryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const int row = index.row();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return text(row, index.column());
    }
    // The numeric columns return numbers here, as text would put "10" before "9". A missing or
    // unreadable value becomes -1 and sorts below a real 0.
    if (role == SortRole) {
        const SummaryRecord &r = m_records.at(row);
        switch (index.column()) {
        case Right:
            return r.fields.rightCount;
        case Time:
            return m_seconds.at(row) ? QVariant(*m_seconds.at(row)) : QVariant(-1);
        case Count:
            return testr::countValue(r.fields.questionCount).value_or(-1);
        case ScoreColumn:
            return m_scores.at(row) ? QVariant(*m_scores.at(row)) : QVariant(-1);
        case Stored:
            return r.stored.isValid() ? r.stored.toSecsSinceEpoch() : qint64(-1);
        default:
            return text(row, index.column());
        }
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Right:
        case Count:
        case ScoreColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }
    return QVariant();
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && orientation == Qt::Horizontal)) {
        return QVariant();
    }
    if (orientation == Qt::Horizontal) {
        const QString title = columnTitle(section);
        if (role == Qt::ToolTipRole) {
            return title;
        }
        // words fill lines of ten characters (or the longest word), so that
        // no column need be wider than its data for its title
        const QStringList words = title.split(u' ');
        // Lines are filled greedily. "Фамилия и имя" has the limit 10: "Фамилия" takes 7, "и"
        // brings the line to 9, and "имя" would need 13, so it starts a second line.
        qsizetype limit = 10;
        for (const QString &word : words) {
            limit = std::max(limit, word.size());
        }
        QString shown;
        qsizetype line = 0;
        for (const QString &word : words) {
            if (!shown.isEmpty()) {
                const bool fits = line + 1 + word.size() <= limit;
                shown += fits ? u' ' : u'\n';
                line = fits ? line + 1 : 0;
            }
            shown += word;
            line += word.size();
        }
        return shown;
    }
    return section + 1;
}

SummaryFilterModel::SummaryFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(SummaryTableModel::SortRole);
    // Changes of the source do not make the proxy filter and sort by itself; setFilter asks for it
    // explicitly.
    setDynamicSortFilter(false);
}

void SummaryFilterModel::setSourceModel(QAbstractItemModel *source)
{
    QSortFilterProxyModel::setSourceModel(source);
    m_keyColumn = -1;
    // new records need new keys, before the proxy sorts them again
    if (source) {
        // The size check in lessThan would not notice a new list of the same length, so the keys
        // are marked stale here; -1 matches no column.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { m_keyColumn = -1; });
    }
}

void SummaryFilterModel::setFilter(const resultsummary::Filter &filter)
{
    // the same filter lets the same rows through: the first view would
    // otherwise filter every record twice
    if (filter == m_filter) {
        return;
    }
    // The filter must be stored before invalidate, since filterAcceptsRow reads m_filter. The sort
    // keys stay valid, as they cover all source rows, shown or not.
    m_filter = filter;
    // rebuilt whole: removing scattered rows one range at a time is far slower
    invalidate();
}

QList<int> SummaryFilterModel::shownRows() const
{
    QList<int> rows;
    const int n = rowCount();
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The position in the list is the row on screen and the value is the row in the source
        // model.
        rows.append(mapToSource(index(i, 0)).row());
    }
    return rows;
}

QList<const SummaryRecord *> SummaryFilterModel::shown() const
{
    const auto *source = static_cast<const SummaryTableModel *>(sourceModel());
    QList<const SummaryRecord *> out;
    if (!source) {
        return out;
    }
    for (int row : shownRows()) {
        // The pointers lead into the source model's own list and hold only until its next
        // setRecords.
        out.append(&source->record(row));
    }
    return out;
}

bool SummaryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *source = static_cast<const SummaryTableModel *>(sourceModel());
    return m_filter.accepts(source->record(sourceRow));
}

bool SummaryFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    const bool text = column == SummaryTableModel::Name || column == SummaryTableModel::Title ||
                      column == SummaryTableModel::Topic || column == SummaryTableModel::Result;
    if (text) {
        // names in alphabetical order, "ё" beside "е"; the weights made
        // once per sort rather than once per comparison
        if (m_keyColumn != column || m_keys.size() != sourceModel()->rowCount()) {
            // Keys are made for every source row, including filtered ones, because left and right
            // are source indexes and their row numbers are used directly as positions in m_keys.
            m_keys.clear();
            m_keys.reserve(sourceModel()->rowCount());
            for (int row = 0; row < sourceModel()->rowCount(); ++row) {
                QString text =
                    sourceModel()->index(row, column).data(SummaryTableModel::SortRole).toString();
                QList<uint> weights = textorder::weights(text);
                m_keys.append({std::move(text), std::move(weights)});
            }
            m_keyColumn = column;
        }
        const SortText &a = m_keys.at(left.row());
        const SortText &b = m_keys.at(right.row());
        const int c = textorder::compare(a.weights, a.text, b.weights, b.text);
        // Equal texts are ordered by source row, so the result is definite and does not depend on
        // the sorting algorithm.
        return c != 0 ? c < 0 : left.row() < right.row();
    }
    // The remaining columns give whole numbers under SortRole, with -1 for a missing value, so
    // records without a score or time come first in ascending order.
    const qint64 x = left.data(SummaryTableModel::SortRole).toLongLong();
    const qint64 y = right.data(SummaryTableModel::SortRole).toLongLong();
    return x != y ? x < y : left.row() < right.row();
}
