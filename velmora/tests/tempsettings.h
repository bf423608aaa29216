// TempSettings: a settings store in a temporary folder for one test.
#pragma once

#include "shell/settingsstore.h"

#include <QTemporaryDir>

// A settings store of a test's own: a temporary folder the store points at
// while the object lives, so tests never touch the user's settings.
class TempSettings
{
public:
    TempSettings()
    {
        if (m_dir.isValid()) {
            SetSettingsFolder(m_dir.path());
        }
    }
    ~TempSettings() { SetSettingsFolder(QString()); }
    TempSettings(const TempSettings &) = delete;
    TempSettings &operator=(const TempSettings &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
