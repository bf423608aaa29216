/*
 * Lays out a test as INI sections and reads numbers from text. addContent() fills a document
 * through the key functions, and writeContent() also saves it, which needs a document bound to a
 * path.
 */
#include "testfile.h"

#include "clsINI.h"

namespace testfile {

QString questionKey(int32_t n)
{
    return QStringLiteral("Question") + QString::number(n);
}

QString variantKey(int v, int32_t n)
{
    return QStringLiteral("Variant") + QString::number(v) + u'(' + QString::number(n) + u')';
}

QString correctKey(int32_t n)
{
    return QStringLiteral("Variant(") + QString::number(n) + u')';
}

// AddValue() does not overwrite, so values already in doc stay. The sections are added first,
// which fixes their order and keeps them even without questions.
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
    for (size_t i = 0; i < content.questions.size(); ++i) {
        const Question &q = content.questions[i];
        // Keys count from 1: the first question gets Question1, Variant1(1) to Variant4(1) and
        // Variant(1).
        const auto n = int32_t(i + 1);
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
        // Stops adding digits from 2^56 on, so the product cannot overflow; further digits are
        // still passed over, and whole can stay true.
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
