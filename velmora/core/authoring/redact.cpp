#include "redact.h"

namespace redact {

namespace {

QString present(const QString &value)
{
    return clsINI::isMissing(value) ? QString() : value;
}

} // namespace

testentry::Header ReadHeader(const clsINI &doc)
{
    testentry::Header h;
    h.topic = present(doc.Value(testfile::kMain, QStringLiteral("tema")));
    h.author = present(doc.Value(testfile::kMain, QStringLiteral("author")));
    h.countText = present(doc.Value(testfile::kMain, QStringLiteral("kolvo")));
    h.title = present(doc.Value(testfile::kMain, QStringLiteral("title")));
    return h;
}

void Editor::Begin(const QString &path, const testentry::Header &header)
{
    m_path = path;
    m_doc.setFileName(path);
    m_content = testentry::ContentOf(header);
    m_count = testentry::Count(header.countText);
}

ShownQuestion Editor::ShowQuestion(int32_t n)
{
    m_doc.setFileName(m_path);
    ShownQuestion shown;
    shown.text = present(m_doc.Value(testfile::kQuestions, testfile::questionKey(n)));
    bool empty = shown.text.isEmpty();
    for (int v = 1; v <= 4; ++v) {
        QString &variant = shown.variants[size_t(v - 1)];
        variant = present(m_doc.Value(testfile::kVariants, testfile::variantKey(v, n)));
        empty = empty && variant.isEmpty();
    }
    if (empty) {
        shown.select = 0; // a question the file does not hold
        return shown;
    }
    const QString correct = m_doc.Value(testfile::kPravVariants, testfile::correctKey(n));
    if (clsINI::isMissing(correct) || !testentry::ReadsAsNumber(correct)) {
        shown.select = 0;
        shown.noCorrect = true;
        return shown;
    }
    const int64_t v = testfile::leadingNumber(correct);
    shown.select = (v >= 1 && v <= 4) ? int(v - 1) : -1;
    if (!testentry::NamesAVariant(correct)) {
        shown.badCorrect = correct;
    }
    return shown;
}

void Editor::Record(int32_t n, const testfile::Question &question)
{
    if (n >= 1 && n <= m_count) {
        m_content.questions[size_t(n - 1)] = question;
    }
}

QString Editor::Rewrite()
{
    return Rewrite(m_path);
}

QString Editor::Rewrite(const QString &target)
{
    m_doc.setFileName(m_path);
    if (target != m_path) {
        const QByteArray bytes = m_doc.toBytes();
        m_doc.setFileName(target);
        m_doc.loadBytes(bytes);
    }
    // Every section of these names goes, not only the first: a leftover
    // duplicate would keep its old keys and the writer would not replace them.
    for (const QString &name :
         {testfile::kMain, testfile::kQuestions, testfile::kVariants, testfile::kPravVariants}) {
        while (m_doc.RemoveSection(name)) {
        }
    }
    return testfile::writeContent(m_doc, m_content);
}

} // namespace redact
