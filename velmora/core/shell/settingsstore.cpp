#include "settingsstore.h"

#include "system/platform.h"
#include "system/systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <vector>

// The store is one UTF-8 text file. Its first line is a header carrying a
// random token that changes with every write, so a reader can tell from one
// short read whether its cached copy is still current. Every further line is
// "section<TAB>key<TAB>value" with \\, \t, \n, \r and \0 escaped.
//
// Writers take a lock file next to it, read the current file, change one
// value and replace the whole file through QSaveFile. So a crash never leaves
// half a file, and two Velmora processes writing at once never lose a value.
// Readers need no lock: the file is only ever replaced by an atomic rename.
// The file holds the password hash: it and its folder are the owner's only.

namespace {

const QString kFileName = QStringLiteral("settings.txt");
const QString kLockName = QStringLiteral("settings.lock");
const QByteArray kMagic = QByteArrayLiteral("VelmoraSettings 1 ");
constexpr int kLockTimeoutMs = 20000;
// A write holds the lock for milliseconds; a lock older than this was left by
// a process that died (an empty lock file says no more than that).
constexpr int kStaleLockMs = 3000;

struct Entry
{
    QString section;
    QString key;
    QString value;
};

QString foldedId(const QString &section, const QString &key)
{
    const QString s = section.toCaseFolded();
    return QString::number(s.size()) + u':' + s + key.toCaseFolded();
}

struct Store
{
    std::vector<Entry> entries;
    QHash<QString, size_t> index; // foldedId -> position in entries

    void clear()
    {
        entries.clear();
        index.clear();
    }

    const Entry *find(const QString &section, const QString &key) const
    {
        const auto it = index.constFind(foldedId(section, key));
        return it == index.constEnd() ? nullptr : &entries[it.value()];
    }

    void set(const QString &section, const QString &key, const QString &value)
    {
        const QString id = foldedId(section, key);
        const auto it = index.constFind(id);
        if (it != index.constEnd()) {
            entries[it.value()].value = value;
            return;
        }
        index.insert(id, entries.size());
        entries.push_back({section, key, value});
    }
};

QByteArray escape(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescape(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            switch (field[++i]) {
            case 't':
                c = '\t';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case '0':
                c = '\0';
                break;
            default:
                c = field[i];
            }
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

void parse(const QByteArray &bytes, Store &store)
{
    store.clear();
    qsizetype pos = bytes.indexOf('\n');
    if (pos < 0) {
        return; // nothing past the header
    }
    ++pos;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) {
            end = bytes.size();
        }
        const QByteArrayView line(bytes.constData() + pos, end - pos);
        pos = end + 1;
        const qsizetype t1 = line.indexOf('\t');
        const qsizetype t2 = t1 < 0 ? -1 : line.sliced(t1 + 1).indexOf('\t');
        if (t2 < 0) {
            continue; // not a line this store wrote
        }
        const QString section = unescape(line.first(t1));
        const QString key = unescape(line.sliced(t1 + 1, t2));
        if (!store.find(section, key)) {
            store.set(section, key, unescape(line.sliced(t1 + 2 + t2)));
        }
    }
}

struct State
{
    QMutex mutex;
    QString folderOverride;
    QString cachedPath;
    QByteArray cachedHeader; // empty: nothing cached
    Store cache;
    QString readError; // why the file could not be read last time
};

State &state()
{
    static State s;
    return s;
}

QString folderLocked(const State &s)
{
    if (!s.folderOverride.isEmpty()) {
        return s.folderOverride;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

enum class Load { Ok, Absent, Failed };

QString notOursMessage()
{
    return QStringLiteral("это не файл настроек Velmora");
}

// Brings the cache up to date with the file on disk. Only the header line is
// read when the file has not changed since it was cached.
Load refresh(State &s, const QString &path)
{
    if (s.cachedPath != path) {
        s.cachedPath = path;
        s.cachedHeader.clear();
        s.cache.clear();
    }
    QFile file(path);
    if (!file.exists()) {
        s.cachedHeader.clear();
        s.cache.clear();
        // a folder that cannot be looked into hides a file that may be there
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (folder.exists() && !(folder.isDir() && folder.isExecutable())) {
            s.readError = systemreason::fromErrno(folder.isDir() ? EACCES : ENOTDIR);
            return Load::Failed;
        }
        return Load::Absent;
    }
    // a FIFO put in its place must not hold the start
    if (const QString reason = platform::openRegularFile(file, path); !reason.isEmpty()) {
        s.readError = reason;
        return Load::Failed;
    }
    // the header is short: a file of one long line is no settings file
    const QByteArray header = file.readLine(kMagic.size() + 64);
    if (!header.isEmpty() && header == s.cachedHeader) {
        return Load::Ok;
    }
    // an empty file, a picture, someone else's settings: not ours to read
    // as "nothing set", nor to overwrite
    if (!header.startsWith(kMagic) || !header.endsWith('\n')) {
        s.cachedHeader.clear();
        s.cache.clear();
        s.readError = notOursMessage();
        return Load::Failed;
    }
    QByteArray bytes = header + file.readAll();
    if (file.error() != QFileDevice::NoError) {
        s.readError = systemreason::of(file);
        return Load::Failed;
    }
    parse(bytes, s.cache);
    s.cachedHeader = header;
    return Load::Ok;
}

// The store's own folder is made for the owner only; folders above it as usual.
bool makeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir()) {
        return true;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // another Velmora may have made it a moment ago
    return QDir().mkdir(info.absoluteFilePath(), ownerOnly) || QFileInfo(folder).isDir();
}

QByteArray newHeader()
{
    const quint64 token = QRandomGenerator::system()->generate64();
    return kMagic + QByteArray::number(token, 16) + '\n';
}

QString writeStore(const QString &path, const QByteArray &header, const Store &store)
{
    // unbuffered: a short write (full disk) shows in the count instead of
    // being lost in the flush at commit, which would keep a cut file
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return systemreason::of(file);
    }
    QByteArray bytes = header;
    for (const Entry &e : store.entries) {
        bytes += escape(e.section);
        bytes += '\t';
        bytes += escape(e.key);
        bytes += '\t';
        bytes += escape(e.value);
        bytes += '\n';
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = systemreason::of(file);
        file.cancelWriting();
        return reason;
    }
    return file.commit() ? QString() : systemreason::of(file);
}

} // namespace

