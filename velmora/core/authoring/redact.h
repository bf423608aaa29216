// Module redact: the test editor's working state; frmAddRed and frmRedact show it.
#pragma once

#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "testentry.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The test editor's working state: the header confirmed in the first window,
// the questions confirmed so far, and the document bound to the file being
// edited. Each question is shown from the file as it is on disk; the file is
// rewritten only when the last question is confirmed.
namespace redact {

// The header fields as stored in a test file; a missing key gives "".
testentry::Header ReadHeader(const clsINI &doc);

// What the question window shows for one question.
struct ShownQuestion
{
    QString text;
    std::array<QString, 4> variants;
    // The option to select, 0 to 3; -1 leaves the selection as it was.
    int select = -1;
    // The file gives no number for the correct variant of a question that has
    // text: the first option is selected and the teacher should be told.
    bool noCorrect = false;
    // The stored correct variant when it reads as a number but names none of
    // the four (7, 0, 4.5): a run would score every answer wrong, so the
    // teacher should be told. Empty otherwise.
    QString badCorrect;
};

class Editor
{
public:
    // Binds the document to path and takes the confirmed header.
    void Begin(const QString &path, const testentry::Header &header);

    int32_t Count() const { return m_count; }

    // Reads question n afresh from the file.
    ShownQuestion ShowQuestion(int32_t n);

    // Stores question n (1 to Count()).
    void Record(int32_t n, const testfile::Question &question);

    // Rewrites the file: other sections stay in their order, the header and
    // questions 1 to Count() follow them. With a target other than path() the
    // result goes there and the file being edited stays as it is. "" when
    // written, else the system's reason.
    [[nodiscard]] QString Rewrite();
    [[nodiscard]] QString Rewrite(const QString &target);

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const testfile::Content &content() const { return m_content; }

private:
    clsINI m_doc;
    QString m_path;
    testfile::Content m_content;
    int32_t m_count = 0;
};

} // namespace redact
