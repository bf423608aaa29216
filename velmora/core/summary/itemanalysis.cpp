/*
 * Works out from the answers of many runs how each question performed, and names what is worth
 * attention. Analyse goes over the runs twice, because the second pass needs the total score of
 * each run from the first. ConcernsOf applies the thresholds to a finished item and Describe puts
 * the outcome into words. ReadTexts is separate from the figures and fetches the wording from the
 * test file.
 */
#include "itemanalysis.h"

#include "documents/clsINI.h"
#include "documents/testfile.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <map>

namespace itemanalysis {

namespace {

// Pearson's correlation of two series of the same length.
std::optional<double> correlation(const std::vector<double> &x, const std::vector<double> &y)
{
    const size_t n = x.size();
    if (n < 2) {
        return std::nullopt;
    }
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // A series that does not vary has a zero sum of squares, and the division below would have no
    // meaning.
    if (sxx <= 0 || syy <= 0) {
        return std::nullopt;
    }
    // For scores 1, 1, 0, 0 against 3, 2, 1, 0 the sums are 2, 1 and 5, which gives 2 / √5, about
    // 0.89.
    return sxy / std::sqrt(sxx * syy);
}

} // namespace

QList<Item> Analyse(const QList<AnswerMarks> &runs)
{
    std::vector<int> totals;
    totals.reserve(runs.size());
    // The map is ordered by question number, which gives the result its order.
    std::map<int32_t, Item> items;
    for (const AnswerMarks &run : runs) {
        int total = 0;
        for (const AnswerMark &mark : run) {
            total += mark.right ? 1 : 0;
            Item &item = items[mark.question];
            item.question = mark.question;
            ++item.answered;
            item.right += mark.right ? 1 : 0;
            // A variant outside 0 to 4 has no slot to count in, but the answer still counts in
            // answered and, if marked so, in right.
            if (mark.variant >= 0 && mark.variant <= 4) {
                ++item.chosen[mark.variant];
            }
            if (mark.right) {
                item.correct = mark.variant;
            }
        }
        totals.push_back(total);
    }

    // the item score and the rest score of every run that answered it
    std::map<int32_t, std::pair<std::vector<double>, std::vector<double>>> series;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        for (const AnswerMark &mark : runs[r]) {
            auto &[x, rest] = series[mark.question];
            const double score = mark.right ? 1.0 : 0.0;
            x.push_back(score);
            // The question's own point is taken out, or it would be correlated partly with itself:
            // in a run with 7 right, a right answer is paired with 6 and a wrong one with 7.
            rest.push_back(totals[size_t(r)] - score);
        }
    }

    QList<Item> out;
    for (auto &[question, item] : items) {
        // An item exists only because some mark named it, so answered is at least 1 here.
        item.facility = double(item.right) / double(item.answered);
        const auto &[x, rest] = series[question];
        item.discrimination = correlation(x, rest);
        int most = 0;
        for (int v = 1; v <= 4; ++v) {
            // The strict comparison lets the lower number win a tie and leaves likeliestWrong at 0
            // when no such variant was chosen.
            if (v != item.correct && item.chosen[v] > most) {
                most = item.chosen[v];
                item.likeliestWrong = v;
            }
        }
        // ConcernsOf reads the discrimination, so it has to be set before this call.
        item.worthALook = ConcernsOf(item).weakIndex;
        out.append(item);
    }
    return out;
}

Concerns ConcernsOf(const Item &item)
{
    Concerns c;
    // An index that could not be computed raises no concern.
    c.weakIndex = item.discrimination && *item.discrimination < kWeakIndex;
    c.classDoesNotKnow = item.facility && *item.facility < kLowFacility;
    // With 10 answers, 4 right and 6 for variant 2, strongerWrong becomes 2, and the facility of
    // 0.4 also sets classDoesNotKnow.
    if (item.likeliestWrong > 0 && item.chosen[size_t(item.likeliestWrong)] > item.right) {
        c.strongerWrong = item.likeliestWrong;
    }
    return c;
}

QString Describe(const Concerns &concerns)
{
    QStringList why;
    if (concerns.weakIndex) {
        why << QStringLiteral("плохо отделяет знающих");
    }
    if (concerns.classDoesNotKnow) {
        why << QStringLiteral("класс не знает");
    }
    if (concerns.strongerWrong > 0) {
        why << QStringLiteral("вариант %1 привлёк больше, чем верный").arg(concerns.strongerWrong);
    }
    return why.join(QStringLiteral("; "));
}

QHash<int32_t, QuestionText> ReadTexts(const QString &path, const QList<int32_t> &questions)
{
    QHash<int32_t, QuestionText> out;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return out;
    }
    clsINI doc;
    doc.setFileName(path);
    for (int32_t n : questions) {
        const QString text = doc.Value(testfile::kQuestions, testfile::questionKey(n));
        // A question without a text is left out altogether, whereas a missing variant below only
        // becomes an empty string.
        if (clsINI::isMissing(text)) {
            continue;
        }
        QuestionText q;
        q.text = text;
        for (int v = 1; v <= 4; ++v) {
            const QString variant = doc.Value(testfile::kVariants, testfile::variantKey(v, n));
            // Variants are numbered from 1 in the file but stored from index 0.
            q.variants[size_t(v - 1)] = clsINI::isMissing(variant) ? QString() : variant;
        }
        out.insert(n, q);
    }
    return out;
}

} // namespace itemanalysis
