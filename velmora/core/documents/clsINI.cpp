#include "clsINI.h"

#include "cp1251.h"
#include "system/platform.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Offsets into the bytes are 32-bit; a file past this loads up to here.
constexpr qsizetype kMaxBytes = qsizetype(INT32_MAX);
// Read so much at a time: the lines are taken apart while the piece is in the cache.
constexpr qsizetype kPiece = qsizetype(256) * 1024;

inline char16_t upperAscii(char16_t c)
{
    return char16_t(c - (char16_t(c - u'a') < 26 ? 32 : 0));
}

// FNV-1a over the upper-case units, finished so that all bits spread.
struct Hash
{
    uint32_t h = 2166136261u;
    void add(char16_t unit) { h = (h ^ unit) * 16777619u; }
    uint32_t done() const
    {
        uint32_t x = h ^ (h >> 16);
        x *= 0x85ebca6bu;
        x ^= x >> 13;
        x *= 0xc2b2ae35u;
        return x ^ (x >> 16);
    }
};

// The position a cell points at; -1 for an empty one.
template <typename Index> int32_t posOf(const Index &index, uint32_t cell)
{
    return int32_t((cell & uint32_t(index.cells.size() - 1)) - 1);
}

// The cell of the item whose name has this hash and passes same (given the
// item's position and its name's offset), or else the empty cell where that
// name would go. The table is not full.
template <typename Index, typename Same> uint32_t slot(const Index &index, uint32_t hash, Same same)
{
    const uint32_t mask = uint32_t(index.cells.size() - 1);
    const uint32_t tag = hash >> index.bits;
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        const auto cell = index.cells[i];
        if (cell.code == 0 ||
            (cell.code >> index.bits == tag && same(posOf(index, cell.code), cell.name))) {
            return i;
        }
    }
}

// The position of the item whose name has this hash and passes same; -1 if none.
template <typename Index, typename Same> int32_t probe(const Index &index, uint32_t hash, Same same)
{
    if (index.cells.empty()) {
        return -1;
    }
    return posOf(index, index.cells[slot(index, hash, same)].code);
}

// Fills the empty cell i with the item at pos, whose name starts at name.
template <typename Index>
void place(Index &index, uint32_t i, uint32_t hash, int32_t pos, uint32_t name)
{
    index.cells[i] = {
        (index.bits < 32 ? (hash >> index.bits) << index.bits : 0) | uint32_t(pos + 1), name};
}

// At most three quarters full, so that probes stay short.
template <typename Index> bool hasRoom(const Index &index, size_t count)
{
    return count * 4 <= index.cells.size() * 3;
}

} // namespace

// A name asked for: its upper case (ASCII letters are upper-cased as they are
// compared, so an ASCII name is not copied) and its hash.
struct clsINI::Name
{
    QString upper; // only for names beyond ASCII
    QStringView units;
    uint32_t hash = 0;

    explicit Name(QStringView name) : units(name)
    {
        Hash h;
        char16_t seen = 0;
        for (const QChar c : name) {
            seen |= c.unicode();
            h.add(upperAscii(c.unicode()));
        }
        if (seen >= 0x80) {
            upper = name.toString().toUpper();
            units = upper;
            h = Hash();
            for (const QChar c : units) {
                h.add(upperAscii(c.unicode()));
            }
        }
        hash = h.done();
    }
    Name(const Name &) = delete; // units may point into upper
    Name &operator=(const Name &) = delete;
};

// --- text ---

const QString &clsINI::Missing()
{
    static const QString marker(1, QChar(u'\0'));
    return marker;
}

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

// A new key and its value as their line of the file, so that the writer
// copies it whole; apart if either has a character the code page lacks.
clsINI::Entry clsINI::storeLine(QStringView key, QStringView value, uint32_t hash)
{
    const qsizetype at = m_bytes.size();
    const qsizetype size = key.size() + value.size() + 3;
    if (at + size <= kMaxBytes) {
        m_bytes.resize(at + size);
        char *line = m_bytes.data() + at;
        if (cp1251::encodeExact(line, key) && cp1251::encodeExact(line + key.size() + 1, value)) {
            line[key.size()] = '=';
            line[size - 2] = '\r';
            line[size - 1] = '\n';
            return {{uint32_t(at), uint32_t(key.size())},
                    {uint32_t(at + key.size() + 1), uint32_t(value.size())},
                    hash};
        }
        m_bytes.resize(at);
    }
    const Span k = store(key);
    return {k, store(value), hash};
}

