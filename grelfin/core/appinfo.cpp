/*
 * Supplies the fixed Russian title used for the application's windows.
 */
#include "appinfo.h"

namespace grelfin {
QString applicationTitle()
{
    return QStringLiteral("Рисуем по координатам");
}
} // namespace grelfin
