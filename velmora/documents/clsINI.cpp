#include "clsINI.h"

#include "cp1251.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <limits>

namespace {

// A piece of text: either a span of the loaded file's bytes or, with the
// owned bit set in len, a QString held in the document's pool at index off.
struct Text
{
    static constexpr uint32_t kOwned = 0x80000000u;
    uint32_t off = 0;
    uint32_t len = 0;
    bool owned() const { return (len & kOwned) != 0; }
};

struct Entry
{
    Text key;
    Text value;
    uint32_t hash = 0; // of the key's upper case; valid while the section is indexed
};

// Open-addressing table from a name's hash to the position of the first item
// of that name. Positions are rebuilt after a removal.
struct FirstMatchIndex
{
    std::vector<int32_t> cells; // -1 = empty
    uint32_t used = 0;

    void reset(size_t expected)
    {
        size_t size = 16;
        while (size < expected * 2 + 1) {
            size <<= 1;
        }
        cells.assign(size, -1);
        used = 0;
    }

    template <typename Matches> int32_t find(uint32_t hash, Matches &&matches) const
    {
        if (cells.empty()) {
            return -1;
        }
        const size_t mask = cells.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int32_t pos = cells[i];
            if (pos < 0) {
                return -1;
            }
            if (matches(pos)) {
                return pos;
            }
        }
    }

    // Adds a position whose name is not yet in the table.
    template <typename HashAt> void insertNew(uint32_t hash, int32_t pos, HashAt &&hashAt)
    {
        if ((used + 1) * 2 > cells.size()) {
            std::vector<int32_t> old;
            old.swap(cells);
            reset(std::max<size_t>(used + 1, old.size()));
            for (const int32_t p : old) {
                if (p >= 0) {
                    place(hashAt(p), p);
                }
            }
        }
        place(hash, pos);
    }

private:
    void place(uint32_t hash, int32_t pos)
    {
        const size_t mask = cells.size() - 1;
        size_t i = hash & mask;
        while (cells[i] >= 0) {
            i = (i + 1) & mask;
        }
        cells[i] = pos;
        ++used;
    }
};

struct Section
{
    Text name;
    uint32_t hash = 0;
    std::vector<Entry> entries;
    FirstMatchIndex index;
    bool indexed = false;
};

constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// Upper case as used for name comparison; plain ASCII names skip the
// general Unicode mapping.
QString upperName(const QString &name)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 128) {
            return name.toUpper();
        }
    }
    QString out(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        o[i] = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    }
    return out;
}

uint32_t hashUnits(const QString &upper)
{
    uint32_t h = kFnvOffset;
    for (const QChar c : upper) {
        h = (h ^ c.unicode()) * kFnvPrime;
    }
    return h;
}

// A name being looked up, in upper case with its hash.
struct Query
{
    explicit Query(const QString &name) : upper(upperName(name)), hash(hashUnits(upper)) {}
    QString upper;
    uint32_t hash;
};

} // namespace

struct clsINI::Impl
{
    QByteArray raw;            // the loaded file's bytes, Windows-1251
    std::vector<QString> pool; // texts set in memory
    std::vector<Section> sections;
    mutable FirstMatchIndex sectionIndex;
    mutable bool sectionsIndexed = false;

    QByteArrayView bytes(Text t) const { return QByteArrayView(raw.constData() + t.off, t.len); }

    QString text(Text t) const { return t.owned() ? pool[t.off] : cp1251::decode(bytes(t)); }

    Text own(const QString &s)
    {
        pool.push_back(s);
        return Text{uint32_t(pool.size() - 1), Text::kOwned};
    }

    void assign(Text &slot, const QString &s)
    {
        if (slot.owned()) {
            pool[slot.off] = s;
        } else {
            slot = own(s);
        }
    }

    uint32_t hashOf(Text t) const
    {
        if (t.owned()) {
            return hashUnits(upperName(pool[t.off]));
        }
        const auto &upper = cp1251::tables().toUpperUnicode;
        uint32_t h = kFnvOffset;
        const auto *p = reinterpret_cast<const unsigned char *>(raw.constData() + t.off);
        for (uint32_t i = 0; i < t.len; ++i) {
            h = (h ^ upper[p[i]]) * kFnvPrime;
        }
        return h;
    }