// True when the entry's bytes are its line as written: key, "=", value, CR LF.
bool clsINI::isLine(const Entry &entry) const
{
    const Span &k = entry.key;
    const Span &v = entry.value;
    const qsizetype end = qsizetype(v.off) + v.len;
    return k.len != Span::kPooled && v.len != Span::kPooled && v.off == k.off + k.len + 1 &&
           end + 2 <= m_bytes.size() && m_bytes[k.off + k.len] == '=' && m_bytes[end] == '\r' &&
           m_bytes[end + 1] == '\n';
}

QString clsINI::text(Span span) const
{
    if (span.len == Span::kPooled) {
        return m_pool[span.off];
    }
    return cp1251::decode(QByteArrayView(m_bytes.constData() + span.off, span.len));
}

uint32_t clsINI::hashOf(Span span) const
{
    if (span.len == Span::kPooled) {
        return Name(m_pool[span.off]).hash;
    }
    const auto &upper = cp1251::tables().upper;
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_bytes.constData() + span.off);
    Hash h;
    for (uint32_t i = 0; i < span.len; ++i) {
        h.add(upper[bytes[i]]);
    }
    return h.done();
}

// The offset comes from the table's cell and the length from the item, apart,
// so that the name's bytes are fetched while the item still is.
bool clsINI::matches(uint32_t off, uint32_t len, const Name &name) const
{
    const Span span{off, len};
    if (span.len == Span::kPooled) {
        // the slow path, for the rare names Windows-1251 cannot hold
        const Name stored(m_pool[span.off]);
        if (stored.units.size() != name.units.size()) {
            return false;
        }
        for (qsizetype i = 0; i < name.units.size(); ++i) {
            if (upperAscii(stored.units[i].unicode()) != upperAscii(name.units[i].unicode())) {
                return false;
            }
        }
        return true;
    }
    if (span.len != size_t(name.units.size())) {
        return false;
    }
    const auto &upper = cp1251::tables().upper;
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_bytes.constData() + span.off);
    for (uint32_t i = 0; i < span.len; ++i) {
        if (upper[bytes[i]] != upperAscii(name.units[i].unicode())) {
            return false;
        }
    }
    return true;
}

bool clsINI::sameName(Span a, Span b) const
{
    return matches(a.off, a.len, Name(text(b)));
}

// --- index ---

int32_t clsINI::findSection(const Name &name) const
{
    return probe(m_sectionIndex, name.hash, [&](int32_t p, uint32_t off) {
        return matches(off, m_sections[size_t(p)].name.len, name);
    });
}

// The section's key table, made now if no lookup needed it yet.
const clsINI::Index &clsINI::keysOf(const Section &section) const
{
    if (section.keys.cells.empty() && !section.entries.empty()) {
        reindex(section.keys, section.entries.size(), section.entries.size(), [&section](size_t i) {
            return Named{section.entries[i].key, section.entries[i].hash};
        });
    }
    return section.keys;
}

int32_t clsINI::findKey(const Section &section, const Name &name) const
{
    return probe(keysOf(section), name.hash, [&](int32_t p, uint32_t off) {
        return matches(off, section.entries[size_t(p)].key.len, name);
    });
}

// Makes the table anew for the first count items, with room for room of them.
template <typename NameAt>
void clsINI::reindex(Index &index, size_t count, size_t room, NameAt nameAt) const
{
    uint32_t bits = 4;
    while ((size_t(1) << bits) * 3 < room * 4) {
        ++bits;
    }
    index = {};
    index.bits = bits;
    index.cells.assign(size_t(1) << bits, {});
    for (size_t i = 0; i < count; ++i) {
        const Named item = nameAt(i);
        const uint32_t at = slot(index, item.hash, [&](int32_t p, uint32_t) {
            return sameName(nameAt(size_t(p)).name, item.name);
        });
        if (index.cells[at].code == 0) {
            place(index, at, item.hash, int32_t(i), item.name.off);
        } else {
            index.skipped = true; // a later duplicate stays unseen
        }
    }
}

