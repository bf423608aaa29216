#include "testfile.h"

#include "clsINI.h"

namespace testfile {

namespace {
// Builds prefix + n + suffix in one allocation; keys are built 540000 times
// when a big test is written.
QString numberedKey(QStringView prefix, int32_t n, QStringView suffix)
{
    char16_t digits[12];
    int count = 0;
    uint32_t u = n < 0 ? uint32_t(-int64_t(n)) : uint32_t(n);
    do {
        digits[count++] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0) {
        digits[count++] = u'-';
    }
    QString key(prefix.size() + count + suffix.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(key.data());
    for (const QChar c : prefix) {
        *out++ = c.unicode();
    }
    while (count) {
        *out++ = digits[--count];
    }
    for (const QChar c : suffix) {
        *out++ = c.unicode();
    }
    return key;
}
} // namespace

QString questionKey(int32_t n)
{
    return numberedKey(u"Question", n, {});
}

QString variantKey(int v, int32_t n)
{
    static const char16_t *const prefixes[] = {u"Variant1(", u"Variant2(", u"Variant3(", u"Variant4("};
    if (v >= 1 && v <= 4) {
        return numberedKey(prefixes[v - 1], n, u")");
    }
    return QStringLiteral("Variant") + QString::number(v) + u'(' + QString::number(n) + u')';
}

QString correctKey(int32_t n)
{
    return numberedKey(u"Variant(", n, u")");
}

void addContent(clsINI &doc, const Content &content)
{
    doc.AddSection(kMain);
    doc.AddValue(kMain, kAuthor, content.author);
    doc.AddValue(kMain, kTema, content.topic);
    doc.AddValue(kMain, kKolvo, content.countText);
    doc.AddValue(kMain, kTitle, content.title);
    doc.AddSection(kQuestions);
    doc.AddSection(kVariants);
    doc.AddSection(kPravVariants);
    int32_t n = 0;
    for (const Question &q : content.questions) {
        ++n;
        doc.AddValue(kQuestions, questionKey(n), q.text);
        for (int v = 1; v <= 4; ++v) {
            doc.AddValue(kVariants, variantKey(v, n), q.variants[size_t(v - 1)]);
        }
        doc.AddValue(kPravVariants, correctKey(n), QString::number(q.correct));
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
