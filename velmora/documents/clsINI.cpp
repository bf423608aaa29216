/*
 * Keeps an INI document as Windows-1251 bytes plus a list of sections with their entries, and
 * finds names without regard to case. Names and values are spans: offsets into m_bytes, or an
 * index into m_pool for text that cannot be kept there. Loading parses the bytes in place, edits
 * append through store(), and toBytes() builds the file anew from the sections. A lookup by name
 * makes a Name and probes a hash index of positions in the vectors, so a removal, which shifts
 * positions, has to be followed by reindexing.
 */
#include "clsINI.h"

#include "cp1251.h"

#include <QFile>
#include <QSaveFile>
#include <QVarLengthArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Offsets into the bytes are 32-bit; a file past this loads up to here.
constexpr qsizetype kMaxBytes = qsizetype(INT32_MAX);
// Read so much at a time: the lines are taken apart while the piece is in the cache.
constexpr qsizetype kPiece = 256 * 1024;

// FNV-1a over the upper-case units, finished so that the low bits spread.
uint32_t hashUnits(const char16_t *units, qsizetype n)
{
    uint32_t h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i) {
        h = (h ^ units[i]) * 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    return h ^ (h >> 16);
}

// Linear probing from the cell the hash selects. The mask needs a cell count that is a power of
// two, and the loop ends because insert() leaves at least a quarter of the cells empty. A cell
// holds the position plus one, so 0 marks an empty cell.
template <typename Index, typename Same> int32_t probe(const Index &index, uint32_t hash, Same same)
{
    if (index.cells.empty()) {
        return -1;
    }
    const size_t mask = index.cells.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const auto &slot = index.cells[i];
        if (slot.pos == 0) {
            return -1;
        }
        if (slot.hash == hash && same(int32_t(slot.pos - 1))) {
            return int32_t(slot.pos - 1);
        }
    }
}

// Adds a name not yet in the table; grows it at three quarters full.
template <typename Index> void insert(Index &index, uint32_t hash, int32_t pos)
{
    const auto place = [](Index &into, uint32_t h, uint32_t p) {
        const size_t mask = into.cells.size() - 1;
        size_t i = h & mask;
        while (into.cells[i].pos != 0) {
            i = (i + 1) & mask;
        }
        into.cells[i] = {h, p};
        ++into.used;
    };
    // The first name gives an empty table 16 cells. There the twelfth name still fits (12 * 4 = 16
    // * 3), and the thirteenth doubles the table to 32. Old cells are placed again by their stored
    // hashes, so no name is read.
    if ((index.used + 1) * 4 > index.cells.size() * 3) {
        Index grown;
        grown.cells.resize(std::max<size_t>(16, index.cells.size() * 2));
        for (const auto &slot : index.cells) {
            if (slot.pos != 0) {
                place(grown, slot.hash, slot.pos);
            }
        }
        index = std::move(grown);
    }
    place(index, hash, uint32_t(pos) + 1);
}

} // namespace

struct clsINI::Name
{
    QVarLengthArray<char16_t, 64> units; // upper case
    uint32_t hash = 0;

    // ASCII in place; anything else through the Unicode mapping.
    explicit Name(QStringView name)
    {
        units.resize(name.size());
        char16_t seen = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            seen |= c;
            // The subtraction wraps for units below 'a', so one comparison tests the whole range:
            // 'c' gives 2 and becomes 'C', while '5' gives a huge number and stays.
            units[i] = char16_t(c - (char16_t(c - u'a') < 26 ? 32 : 0));
        }
        // Upper-casing may change the length, as when 'ß' becomes "SS", hence the new size.
        if (seen >= 0x80) {
            const QString upper = name.toString().toUpper();
            units.resize(upper.size());
            std::copy_n(upper.utf16(), upper.size(), units.data());
        }
        hash = hashUnits(units.constData(), units.size());
    }
    Name() = default;
};

// --- text ---

const QString &clsINI::Missing()
{
    // A single NUL, so that a caller can tell an absent item from a value that is present but
    // empty.
    static const QString marker(1, QChar(u'\0'));
    return marker;
}