// Takes the item at pos out of a table without skipped duplicates, once
// the items after it have moved one down: their cells follow, and the rest
// of its cluster is placed anew so that no probe stops short.
template <typename NameAt> void clsINI::unindex(Index &index, int32_t pos, NameAt nameAt)
{
    const uint32_t mask = uint32_t(index.cells.size() - 1);
    uint32_t hole = 0;
    for (uint32_t i = 0; i <= mask; ++i) {
        uint32_t &cell = index.cells[i].code;
        const int32_t p = posOf(index, cell);
        if (p == pos) {
            hole = i;
        } else if (p > pos) {
            --cell;
        }
    }
    index.cells[hole] = {};
    for (uint32_t i = (hole + 1) & mask; index.cells[i].code != 0; i = (i + 1) & mask) {
        const auto cell = std::exchange(index.cells[i], {});
        const int32_t p = posOf(index, cell.code);
        const uint32_t hash = nameAt(size_t(p)).hash;
        place(index, slot(index, hash, [](int32_t, uint32_t) { return false; }), hash, p,
              cell.name);
    }
}

void clsINI::indexAll()
{
    reindex(m_sectionIndex, m_sections.size(), m_sections.size(), [this](size_t i) {
        return Named{m_sections[i].name, m_sections[i].hash};
    });
}

// The cell of this key in the section's table, or the empty one where it
// goes: one probe both finds a duplicate and places a new key. The table
// grows first if one more key would crowd it.
uint32_t clsINI::keySlot(Section &section, const Name &key)
{
    const size_t count = section.entries.size();
    if (!hasRoom(section.keys, count + 1)) {
        reindex(section.keys, count, 2 * (count + 1), [&section](size_t i) {
            return Named{section.entries[i].key, section.entries[i].hash};
        });
    }
    return slot(section.keys, key.hash, [&](int32_t p, uint32_t off) {
        return matches(off, section.entries[size_t(p)].key.len, key);
    });
}

clsINI::Section &clsINI::sectionFor(const QString &name)
{
    const Name upper(name);
    const size_t count = m_sections.size();
    if (!hasRoom(m_sectionIndex, count + 1)) {
        reindex(m_sectionIndex, count, 2 * (count + 1), [this](size_t i) {
            return Named{m_sections[i].name, m_sections[i].hash};
        });
    }
    const uint32_t at = slot(m_sectionIndex, upper.hash, [&](int32_t p, uint32_t off) {
        return matches(off, m_sections[size_t(p)].name.len, upper);
    });
    if (const uint32_t cell = m_sectionIndex.cells[at].code; cell != 0) {
        return m_sections[size_t(posOf(m_sectionIndex, cell))];
    }
    m_sections.push_back({store(name), upper.hash, {}, {}});
    place(m_sectionIndex, at, upper.hash, int32_t(count), m_sections.back().name.off);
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

void clsINI::setFileName(const QString &path)
{
    bindEmpty(path);
    // a FIFO or a device could block on opening or never end: only regular
    // files are read
    QFile file;
    if (!platform::openRegularFile(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered)
             .isEmpty()) {
        return;
    }
    load(&file);
}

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
        parsed = parseLines(parsed, got, false);
    }
    m_bytes.resize(got);
    parseLines(parsed, got, true);
    indexAll();
}

void clsINI::loadBytes(const QByteArray &bytes)
{
    clear();
    m_bytes = bytes.left(kMaxBytes);
    parseLines(0, m_bytes.size(), true);
    indexAll();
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
        e = find(b, e, ';');
        if (base[b] == '[') {
            const qsizetype close = find(b, e, ']');
            if (close == e || close == b + 1) {
                continue;
            }
            const Span name{uint32_t(b + 1), uint32_t(close - b - 1)};
            m_sections.push_back({name, hashOf(name), {}, {}});
        } else if (!m_sections.empty()) {
            const qsizetype eq = find(b, e, '=');
            if (eq == e || eq == b) {
                continue;
            }
            // hashed now, while the line is in the cache
            const Span key{uint32_t(b), uint32_t(eq - b)};
            m_sections.back().entries.push_back(
                {key, {uint32_t(eq + 1), uint32_t(e - eq - 1)}, hashOf(key)});
        }
    }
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
    const uint32_t at = keySlot(s, key);
    if (const uint32_t cell = s.keys.cells[at].code; cell != 0) {
        s.entries[size_t(posOf(s.keys, cell))].value = store(value);
        return;
    }
    s.entries.push_back(storeLine(valueName, value, key.hash));
    place(s.keys, at, key.hash, int32_t(s.entries.size() - 1), s.entries.back().key.off);
}

