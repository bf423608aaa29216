// Any bytes in Velmora's settings file read without a crash, and a write
// over such a file either keeps every readable value or refuses.

#include "shell/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The folder is kept between calls, so the Truncate below is what clears the bytes of an
    // earlier input.
    static QTemporaryDir dir;
    SetSettingsFolder(dir.path());
    {
        QFile file(SettingsFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QStringList sections = {QStringLiteral("Options"), QStringLiteral("Tests"),
                                  QStringLiteral("List")};
    // Pairs of section and key, joined by a newline, with the value read before the write. The
    // fallback "\x01" is the same in both reads, so a key that gave no value must still give none.
    QList<QPair<QString, QString>> before;
    for (const QString &section : sections) {
        for (const QString &key : SettingKeys(section)) {
            before.append(
                {section + u'\n' + key, ReadSetting(section, key, QStringLiteral("\x01"))});
        }
    }
    // An empty answer means the write went through; after a refusal nothing is compared.
    if (WriteSetting(QStringLiteral("Options"), QStringLiteral("fuzz"), QStringLiteral("1"))
            .isEmpty()) {
        for (const auto &[where, value] : before) {
            const QString section = where.section(u'\n', 0, 0);
            const QString key = where.section(u'\n', 1);
            // The key just written may change, in whatever case the file spells it: "FUZZ" under
            // "options" is left out too.
            if (key.compare(QStringLiteral("fuzz"), Qt::CaseInsensitive) == 0 &&
                section.compare(QStringLiteral("Options"), Qt::CaseInsensitive) == 0) {
                continue;
            }
            if (ReadSetting(section, key, QStringLiteral("\x01")) != value) {
                std::abort();
            }
        }
    }
    return 0;
}
