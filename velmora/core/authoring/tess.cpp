#include "tess.h"

#include <algorithm>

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
    m_content = testfile::Content();
    m_content.title = header.title;
    m_content.topic = header.topic;
    m_content.countText = header.countText;
    m_content.author = header.author;
    m_count = testentry::Count(header.countText);
    m_content.questions.assign(size_t(std::max<int32_t>(m_count, 0)), testfile::Question());
    m_k = 1;
}

void Wizard::Record(const testfile::Question &question)
{
    if (m_k >= 1 && m_k <= m_count) {
        m_content.questions[size_t(m_k - 1)] = question;
    }
}

QString Wizard::Write()
{
    return WriteTest(m_test, m_path, m_content);
}

} // namespace tess