bool clsINI::AddSection(const QString &section)
{
    const size_t before = m_sections.size();
    sectionFor(section);
    return m_sections.size() > before;
}

bool clsINI::AddValue(const QString &section, const QString &valueName, const QString &value)
{
    Section &s = sectionFor(section);
    const Name key(valueName);
    const uint32_t at = keySlot(s, key);
    if (s.keys.cells[at].code != 0) {
        return false;
    }
    s.entries.push_back(storeLine(valueName, value, key.hash));
    place(s.keys, at, key.hash, int32_t(s.entries.size() - 1), s.entries.back().key.off);
    return true;
}

void clsINI::appendValue(const QString &section, QStringView valueName, QStringView value)
{
    Section &s = sectionFor(section);
    s.entries.push_back(storeLine(valueName, value, Name(valueName).hash));
    s.keys = {};
}

bool clsINI::RemoveSection(const QString &section)
{
    const int32_t s = findSection(Name(section));
    if (s < 0) {
        return false;
    }
    m_sections.erase(m_sections.begin() + s);
    reindex(m_sectionIndex, m_sections.size(), m_sections.size(), [this](size_t i) {
        return Named{m_sections[i].name, m_sections[i].hash};
    });
    return true;
}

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
    const auto keyAt = [&sec](size_t i) { return Named{sec.entries[i].key, sec.entries[i].hash}; };
    if (sec.keys.skipped) { // a duplicate may come to light: only a new table shows it
        reindex(sec.keys, sec.entries.size(), sec.entries.size(), keyAt);
    } else {
        unindex(sec.keys, k, keyAt);
    }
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

int32_t clsINI::ValuesCount(const QString &section) const
{
    const int32_t s = findSection(Name(section));
    return s < 0 ? -1 : int32_t(m_sections[size_t(s)].entries.size());
}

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
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    (void)write(&buffer); // an open memory buffer takes every byte
    return buffer.data();
}

// Lines and runs of lines copied from the bytes where they are already as
// written, the rest piece by piece, through a buffer that stays in the cache.
bool clsINI::write(QIODevice *device) const
{
    constexpr qsizetype kFull = qsizetype(128) * 1024;
    QByteArray out;
    out.reserve(kFull + 4096);
    const auto send = [device](const char *data, qsizetype size) {
        for (qsizetype done = 0; done < size;) {
            const qint64 n = device->write(data + done, size - done);
            if (n <= 0) {
                return false;
            }
            done += qsizetype(n);
        }
        return true;
    };
    const auto flush = [&] {
        const bool ok = send(out.constData(), out.size());
        out.resize(0);
        return ok;
    };
    // lines waiting to be copied: bytes [runFrom, runTo)
    qsizetype runFrom = 0;
    qsizetype runTo = 0;
    const auto put = [&](Span span) {
        if (span.len == Span::kPooled) {
            out += cp1251::encode(m_pool[span.off]);
        } else {
            out.append(m_bytes.constData() + span.off, span.len);
        }
    };
    // hands on the waiting run: into the buffer, or straight from the bytes when large
    const auto endRun = [&] {
        const qsizetype from = runFrom;
        const qsizetype size = runTo - runFrom;
        runFrom = runTo = 0;
        if (out.size() + size > kFull && !flush()) {
            return false;
        }
        if (size > kFull) {
            return send(m_bytes.constData() + from, size);
        }
        out.append(m_bytes.constData() + from, size);
        return true;
    };
    for (const Section &s : m_sections) {
        out += '[';
        put(s.name);
        out += "]\r\n";
        for (const Entry &e : s.entries) {
            if (isLine(e)) {
                const qsizetype from = e.key.off;
                const qsizetype to = qsizetype(e.value.off) + e.value.len + 2;
                if (runTo != from || runTo == runFrom) {
                    if (!endRun()) {
                        return false;
                    }
                    runFrom = from;
                }
                runTo = to;
                continue;
            }
            if (!endRun()) {
                return false;
            }
            put(e.key);
            out += '=';
            put(e.value);
            out += "\r\n";
            if (out.size() >= kFull && !flush()) {
                return false;
            }
        }
        if (!endRun()) {
            return false;
        }
        out += "\r\n";
    }
    return flush();
}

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
