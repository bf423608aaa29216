#include "appinfo.h"

namespace grelfin {
QString applicationTitle()
{
    return QStringLiteral("Grelfin");
}
} // namespace grelfin
