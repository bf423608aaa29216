// Writing a whole file at once, so a full disk never leaves part of one.
#pragma once

#include <QByteArray>
#include <QString>

namespace grelfin {

// Writes bytes as the whole file at path: all of them or nothing, an old
// file kept as it was on failure, no empty file left. "" on success, else
// the system's reason in Russian.
[[nodiscard]] QString writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace grelfin
