#pragma once

#include <QString>

namespace grelfin {
// application title shown in the task bar
QString applicationTitle();
} // namespace grelfin
