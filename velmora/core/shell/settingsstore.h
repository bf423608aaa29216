// The settings store: reads, durable writes and transactions over the per-user
// settings file.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Velmora's per-user settings under the application key "Velmora".
// Section and key names match regardless of letter case. Teacher access
// ("Options"/"Pass", "Password", "Login") set in the system-wide file wins
// over the user's own values.
QString ReadSetting(const QString &section, const QString &key,
                    const QString &defaultValue = QString());
// Writes at once and durably; "" when stored, else why not, in Russian.
[[nodiscard]] QString WriteSetting(const QString &section, const QString &key,
                                   const QString &value);

// Several reads and writes as one step: the change sees the store as it is
// under the lock and writes through the transaction; nothing is stored if it
// declines (returns why, not ""), and all of its writes land together or not
// at all, also when another Velmora process writes at the same time. The
// change must not wait for the user. "" when stored, else the change's reason
// or why the store failed, in Russian.
class SettingsTransaction
{
public:
    virtual ~SettingsTransaction() = default;
    virtual QString read(const QString &section, const QString &key,
                         const QString &defaultValue = QString()) const = 0;
    virtual void write(const QString &section, const QString &key, const QString &value) = 0;
};
[[nodiscard]] QString ModifySettings(const std::function<QString(SettingsTransaction &)> &change);

// Why the store cannot be read, the system's reason in Russian; "" when it
// can, also while there is no file yet. While it cannot, every read gives
// its default and writes are refused, so the values in the file are never lost.
[[nodiscard]] QString SettingsReadError();

// The key names of one section as first written, in the order of writing.
QStringList SettingKeys(const QString &section);

// Where the store keeps its file. By default the user's own configuration
// folder (QStandardPaths::AppConfigLocation); tests point it elsewhere.
// An empty path returns to the default.
void SetSettingsFolder(const QString &folder);
QString SettingsFolder();
QString SettingsFilePath();

// The system-wide file an administrator writes (Velmora.conf in the system
// configuration folder, /etc/xdg on Linux): it may fix teacher access for
// every user of the computer, as "[Options]" "Pass=1", "Password=<hash>"
// and "Login=...". True with the value when it holds this key.
bool SystemSetting(const QString &section, const QString &key, QString *value);
QString SystemSettingsFile();
