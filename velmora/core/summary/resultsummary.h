// The summary of stored results: scores, filters, statistics and table models.
#pragma once

#include "resultsource.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSortFilterProxyModel>

#include <array>
#include <optional>

// The summary of stored results: the score and time of a record, the
// filters, the statistics of what is shown, and the table models.
namespace resultsummary {

// The score of a record: the number before "%" in "Результат" (the teacher
// may have corrected it there), else the score of the two counts. Empty when
// neither gives one from 0 to 100.
std::optional<int> Score(const ResultRecord &record);

// An absent title or topic (one NUL character) in words; other texts as they are.
QString Readable(const QString &value);

// "Время" (minutes:seconds:ticks) in whole seconds; empty when it is no such time.
std::optional<int> Seconds(const QString &usedTime);

// "12:05" as minutes:seconds, for averages.
QString FormatSeconds(double seconds);

// The lower and upper score of band 1 to 8 ("0–9" ... "100").
std::pair<int, int> BandRange(int band);
QString BandLabel(int band);

struct Filter
{
    QString title; // exact; empty: every test
    QString topic; // exact; empty: every topic
    QString name;  // a part of the pupil's name, any letter case; empty: every pupil
    QDate from;    // stored on or after; invalid: no bound
    QDate to;      // stored on or before; invalid: no bound

    bool accepts(const SummaryRecord &record) const;
    bool hasDates() const { return from.isValid() || to.isValid(); }
    // The filters in words, for the printed report.
    QString describe() const;
    bool operator==(const Filter &) const = default;
};

struct Stats
{
    int count = 0;  // records shown
    int scored = 0; // of these, with a score
    std::optional<double> average;
    std::optional<double> median;
    std::array<int, 8> bands{}; // records per band 1 to 8
    std::optional<double> averageSeconds;
};

Stats Compute(const QList<const SummaryRecord *> &records);
// The same from scores and times already worked out, one of each per record.
Stats Compute(const QList<std::optional<int>> &scores, const QList<std::optional<int>> &seconds);

} // namespace resultsummary

// Every record as a row: the seven fields, then the score and when stored.
class SummaryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        Name,
        Title,
        Topic,
        Right,
        Time,
        Count,
        Result,
        ScoreColumn,
        Stored,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit SummaryTableModel(QObject *parent = nullptr);
    void setRecords(QList<SummaryRecord> records);
    const QList<SummaryRecord> &records() const { return m_records; }
    const SummaryRecord &record(int row) const { return m_records.at(row); }
    std::optional<int> score(int row) const { return m_scores.at(row); }
    // The statistics of the given rows.
    resultsummary::Stats stats(const QList<int> &rows) const;

    static QString columnTitle(int column);
    // The text of a cell as shown, exported and printed.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<SummaryRecord> m_records;
    QList<std::optional<int>> m_scores;
    QList<std::optional<int>> m_seconds;
};

// The rows the filters let through, in the order of the chosen column.
class SummaryFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SummaryFilterModel(QObject *parent = nullptr);
    void setFilter(const resultsummary::Filter &filter);
    const resultsummary::Filter &filter() const { return m_filter; }
    // The records shown, top to bottom.
    QList<const SummaryRecord *> shown() const;
    QList<int> shownRows() const; // rows of the source model
    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    resultsummary::Filter m_filter;
    // the text column sorted by and its order weights, one per source row
    struct SortText
    {
        QString text;
        QList<uint> weights;
    };
    mutable QList<SortText> m_keys;
    mutable int m_keyColumn = -1;
};