    bool matches(Text t, const Query &q) const
    {
        if (t.owned()) {
            return upperName(pool[t.off]) == q.upper;
        }
        if (qsizetype(t.len) != q.upper.size()) {
            return false;
        }
        const auto &upper = cp1251::tables().toUpperUnicode;
        const auto *p = reinterpret_cast<const unsigned char *>(raw.constData() + t.off);
        const char16_t *u = reinterpret_cast<const char16_t *>(q.upper.constData());
        for (uint32_t i = 0; i < t.len; ++i) {
            if (upper[p[i]] != u[i]) {
                return false;
            }
        }
        return true;
    }

    bool sameName(Text a, Text b) const
    {
        if (a.owned() || b.owned()) {
            return upperName(text(a)) == upperName(text(b));
        }
        if (a.len != b.len) {
            return false;
        }
        const auto &upper = cp1251::tables().toUpperUnicode;
        const auto *pa = reinterpret_cast<const unsigned char *>(raw.constData() + a.off);
        const auto *pb = reinterpret_cast<const unsigned char *>(raw.constData() + b.off);
        for (uint32_t i = 0; i < a.len; ++i) {
            if (upper[pa[i]] != upper[pb[i]]) {
                return false;
            }
        }
        return true;
    }

    // --- sections ---

    void indexSections() const
    {
        if (sectionsIndexed) {
            return;
        }
        auto &self = const_cast<Impl &>(*this);
        sectionIndex.reset(sections.size());
        for (size_t i = 0; i < sections.size(); ++i) {
            Section &s = self.sections[i];
            s.hash = hashOf(s.name);
            const int32_t pos = int32_t(i);
            const int32_t found = sectionIndex.find(s.hash, [&](int32_t p) {
                return sections[size_t(p)].hash == s.hash && sameName(sections[size_t(p)].name, s.name);
            });
            if (found < 0) {
                sectionIndex.insertNew(s.hash, pos, [&](int32_t p) { return sections[size_t(p)].hash; });
            }
        }
        sectionsIndexed = true;
    }

    int32_t findSection(const Query &q) const
    {
        indexSections();
        return sectionIndex.find(q.hash, [&](int32_t p) {
            const Section &s = sections[size_t(p)];
            return s.hash == q.hash && matches(s.name, q);
        });
    }

    Section &appendSection(const QString &name, const Query &q)
    {
        Section s;
        s.name = own(name);
        s.hash = q.hash;
        sections.push_back(std::move(s));
        if (sectionsIndexed) {
            sectionIndex.insertNew(q.hash, int32_t(sections.size() - 1),
                                   [&](int32_t p) { return sections[size_t(p)].hash; });
        }
        return sections.back();
    }

    // --- keys of one section ---

    void indexKeys(const Section &cs) const
    {
        if (cs.indexed) {
            return;
        }
        auto &s = const_cast<Section &>(cs);
        s.index.reset(s.entries.size());
        for (size_t i = 0; i < s.entries.size(); ++i) {
            Entry &e = s.entries[i];
            e.hash = hashOf(e.key);
            const int32_t found = s.index.find(e.hash, [&](int32_t p) {
                const Entry &o = s.entries[size_t(p)];
                return o.hash == e.hash && sameName(o.key, e.key);
            });
            if (found < 0) {
                s.index.insertNew(e.hash, int32_t(i), [&](int32_t p) { return s.entries[size_t(p)].hash; });
            }
        }
        s.indexed = true;
    }

    int32_t findKey(const Section &s, const Query &q) const
    {
        indexKeys(s);
        return s.index.find(q.hash, [&](int32_t p) {
            const Entry &e = s.entries[size_t(p)];
            return e.hash == q.hash && matches(e.key, q);
        });
    }