// Text goes to the pool when a character has no Windows-1251 byte or the bytes would pass
// kMaxBytes. Earlier spans stay valid when m_bytes is reallocated, because they are offsets and
// not pointers. The bytes of a replaced value stay in the buffer until clear().
clsINI::Span clsINI::store(QStringView text)
{
    const qsizetype at = m_bytes.size();
    if (at + text.size() <= kMaxBytes) {
        m_bytes.resize(at + text.size());
        if (cp1251::encodeExact(m_bytes.data() + at, text)) {
            return {uint32_t(at), uint32_t(text.size())};
        }
        m_bytes.resize(at);
    }
    m_pool.append(text.toString());
    return {uint32_t(m_pool.size() - 1), Span::kPooled};
}

QString clsINI::text(Span span) const
{
    if (span.len == Span::kPooled) {
        return m_pool[span.off];
    }
    return cp1251::decode(QByteArrayView(m_bytes.constData() + span.off, span.len));
}

clsINI::Name clsINI::nameOf(Span span) const
{
    if (span.len == Span::kPooled) {
        return Name(m_pool[span.off]);
    }
    const auto &upper = cp1251::tables().upper;
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_bytes.constData() + span.off);
    Name name;
    name.units.resize(span.len);
    for (uint32_t i = 0; i < span.len; ++i) {
        name.units[i] = upper[bytes[i]];
    }
    name.hash = hashUnits(name.units.constData(), name.units.size());
    return name;
}

// Compares a stored name in place. Each byte gives one upper-case unit, so differing lengths
// settle it at once; pooled text has to be upper-cased in full first.
bool clsINI::matches(Span span, const Name &name) const
{
    if (span.len == Span::kPooled) {
        return nameOf(span).units == name.units;
    }
    if (span.len != size_t(name.units.size())) {
        return false;
    }
    const auto &upper = cp1251::tables().upper;
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_bytes.constData() + span.off);
    for (uint32_t i = 0; i < span.len; ++i) {
        if (upper[bytes[i]] != name.units[i]) {
            return false;
        }
    }
    return true;
}

// --- index ---

int32_t clsINI::findSection(const Name &name) const
{
    return probe(m_sectionIndex, name.hash,
                 [&](int32_t p) { return matches(m_sections[size_t(p)].name, name); });
}

int32_t clsINI::findKey(const Section &section, const Name &name) const
{
    return probe(section.keys, name.hash,
                 [&](int32_t p) { return matches(section.entries[size_t(p)].key, name); });
}

// Only the first of several equal keys enters the index, though each is kept in entries. After a=1
// and a=2 a lookup gives 1, while ValuesCount() counts both and toBytes() writes both.
void clsINI::addEntry(Section &section, Entry entry, const Name &key)
{
    if (findKey(section, key) < 0) {
        insert(section.keys, key.hash, int32_t(section.entries.size()));
    }
    section.entries.push_back(entry);
}

// Goes through the sections in document order, so that the first of equal names wins here as it
// does on loading.
void clsINI::reindexSections()
{
    m_sectionIndex = {};
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Name name = nameOf(m_sections[i].name);
        if (findSection(name) < 0) {
            insert(m_sectionIndex, name.hash, int32_t(i));
        }
    }
}

void clsINI::reindexKeys(Section &section)
{
    section.keys = {};
    for (size_t i = 0; i < section.entries.size(); ++i) {
        const Name key = nameOf(section.entries[i].key);
        if (findKey(section, key) < 0) {
            insert(section.keys, key.hash, int32_t(i));
        }
    }
}

// The reference lasts until m_sections next changes. store() does not touch that vector, so
// callers may store text while they hold it.
clsINI::Section &clsINI::sectionFor(const QString &name)
{
    const Name upper(name);
    if (const int32_t s = findSection(upper); s >= 0) {
        return m_sections[size_t(s)];
    }
    // Before the push, the size is the position the new section will get.
    insert(m_sectionIndex, upper.hash, int32_t(m_sections.size()));
    m_sections.push_back({store(name), {}, {}});
    return m_sections.back();
}

// --- load ---

void clsINI::clear()
{
    m_bytes = QByteArray();
    m_pool.clear();
    m_sections.clear();
    m_sectionIndex = {};
}

void clsINI::bindEmpty(const QString &path)
{
    m_path = path;
    clear();
}

