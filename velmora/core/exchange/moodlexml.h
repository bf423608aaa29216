// Moodle XML: "multichoice" questions with one right answer read, a test written.
#pragma once

#include "documents/testfile.h"
#include "imported.h"

#include <QByteArray>
#include <QByteArrayView>

namespace moodlexml {

// <quiz> with <question type="…">: "multichoice" is taken when one answer
// has the full fraction; a category names the topic; HTML in texts (in
// CDATA or escaped) is read as text; other types are listed as refused.
[[nodiscard]] QString Read(QByteArrayView bytes, exchange::Imported *out);

// The test as a <quiz> in UTF-8: a category of its topic, then each
// question as "multichoice", one answer, plain texts, variants unshuffled.
QByteArray Write(const testfile::Content &content);

} // namespace moodlexml
