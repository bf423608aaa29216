// Module tess: the new-test wizard's working state; frmAddNew and frmVelmora
// show it.
#pragma once

#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "testentry.h"

#include <QString>

#include <cstdint>

// The new-test wizard's working state: the header of the first window and the
// questions recorded one by one in the second, written once when the last
// question is confirmed. Nothing touches the disk before that.
namespace tess {

// The path of the new test: the name chosen in the save dialog followed by
// ".vlm", whatever it already ends with.
QString NewTestPath(const QString &dialogFileName);

// Writes content as a new test at path: Test is bound to path with an empty
// document (an existing file there is replaced whole), filled by the test file
// writer and written atomically. "" when written, else the system's reason.
[[nodiscard]] QString WriteTest(clsINI &Test, const QString &path,
                                const testfile::Content &content);

class Wizard
{
public:
    // Takes the confirmed header and the path of the file to create; the
    // question list starts empty and k at 1.
    void Begin(const QString &path, const testentry::Header &header);

    int32_t k() const { return m_k; }
    int32_t Count() const { return m_count; }
    // Whether question k is the last one.
    bool IsLast() const { return m_k == m_count; }

    // Stores question as question k (1 to Count()).
    void Record(const testfile::Question &question);
    // Goes on to the next question.
    void Advance() { ++m_k; }

    // Writes the header and questions 1 to Count() to path(); "" or the reason.
    [[nodiscard]] QString Write();

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const testfile::Content &content() const { return m_content; }

private:
    testfile::Content m_content;
    QString m_path;
    int32_t m_count = 0;
    int32_t m_k = 1;
    clsINI m_test;
};

} // namespace tess