namespace {
// The keys of teacher access an administrator may fix for the whole computer.
const QString kLockedKeys[] = {QStringLiteral("Pass"), QStringLiteral("Password"),
                               QStringLiteral("Login")};
} // namespace

QString SystemSettingsFile()
{
    return QSettings(QSettings::SystemScope, QStringLiteral("Velmora")).fileName();
}

bool SystemSetting(const QString &section, const QString &key, QString *value)
{
    if (section.compare(QStringLiteral("Options"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    for (const QString &locked : kLockedKeys) {
        if (key.compare(locked, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QSettings system(QSettings::SystemScope, QStringLiteral("Velmora"));
        const QVariant stored = system.value(QStringLiteral("Options/") + locked);
        if (!stored.isValid()) {
            return false;
        }
        // a hash holds commas, which an unquoted INI value splits at
        *value = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(u',')
                                                           : stored.toString();
        return true;
    }
    return false;
}

QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    if (QString fixed; SystemSetting(section, key, &fixed)) {
        return fixed;
    }
    State &s = state();
    QMutexLocker locker(&s.mutex);
    if (refresh(s, QDir(folderLocked(s)).filePath(kFileName)) != Load::Ok) {
        return defaultValue;
    }
    const Entry *e = s.cache.find(section, key);
    return e ? e->value : defaultValue;
}

namespace {
class Transaction : public SettingsTransaction
{
public:
    explicit Transaction(Store &store) : m_store(store) {}
    QString read(const QString &section, const QString &key,
                 const QString &defaultValue) const override
    {
        const Entry *e = m_store.find(section, key);
        return e ? e->value : defaultValue;
    }
    void write(const QString &section, const QString &key, const QString &value) override
    {
        const Entry *e = m_store.find(section, key);
        if (e && e->value == value) {
            return;
        }
        m_store.set(section, key, value);
        m_changed = true;
    }
    bool changed() const { return m_changed; }

private:
    Store &m_store;
    bool m_changed = false;
};
} // namespace

QString ModifySettings(const std::function<QString(SettingsTransaction &)> &change)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    const QString folder = folderLocked(s);
    if (folder.isEmpty()) {
        return QStringLiteral("у пользователя нет папки для настроек");
    }
    if (!makeFolder(folder)) {
        return QStringLiteral("не удалось создать папку настроек «%1»")
            .arg(QDir::toNativeSeparators(folder));
    }
    const QDir dir(folder);
    QLockFile lock(dir.filePath(kLockName));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockTimeoutMs)) {
        return lock.error() == QLockFile::LockFailedError
                   ? QStringLiteral("настройки заняты другой копией программы")
                   : QStringLiteral("нет доступа к папке настроек «%1»")
                         .arg(QDir::toNativeSeparators(folder));
    }
    const QString path = dir.filePath(kFileName);
    // A file that exists but cannot be read is never overwritten: its
    // values would be lost.
    if (refresh(s, path) == Load::Failed) {
        return s.readError;
    }
    Store updated = s.cache;
    Transaction transaction(updated);
    if (const QString declined = change(transaction); !declined.isEmpty()) {
        return declined;
    }
    if (!transaction.changed()) {
        return QString();
    }
    const QByteArray header = newHeader();
    if (const QString failed = writeStore(path, header, updated); !failed.isEmpty()) {
        s.cachedHeader.clear();
        return failed;
    }
    s.cache = std::move(updated);
    s.cachedHeader = header;
    return QString();
}

QString WriteSetting(const QString &section, const QString &key, const QString &value)
{
    return ModifySettings([&](SettingsTransaction &t) {
        t.write(section, key, value);
        return QString();
    });
}

QString SettingsReadError()
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    if (refresh(s, QDir(folderLocked(s)).filePath(kFileName)) != Load::Failed) {
        return QString();
    }
    return s.readError;
}

QStringList SettingKeys(const QString &section)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    QStringList keys;
    if (refresh(s, QDir(folderLocked(s)).filePath(kFileName)) != Load::Ok) {
        return keys;
    }
    const QString folded = section.toCaseFolded();
    for (const Entry &e : s.cache.entries) {
        if (e.section.toCaseFolded() == folded) {
            keys.append(e.key);
        }
    }
    return keys;
}

void SetSettingsFolder(const QString &folder)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    s.folderOverride = folder;
}

QString SettingsFolder()
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    return folderLocked(s);
}

QString SettingsFilePath()
{
    return QDir(SettingsFolder()).filePath(kFileName);
}