    // Appends a key known not to be in the (indexed) section.
    void appendKey(Section &s, const QString &key, const Query &q, const QString &value)
    {
        Entry e;
        e.key = own(key);
        e.value = own(value);
        e.hash = q.hash;
        s.entries.push_back(e);
        s.index.insertNew(q.hash, int32_t(s.entries.size() - 1),
                          [&](int32_t p) { return s.entries[size_t(p)].hash; });
    }

    // --- loading ---

    void parse()
    {
        const char *base = raw.constData();
        const size_t n = size_t(raw.size());
        size_t pos = 0;
        size_t current = 0; // 1-based position of the current section; 0 before the first
        while (pos < n) {
            const char *nl = static_cast<const char *>(std::memchr(base + pos, '\n', n - pos));
            size_t end = nl ? size_t(nl - base) : n;
            const size_t next = nl ? end + 1 : n;
            // CR LF ends a line; a bare LF from another editor does too
            if (nl && end > pos && base[end - 1] == '\r') {
                --end;
            }
            size_t b = pos;
            size_t e = end;
            pos = next;
            while (b < e && base[b] == ' ') {
                ++b;
            }
            while (e > b && base[e - 1] == ' ') {
                --e;
            }
            if (b == e || base[b] == ';') {
                continue;
            }
            if (const void *semi = std::memchr(base + b, ';', e - b)) {
                e = size_t(static_cast<const char *>(semi) - base);
            }
            if (base[b] == '[') {
                const void *close = std::memchr(base + b, ']', e - b);
                if (!close) {
                    continue;
                }
                const size_t c = size_t(static_cast<const char *>(close) - base);
                if (c == b + 1) {
                    continue;
                }
                Section s;
                s.name = Text{uint32_t(b + 1), uint32_t(c - b - 1)};
                sections.push_back(std::move(s));
                current = sections.size();
            } else if (current) {
                const void *eq = std::memchr(base + b, '=', e - b);
                if (!eq || eq == base + b) {
                    continue;
                }
                const size_t q = size_t(static_cast<const char *>(eq) - base);
                Entry entry;
                entry.key = Text{uint32_t(b), uint32_t(q - b)};
                entry.value = Text{uint32_t(q + 1), uint32_t(e - q - 1)};
                sections[current - 1].entries.push_back(entry);
            }
        }
    }

    void appendText(QByteArray &out, Text t) const
    {
        if (t.owned()) {
            cp1251::appendEncoded(out, pool[t.off]);
        } else {
            out.append(bytes(t));
        }
    }
};

const QString &clsINI::Missing()
{
    static const QString marker(1, QChar(u'\0'));
    return marker;
}

clsINI::clsINI() : d(std::make_unique<Impl>()) {}

clsINI::~clsINI() = default;

void clsINI::clear()
{
    d = std::make_unique<Impl>();
}

void clsINI::setFileName(const QString &path)
{
    m_path = path;
    clear();
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    load(&file);
}

void clsINI::load(QIODevice *device)
{
    QByteArray bytes;
    if (!device->isSequential()) {
        const qint64 size = device->size() - device->pos();
        // offsets are 32-bit: a file of 2 GiB or more is no test file
        if (size < 0 || size >= std::numeric_limits<int32_t>::max()) {
            return;
        }
        bytes.resize(qsizetype(size));
        qint64 got = 0;
        while (got < size) {
            const qint64 r = device->read(bytes.data() + got, size - got);
            if (r <= 0) {
                break; // keep what was read up to the failure
            }
            got += r;
        }
        bytes.truncate(qsizetype(got));
    } else {
        bytes = device->readAll();
        if (bytes.size() >= std::numeric_limits<int32_t>::max()) {
            return;
        }
    }
    loadBytes(bytes);
}

void clsINI::loadBytes(const QByteArray &bytes)
{
    clear();
    if (bytes.size() >= std::numeric_limits<int32_t>::max()) {
        return;
    }
    d->raw = bytes;
    d->parse();
}