// The path is bound even if nothing can be read, so a document for a file that does not exist yet
// starts empty and UpdateFile() can create it.
void clsINI::setFileName(const QString &path)
{
    bindEmpty(path);
    // a FIFO or a device could block on opening or never end: only regular
    // files are read, which opening without waiting lets fstat tell
    const int fd = path.isEmpty() ? -1
                                  : ::open(QFile::encodeName(path).constData(),
                                           O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat st
    {
    };
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    load(&file);
}

// Reading and parsing take turns, and parsed is the start of the first line not yet taken apart.
// With full reads, a 300000-byte file gets a buffer of 300001 bytes: 262144 and 37856 bytes
// arrive, and the read into the last byte finds the end.
void clsINI::load(QIODevice *device)
{
    clear();
    const qint64 expected = device->isSequential() ? 0 : device->size() - device->pos();
    // one byte more than expected, so that the end shows without growing
    m_bytes.resize(std::clamp<qint64>(expected + 1, kPiece, kMaxBytes));
    qsizetype got = 0;
    qsizetype parsed = 0;
    while (got < kMaxBytes) {
        if (got == m_bytes.size()) {
            m_bytes.resize(std::min(2 * got, kMaxBytes));
        }
        const qint64 n = device->read(m_bytes.data() + got, std::min(kPiece, m_bytes.size() - got));
        if (n <= 0) {
            break; // the end, or a failure: keep what was read
        }
        got += qsizetype(n);
        // A line cut by the end of the piece is left for the next round, which scans it again from
        // its start.
        parsed = parseLines(parsed, got, false);
    }
    // The unused tail has to go, since store() appends at the end of m_bytes.
    m_bytes.resize(got);
    parseLines(parsed, got, true);
}

// m_path is left alone, so UpdateFile() still writes to the path bound earlier.
void clsINI::loadBytes(const QByteArray &bytes)
{
    clear();
    m_bytes = bytes.left(kMaxBytes);
    parseLines(0, m_bytes.size(), true);
}

// Takes apart the lines in [from, to); the last one only if final (the
// rest of it may still be unread). Returns where it stopped.
qsizetype clsINI::parseLines(qsizetype from, qsizetype to, bool final)
{
    const char *const base = m_bytes.constData();
    const auto find = [base](qsizetype b, qsizetype e, char c) {
        const void *at = std::memchr(base + b, c, size_t(e - b));
        return at ? static_cast<const char *>(at) - base : e;
    };
    qsizetype pos = from;
    while (pos < to) {
        const qsizetype lf = find(pos, to, '\n');
        if (lf == to && !final) {
            break;
        }
        qsizetype b = pos;
        // A CR is dropped only right before an LF; the test against pos keeps an empty line from
        // looking at the byte before it.
        qsizetype e = lf < to && lf > pos && base[lf - 1] == '\r' ? lf - 1 : lf;
        pos = lf + 1;
        while (b < e && base[b] == ' ') {
            ++b;
        }
        while (e > b && base[e - 1] == ' ') {
            --e;
        }
        if (b == e || base[b] == ';') {
            continue;
        }
        // Cuts off a comment at the end of the line. Spaces were trimmed before this, so those in
        // front of the ';' stay: "Size=10 ;cm" gives the value "10 ". Spaces around '=' stay as
        // well.
        e = find(b, e, ';');
        if (base[b] == '[') {
            const qsizetype close = find(b, e, ']');
            // A header with no ']' or an empty name is skipped, and the entries after it go to the
            // section before it.
            if (close == e || close == b + 1) {
                continue;
            }
            const Span name{uint32_t(b + 1), uint32_t(close - b - 1)};
            const Name upper = nameOf(name);
            // A repeated header opens a section of its own, which lookups by name do not reach
            // while the first one exists; SectionName() and toBytes() still do.
            if (findSection(upper) < 0) {
                insert(m_sectionIndex, upper.hash, int32_t(m_sections.size()));
            }
            m_sections.push_back({name, {}, {}});
        } else if (!m_sections.empty()) {
            const qsizetype eq = find(b, e, '=');
            // A line without '=' or with nothing before it is dropped; an empty value is kept.
            if (eq == e || eq == b) {
                continue;
            }
            // For "Kol=25" at offset 10, b is 10, eq is 13 and e is 16, so the key is {10, 3} and
            // the value {14, 2}.
            const Entry entry{{uint32_t(b), uint32_t(eq - b)},
                              {uint32_t(eq + 1), uint32_t(e - eq - 1)}};
            addEntry(m_sections.back(), entry, nameOf(entry.key));
        }
    }
    // After a last line without LF, pos is one past to.
    return std::min(pos, to);
}

// --- lookup and edit ---

QString clsINI::Value(const QString &section, const QString &valueName) const
{
    const int32_t s = findSection(Name(section));
    const int32_t k = s < 0 ? -1 : findKey(m_sections[size_t(s)], Name(valueName));
    return k < 0 ? Missing() : text(m_sections[size_t(s)].entries[size_t(k)].value);
}

void clsINI::setValue(const QString &section, const QString &valueName, const QString &value)
{
    Section &s = sectionFor(section);
    const Name key(valueName);
    if (const int32_t k = findKey(s, key); k >= 0) {
        s.entries[size_t(k)].value = store(value);
    } else {
        addEntry(s, {store(valueName), store(value)}, key);
    }
}

bool clsINI::AddSection(const QString &section)
{
    const size_t before = m_sections.size();
    sectionFor(section);
    return m_sections.size() > before;
}

// Leaves an existing value as it is and returns false; setValue() is the one that replaces.
bool clsINI::AddValue(const QString &section, const QString &valueName, const QString &value)
{
    Section &s = sectionFor(section);
    const Name key(valueName);
    if (findKey(s, key) >= 0) {
        return false;
    }
    addEntry(s, {store(valueName), store(value)}, key);
    return true;
}

bool clsINI::RemoveSection(const QString &section)
{
    const int32_t s = findSection(Name(section));
    if (s < 0) {
        return false;
    }
    m_sections.erase(m_sections.begin() + s);
    reindexSections();
    return true;
}

// Removes the first of equal keys, and reindexing brings up the next: with a=1 and a=2, Value()
// gives 2 afterwards.
bool clsINI::RemoveValue(const QString &section, const QString &valueName)
{
    const int32_t s = findSection(Name(section));
    if (s < 0) {
        return false;
    }
    Section &sec = m_sections[size_t(s)];
    const int32_t k = findKey(sec, Name(valueName));
    if (k < 0) {
        return false;
    }
    sec.entries.erase(sec.entries.begin() + k);
    reindexKeys(sec);
    return true;
}

bool clsINI::SectionExists(const QString &section) const
{
    return findSection(Name(section)) >= 0;
}

bool clsINI::ValueExists(const QString &section, const QString &valueName) const
{
    const int32_t s = findSection(Name(section));
    return s >= 0 && findKey(m_sections[size_t(s)], Name(valueName)) >= 0;
}

int32_t clsINI::SectionsCount() const
{
    return int32_t(m_sections.size());
}

// -1 tells a missing section from an empty one.
int32_t clsINI::ValuesCount(const QString &section) const
{
    const int32_t s = findSection(Name(section));
    return s < 0 ? -1 : int32_t(m_sections[size_t(s)].entries.size());
}

// Positions count from 1 in document order, repeated sections included.
QString clsINI::SectionName(int32_t index) const
{
    if (index < 1 || index > SectionsCount()) {
        return Missing();
    }
    return text(m_sections[size_t(index - 1)].name);
}

QString clsINI::ValueName(const QString &section, int32_t index) const
{
    const int32_t s = findSection(Name(section));
    if (s < 0 || index < 1 || size_t(index) > m_sections[size_t(s)].entries.size()) {
        return Missing();
    }
    return text(m_sections[size_t(s)].entries[size_t(index - 1)].key);
}

// --- write ---

QByteArray clsINI::toBytes() const
{
    QByteArray out;
    const auto put = [&](Span span) {
        if (span.len == Span::kPooled) {
            // Pooled characters outside Windows-1251 stay exact in memory, but the output gets '?'
            // for them.
            out += cp1251::encode(m_pool[span.off]);
        } else {
            out.append(m_bytes.constData() + span.off, span.len);
        }
    };
    // Comments and skipped lines were not kept on loading, so they are not in the output.
    for (const Section &s : m_sections) {
        out += '[';
        put(s.name);
        out += "]\r\n";
        for (const Entry &e : s.entries) {
            put(e.key);
            out += '=';
            put(e.value);
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

bool clsINI::write(QIODevice *device) const
{
    const QByteArray bytes = toBytes();
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = device->write(bytes.constData() + done, bytes.size() - done);
        // A device may take fewer bytes than offered, and the loop goes on from there. Zero counts
        // as a failure, or the loop might never end.
        if (n <= 0) {
            return false;
        }
        done += qsizetype(n);
    }
    return true;
}

// QSaveFile replaces the target only in commit(), so a failed write leaves the old file as it was.
// Without a path the result is false and m_error is empty.
bool clsINI::UpdateFile()
{
    m_error.clear();
    if (m_path.isEmpty()) {
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !write(&file)) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}
