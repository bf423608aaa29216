/*
 * Carries a new test from confirmed header to file: Begin sizes the question list from the count,
 * so it must precede Record, and Write hands over the whole content.
 */
#include "tess.h"

namespace tess {

QString NewTestPath(const QString &dialogFileName)
{
    return dialogFileName + QStringLiteral(".vlm");
}

QString WriteTest(clsINI &Test, const QString &path, const testfile::Content &content)
{
    Test.bindEmpty(path); // the new test replaces whatever stands at the path
    return testfile::writeContent(Test, content);
}

void Wizard::Begin(const QString &path, const testentry::Header &header)
{
    m_path = path;
    m_content = testentry::ContentOf(header);
    m_count = testentry::Count(header.countText);
    m_k = 1;
}

void Wizard::Record(const testfile::Question &question)
{
    // A k past the count stores nothing; k = 3 fills questions[2].
    if (m_k >= 1 && m_k <= m_count) {
        m_content.questions[size_t(m_k - 1)] = question;
    }
}

QString Wizard::Write()
{
    return WriteTest(m_test, m_path, m_content);
}

} // namespace tess
