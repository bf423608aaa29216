#include "settingsstore.h"

// Placeholder until the settings store lands: nothing is stored.
QString ReadSetting(const QString &, const QString &, const QString &defaultValue)
{
    return defaultValue;
}

bool WriteSetting(const QString &, const QString &, const QString &)
{
    return false;
}