QString clsINI::Value(const QString &section, const QString &valueName) const
{
    const int32_t s = d->findSection(Query(section));
    if (s < 0) {
        return Missing();
    }
    const Section &sec = d->sections[size_t(s)];
    const int32_t k = d->findKey(sec, Query(valueName));
    if (k < 0) {
        return Missing();
    }
    return d->text(sec.entries[size_t(k)].value);
}

void clsINI::setValue(const QString &section, const QString &valueName, const QString &value)
{
    const Query sq(section);
    const int32_t s = d->findSection(sq);
    Section &sec = s < 0 ? d->appendSection(section, sq) : d->sections[size_t(s)];
    const Query kq(valueName);
    const int32_t k = d->findKey(sec, kq);
    if (k >= 0) {
        d->assign(sec.entries[size_t(k)].value, value);
    } else {
        d->appendKey(sec, valueName, kq, value);
    }
}

bool clsINI::AddSection(const QString &section)
{
    const Query q(section);
    if (d->findSection(q) >= 0) {
        return false;
    }
    d->appendSection(section, q);
    return true;
}

bool clsINI::AddValue(const QString &section, const QString &valueName, const QString &value)
{
    const Query sq(section);
    const int32_t s = d->findSection(sq);
    Section &sec = s < 0 ? d->appendSection(section, sq) : d->sections[size_t(s)];
    const Query kq(valueName);
    if (d->findKey(sec, kq) >= 0) {
        return false;
    }
    d->appendKey(sec, valueName, kq, value);
    return true;
}

bool clsINI::RemoveSection(const QString &section)
{
    const int32_t s = d->findSection(Query(section));
    if (s < 0) {
        return false;
    }
    d->sections.erase(d->sections.begin() + s);
    d->sectionsIndexed = false;
    return true;
}

bool clsINI::RemoveValue(const QString &section, const QString &valueName)
{
    const int32_t s = d->findSection(Query(section));
    if (s < 0) {
        return false;
    }
    Section &sec = d->sections[size_t(s)];
    const int32_t k = d->findKey(sec, Query(valueName));
    if (k < 0) {
        return false;
    }
    sec.entries.erase(sec.entries.begin() + k);
    sec.indexed = false;
    return true;
}

bool clsINI::SectionExists(const QString &section) const
{
    return d->findSection(Query(section)) >= 0;
}

bool clsINI::ValueExists(const QString &section, const QString &valueName) const
{
    const int32_t s = d->findSection(Query(section));
    return s >= 0 && d->findKey(d->sections[size_t(s)], Query(valueName)) >= 0;
}

int32_t clsINI::SectionsCount() const
{
    return int32_t(d->sections.size());
}

int32_t clsINI::ValuesCount(const QString &section) const
{
    const int32_t s = d->findSection(Query(section));
    return s < 0 ? -1 : int32_t(d->sections[size_t(s)].entries.size());
}

QString clsINI::SectionName(int32_t index) const
{
    if (index < 1 || index > SectionsCount()) {
        return Missing();
    }
    return d->text(d->sections[size_t(index - 1)].name);
}

QString clsINI::ValueName(const QString &section, int32_t index) const
{
    const int32_t s = d->findSection(Query(section));
    if (s < 0) {
        return Missing();
    }
    const Section &sec = d->sections[size_t(s)];
    if (index < 1 || size_t(index) > sec.entries.size()) {
        return Missing();
    }
    return d->text(sec.entries[size_t(index - 1)].key);
}

QByteArray clsINI::toBytes() const
{
    QByteArray out;
    out.reserve(d->raw.size() + 64);
    for (const Section &s : d->sections) {
        out.append('[');
        d->appendText(out, s.name);
        out.append("]\r\n");
        for (const Entry &e : s.entries) {
            d->appendText(out, e.key);
            out.append('=');
            d->appendText(out, e.value);
            out.append("\r\n");
        }
        out.append("\r\n");
    }
    return out;
}

bool clsINI::write(QIODevice *device) const
{
    const QByteArray bytes = toBytes();
    return device->write(bytes) == bytes.size();
}

bool clsINI::UpdateFile()
{
    m_error.clear();
    if (m_path.isEmpty()) {
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    if (!write(&file)) {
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
