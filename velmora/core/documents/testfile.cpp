#include "testfile.h"

#include "clsINI.h"

#include <QLocale>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace testfile {

namespace {
// A key of Latin letters, signs and numbers, put together in place: the
// writer makes 540000 of them for a big test.
class KeyText
{
public:
    KeyText &operator<<(const char *text)
    {
        while (*text && m_size < kRoom) {
            m_units[m_size++] = char16_t(*text++);
        }
        return *this;
    }
    KeyText &operator<<(int32_t n)
    {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, n).ptr;
        *end = '\0';
        return *this << static_cast<const char *>(digits);
    }
    operator QString() const { return QString(reinterpret_cast<const QChar *>(m_units), m_size); }
    // The key without a copy, for as long as this object lives.
    QString view() const
    {
        return QString::fromRawData(reinterpret_cast<const QChar *>(m_units), m_size);
    }

private:
    static constexpr qsizetype kRoom = 64;
    char16_t m_units[kRoom];
    qsizetype m_size = 0;
};
} // namespace

QString questionKey(int32_t n)
{
    return KeyText() << "Question" << n;
}

QString variantKey(int v, int32_t n)
{
    return KeyText() << "Variant" << v << "(" << n << ")";
}

QString correctKey(int32_t n)
{
    return KeyText() << "Variant(" << n << ")";
}

void addContent(clsINI &doc, const Content &content)
{
    doc.AddSection(kMain);
    doc.AddValue(kMain, kAuthor, content.author);
    doc.AddValue(kMain, kTema, content.topic);
    doc.AddValue(kMain, kKolvo, content.countText);
    doc.AddValue(kMain, kTitle, content.title);
    // into a section made here every key is new, as every number comes once,
    // so it goes in without a look for it; a section there already keeps its keys
    const auto adder = [&doc](const QString &section) {
        const bool made = doc.AddSection(section);
        return [&doc, &section, made](QStringView key, const QString &value) {
            if (made) {
                doc.appendValue(section, key, value);
            } else {
                (void)doc.AddValue(section, key.toString(), value); // the first one stays
            }
        };
    };
    const auto addQuestion = adder(kQuestions);
    const auto addVariant = adder(kVariants);
    const auto addCorrect = adder(kPravVariants);
    for (size_t i = 0; i < content.questions.size(); ++i) {
        const Question &q = content.questions[i];
        const auto n = int32_t(i + 1);
        // the document keeps copies, so the keys need not own their text
        addQuestion((KeyText() << "Question" << n).view(), q.text);
        for (int v = 1; v <= 4; ++v) {
            addVariant((KeyText() << "Variant" << v << "(" << n << ")").view(),
                       q.variants[size_t(v - 1)]);
        }
        static const QString digits[] = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
        addCorrect((KeyText() << "Variant(" << n << ")").view(), q.correct >= 0 && q.correct <= 4
                                                                     ? digits[q.correct]
                                                                     : QString::number(q.correct));
    }
}

QString writeContent(clsINI &doc, const Content &content)
{
    addContent(doc, content);
    if (doc.UpdateFile()) {
        return QString();
    }
    // the document gives no reason only when it is bound to no file
    const QString reason = doc.errorString();
    return reason.isEmpty() ? QStringLiteral("Не задано имя файла.") : reason;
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

namespace {

// digit grouping is no part of a count
std::optional<double> countNumber(const QString &kolvo)
{
    if (clsINI::isMissing(kolvo)) {
        return std::nullopt;
    }
    QLocale reader = QLocale::c();
    reader.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(kolvo.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<int32_t> countValue(const QString &kolvo)
{
    const std::optional<double> value = countNumber(kolvo);
    if (!value || *value != std::trunc(*value) || *value < 1 || *value > kMaxQuestions) {
        return std::nullopt;
    }
    return int32_t(*value);
}

bool countTooLarge(const QString &kolvo)
{
    const std::optional<double> value = countNumber(kolvo);
    return value && *value > kMaxQuestions;
}

} // namespace testfile
