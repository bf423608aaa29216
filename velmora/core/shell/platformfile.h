// Where Velmora's file handling differs by platform: bringing a file to the disk.
#pragma once

class QFileDevice;

namespace platformfile {

// Writes what the file has written so far through to the disk (past the
// system's cache), so that it survives a power cut; false when the system
// could not. The file must be open.
bool syncToDisk(QFileDevice &file);

} // namespace platformfile
