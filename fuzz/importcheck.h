// What every importer promises for any bytes: no crash, a bounded list, and
// only questions a test file can hold; what it took survives a trip through
// each export format unchanged.
#pragma once

#include "authoring/testentry.h"
#include "exchange/questionimport.h"
#include "exchange/testexport.h"

#include <cstdint>
#include <cstdlib>

namespace importcheck {

// Aborts rather than uses assert, so the check also holds in a build with NDEBUG.
inline void require(bool ok)
{
    if (!ok)
        std::abort();
}

// Reads the bytes once in the given format, checks the questions taken, then sends them through
// each export format and back.
inline void check(const uint8_t *data, size_t size, questionimport::Format format)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    exchange::Imported imported;
    const QString problem = questionimport::ReadData(input, format, &imported);
    // Both bounds are tested before the problem text is looked at, so they hold for a refused
    // input as well.
    require(imported.entries.size() <= size_t(exchange::kMaxRead));
    require(imported.questions.size() <= imported.entries.size());
    if (!problem.isEmpty())
        return;
    for (const testfile::Question &q : imported.questions) {
        require(q.correct >= 1 && q.correct <= 4);
        // correct counts from 1 and variants from 0: an answer of 3 looks at variants[2], which
        // must hold text.
        require(!q.variants[size_t(q.correct - 1)].isEmpty());
        // PrepareQuestion gets a copy, so that any change it makes to the text shows against q.
        testfile::Question copy = q;
        require(testentry::PrepareQuestion(copy).isEmpty() && copy.text == q.text);
    }
    // Reading without a problem may still give no questions; there is then nothing to export.
    if (imported.questions.empty())
        return;
    testfile::Content content;
    content.title = content.topic = content.author = QStringLiteral("т");
    content.countText = QString::number(imported.questions.size());
    content.questions = imported.questions;
    for (const auto out : {testexport::Format::Gift, testexport::Format::MoodleXml,
                           testexport::Format::QtiPackage}) {
        QByteArray bytes;
        require(testexport::Encode(content, out, &bytes).isEmpty());
        exchange::Imported again;
        // Read back with Format::Any, not with the format just written.
        require(questionimport::ReadData(bytes, questionimport::Format::Any, &again).isEmpty());
        require(again.questions.size() == imported.questions.size());
        for (size_t i = 0; i < again.questions.size(); ++i) {
            require(again.questions[i].text == imported.questions[i].text);
            require(again.questions[i].variants == imported.questions[i].variants);
            require(again.questions[i].correct == imported.questions[i].correct);
        }
    }
}

} // namespace importcheck
