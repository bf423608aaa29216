#include "testfile.h"

#include "clsINI.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace testfile {

namespace {
// The keys of one kind for n = 1, 2, 3, ... as the writer goes through the
// questions: the prefix is written once, each key only its number and suffix.
class KeySeries
{
public:
    KeySeries(QStringView prefix, QStringView suffix)
        : m_prefix(std::min<qsizetype>(prefix.size(), kRoom - 12 - suffix.size())), m_suffix(suffix)
    {
        std::copy_n(reinterpret_cast<const char16_t *>(prefix.data()), m_prefix, m_units);
    }
    // The key for a number given as decimal digits: valid until the next call.
    QString key(const char16_t *digits, qsizetype count)
    {
        // a few units: copied one by one rather than through the C library
        char16_t *p = m_units + m_prefix;
        for (qsizetype i = 0; i < count; ++i) {
            *p++ = digits[i];
        }
        for (const QChar c : m_suffix) {
            *p++ = c.unicode();
        }
        return QString::fromRawData(reinterpret_cast<const QChar *>(m_units), p - m_units);
    }

private:
    static constexpr qsizetype kRoom = 64;
    char16_t m_units[kRoom];
    qsizetype m_prefix;
    QStringView m_suffix;
};

// A decimal counter kept as digits, counted up in place.
class DecimalCounter
{
public:
    void next()
    {
        qsizetype i = m_count;
        while (i > 0 && m_digits[i - 1] == u'9') {
            m_digits[--i] = u'0';
        }
        if (i == 0) {
            std::copy_backward(m_digits, m_digits + m_count, m_digits + m_count + 1);
            m_digits[0] = u'1';
            ++m_count;
        } else {
            ++m_digits[i - 1];
        }
    }
    const char16_t *digits() const { return m_digits; }
    qsizetype count() const { return m_count; }

private:
    char16_t m_digits[12] = {u'0'};
    qsizetype m_count = 1;
};

QString numberedKey(QStringView prefix, int32_t n, QStringView suffix)
{
    return prefix.toString() + QString::number(n) + suffix.toString();
}

const char16_t *const kVariantPrefixes[] = {u"Variant1(", u"Variant2(", u"Variant3(", u"Variant4("};
} // namespace

QString questionKey(int32_t n)
{
    return numberedKey(u"Question", n, {});
}

QString variantKey(int v, int32_t n)
{
    if (v >= 1 && v <= 4) {
        return numberedKey(kVariantPrefixes[v - 1], n, u")");
    }
    return QStringLiteral("Variant") + QString::number(v) + u'(' + QString::number(n) + u')';
}

QString correctKey(int32_t n)
{
    return numberedKey(u"Variant(", n, u")");
}

void addContent(clsINI &doc, const Content &content)
{
    // room for every text at once, so the document's byte store grows once
    qsizetype bytes = content.author.size() + content.topic.size() + content.countText.size() +
                      content.title.size() + 128;
    for (const Question &q : content.questions) {
        bytes += q.text.size() + q.variants[0].size() + q.variants[1].size() +
                 q.variants[2].size() + q.variants[3].size() + 128;
    }
    doc.reserve(bytes);
    doc.AddSection(kMain);
    doc.AddValue(kMain, kAuthor, content.author);
    doc.AddValue(kMain, kTema, content.topic);
    doc.AddValue(kMain, kKolvo, content.countText);
    doc.AddValue(kMain, kTitle, content.title);
    // A section made here is empty and its keys are distinct, so they are
    // appended without looking for earlier ones (AddValue would look).
    const bool newQuestions = doc.AddSection(kQuestions);
    const bool newVariants = doc.AddSection(kVariants);
    const bool newCorrect = doc.AddSection(kPravVariants);
    const auto questions = qsizetype(content.questions.size());
    doc.reserveValues(kQuestions, questions);
    doc.reserveValues(kVariants, 4 * questions);
    doc.reserveValues(kPravVariants, questions);
    const auto add = [&doc](bool fresh, const QString &section, const QString &key,
                            const QString &value) {
        if (fresh) {
            doc.AppendLine(section, key, value);
        } else {
            doc.AddValue(section, key, value);
        }
    };
    static const QString digits[] = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s,
                                     u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s};
    const size_t count = content.questions.size();
    KeySeries questionKeys(u"Question", {});
    KeySeries variantKeys[] = {{kVariantPrefixes[0], u")"},
                               {kVariantPrefixes[1], u")"},
                               {kVariantPrefixes[2], u")"},
                               {kVariantPrefixes[3], u")"}};
    KeySeries correctKeys(u"Variant(", u")");
    DecimalCounter n;
    for (size_t i = 0; i < count; ++i) {
        // the texts of a big test lie all over the heap: fetch a few questions ahead
        if (i + 4 < count) {
            const Question &ahead = content.questions[i + 4];
            __builtin_prefetch(ahead.text.constData());
            for (const QString &v : ahead.variants) {
                __builtin_prefetch(v.constData());
            }
        }
        const Question &q = content.questions[i];
        n.next();
        // the document copies what it keeps, so keys can live in buffers
        add(newQuestions, kQuestions, questionKeys.key(n.digits(), n.count()), q.text);
        for (size_t v = 0; v < 4; ++v) {
            add(newVariants, kVariants, variantKeys[v].key(n.digits(), n.count()), q.variants[v]);
        }
        add(newCorrect, kPravVariants, correctKeys.key(n.digits(), n.count()),
            digits[size_t(std::clamp(q.correct, 0, 9))]);
    }
}

bool writeContent(clsINI &doc, const Content &content)
{
    addContent(doc, content);
    return doc.UpdateFile();
}

int64_t leadingNumber(const QString &text, bool *whole)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype digitsStart = i;
    int64_t value = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        if (value < (int64_t(1) << 56)) {
            value = value * 10 + (text[i].unicode() - u'0');
        }
        ++i;
    }
    if (whole) {
        *whole = i > digitsStart && i == n;
    }
    return negative ? -value : value;
}

} // namespace testfile
