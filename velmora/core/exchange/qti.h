// QTI 2.1 and 3.0 items with one single choice: read from an item file or a
// content package; a test written as a QTI 2.1 content package.
#pragma once

#include "documents/testfile.h"
#include "imported.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qti {

// One assessment item: taken when it holds exactly one choice interaction
// with one right choice; the text of the item body around it and its prompt
// make the question.
[[nodiscard]] QString ReadItem(QByteArrayView bytes, const QString &where, exchange::Imported *out);

// A content package (.zip): the items its imsmanifest.xml lists, in that
// order; a test listed there gives its title.
[[nodiscard]] QString ReadPackage(QByteArrayView bytes, exchange::Imported *out);

// The test as a QTI 2.1 content package: imsmanifest.xml, the test
// test.xml with the title, and items/qN.xml for each question.
[[nodiscard]] QString WritePackage(const testfile::Content &content, QByteArray *out);

} // namespace qti
