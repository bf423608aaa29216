// The system's reasons for a failed read or write, in Russian.
#pragma once

#include <QString>

class QFileDevice;

// Reasons from the system, in Russian, for messages that say why a file
// could not be read or written. The common ones (no permission, disk full,
// not found, is a folder) are translated; any other reason stays as the
// system gave it.
namespace systemreason {

// The reason for an error number of the C library.
QString fromErrno(int error);
// The reason behind a file's errorString(), or any text that holds one.
QString fromText(const QString &systemText);
QString of(const QFileDevice &file);

} // namespace systemreason
