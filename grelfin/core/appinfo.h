#pragma once

#include <QString>

namespace grelfin {
// application title shown in the task bar and on message boxes
QString applicationTitle();
} // namespace grelfin
