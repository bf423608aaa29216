#pragma once

#include <QString>

// Velmora's per-user settings under the application key "Velmora".
// Section and key names match regardless of letter case.
QString ReadSetting(const QString &section, const QString &key,
                    const QString &defaultValue = QString());
// Writes at once and durably; false if the value could not be stored.
bool WriteSetting(const QString &section, const QString &key, const QString &value);
