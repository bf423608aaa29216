#include "clsINI.h"

#include "cp1251.h"

#include <QFile>
#include <QSaveFile>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>

namespace {

// A growable array of plain values that grows through realloc, so that a
// big one can be moved by the system's page mapping instead of copied.
template <typename T> class PodArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    PodArray(PodArray &&o) noexcept : m_data(o.m_data), m_size(o.m_size), m_capacity(o.m_capacity)
    {
        o.m_data = nullptr;
        o.m_size = o.m_capacity = 0;
    }
    PodArray &operator=(PodArray &&o) noexcept
    {
        if (this != &o) {
            std::free(m_data);
            m_data = o.m_data;
            m_size = o.m_size;
            m_capacity = o.m_capacity;
            o.m_data = nullptr;
            o.m_size = o.m_capacity = 0;
        }
        return *this;
    }
    PodArray(const PodArray &) = delete;
    PodArray &operator=(const PodArray &) = delete;
    ~PodArray() { std::free(m_data); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

    void push_back(const T &value)
    {
        if (m_size == m_capacity) {
            grow(m_size + 1);
        }
        m_data[m_size++] = value;
    }
    // Grows to n values, the new ones set to fill.
    void resize(size_t n, const T &fill)
    {
        if (n == m_size + 1) {
            push_back(fill); // the usual step: one more
            return;
        }
        if (n > m_capacity) {
            grow(n);
        }
        for (size_t i = m_size; i < n; ++i) {
            m_data[i] = fill;
        }
        m_size = std::max(m_size, n);
    }
    // Makes room for n values in all, so that filling up to them moves nothing.
    void reserve(size_t n)
    {
        if (n > m_capacity) {
            setCapacity(n);
        }
    }
    void erase(size_t i)
    {
        std::memmove(m_data + i, m_data + i + 1, (m_size - i - 1) * sizeof(T));
        --m_size;
    }
    void clear() { m_size = 0; }

private:
    void grow(size_t need)
    {
        setCapacity(std::max(need, m_capacity ? m_capacity * 2 : size_t(16)));
    }
    void setCapacity(size_t capacity)
    {
        void *p = std::realloc(m_data, capacity * sizeof(T));
        if (!p) {
            throw std::bad_alloc();
        }
        m_data = static_cast<T *>(p);
        m_capacity = capacity;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Faults in the pages of a big new buffer on a second thread while the
// first one fills it: a fresh page costs the system a trap and a clearing,
// which would otherwise be paid page by page on the way. Populating changes
// no byte, so the two threads may meet on a page.
class PagePopulator
{
public:
    PagePopulator() = default;
    PagePopulator(const PagePopulator &) = delete;
    PagePopulator &operator=(const PagePopulator &) = delete;
    ~PagePopulator() { wait(); }

    void start(char *data, size_t size)
    {
        wait();
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t begin = (uintptr_t(data) + page - 1) / page * page;
        const uintptr_t end = (uintptr_t(data) + size) / page * page;
        if (end <= begin || end - begin < kSmallest) {
            return;
        }
        try {
            m_thread = std::thread([begin, end] {
                // in pieces from the front, where the filling starts
                for (uintptr_t at = begin; at < end; at += kPiece) {
                    const size_t length = size_t(std::min(kPiece, end - at));
                    if (madvise(reinterpret_cast<void *>(at), length, MADV_POPULATE_WRITE) != 0) {
                        return; // not to be had here: pages fault as they are filled
                    }
                }
            });
        } catch (const std::system_error &) {
            // no second thread: pages fault as they are filled
        }
#else
        (void)data;
        (void)size;
#endif
    }

    // Before the buffer moves or goes away.
    void wait()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    static constexpr uintptr_t kSmallest = uintptr_t(8) << 20;
    static constexpr uintptr_t kPiece = uintptr_t(1) << 20;
    std::thread m_thread;
};

// A piece of text: either a span of Windows-1251 bytes in the document's
// byte store or, with the owned bit set in len, a QString held in its pool at
// index off (for texts with characters Windows-1251 cannot hold).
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
};

// Open-addressing table from a name's hash to the position of the first item
// of that name. Each cell keeps the hash beside the position, so a probe
// costs one memory access. Positions are rebuilt after a removal.
struct FirstMatchIndex
{
    struct Cell
    {
        uint32_t hash;
        int32_t pos; // -1 = empty
    };
    std::vector<Cell> cells;
    uint32_t used = 0;

    void reset(size_t expected)
    {
        size_t size = 16;
        while (size < expected * 2 + 1) {
            size <<= 1;
        }
        cells.assign(size, Cell{0, -1});
        used = 0;
    }

    template <typename Matches> int32_t find(uint32_t hash, Matches &&matches) const
    {
        if (cells.empty()) {
            return -1;
        }
        const size_t mask = cells.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Cell &c = cells[i];
            if (c.pos < 0) {
                return -1;
            }
            if (c.hash == hash && matches(c.pos)) {
                return c.pos;
            }
        }
    }

    // Adds a position whose name is not yet in the table.
    void insertNew(uint32_t hash, int32_t pos)
    {
        if ((used + 1) * 2 > cells.size()) {
            std::vector<Cell> old;
            old.swap(cells);
            reset(std::max<size_t>(used + 1, old.size()));
            for (const Cell &c : old) {
                if (c.pos >= 0) {
                    place(c.hash, c.pos);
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
        while (cells[i].pos >= 0) {
            i = (i + 1) & mask;
        }
        cells[i] = Cell{hash, pos};
        ++used;
    }
};

// Names made of a prefix, a number and a suffix without digits
// ("Variant3(" 12 ")"), as
// test files are full of: a family per prefix and suffix maps each number
// straight to its position, so walking or filling a section in question
// order touches memory in order instead of at random.
constexpr uint32_t kMaxFamilyNumber = 1u << 20;
constexpr size_t kMaxFamilies = 64;

struct Family
{
    std::u16string prefix;       // upper case
    std::u16string suffix;       // upper case
    PodArray<int32_t> positions; // by number; -1 = none
    // a key of the file seen in this family, as spelt there: keys spelt the
    // same around their number are found without upper-casing
    uint32_t spelling = 0; // offset of its bytes in the byte store
    uint32_t spellingLength = 0;
    uint32_t prefixBytes = 0;
    uint32_t suffixBytes = 0;
    bool spelt = false;
    // the spelling of the key expected next, the one numbered after the last
    // key found by spelling, as files list a family in order
    std::array<unsigned char, 48> next{};
    uint32_t nextLength = 0; // 0: none expected
    uint32_t nextNumber = 0;

    // Expects the key numbered after n, spelt like key around its number.
    void expectAfter(const unsigned char *key, uint32_t keyLength, uint32_t n)
    {
        nextLength = 0;
        const uint32_t number = n + 1;
        char digits[8];
        uint32_t count = 0;
        for (uint32_t u = number; u && count < 8; u /= 10) {
            digits[count++] = char('0' + u % 10);
        }
        const uint32_t length = prefixBytes + count + suffixBytes;
        if (number >= kMaxFamilyNumber || length > next.size()) {
            return;
        }
        std::memcpy(next.data(), key, prefixBytes);
        for (uint32_t i = 0; i < count; ++i) {
            next[prefixBytes + i] = uint8_t(digits[count - 1 - i]);
        }
        std::memcpy(next.data() + prefixBytes + count, key + keyLength - suffixBytes, suffixBytes);
        nextLength = length;
        nextNumber = number;
    }

    // After the expected key was found: expects the one after it, counting
    // its digits up in place.
    void expectFollowing()
    {
        const uint32_t digitsEnd = nextLength - suffixBytes;
        uint32_t i = digitsEnd;
        while (i > prefixBytes && next[i - 1] == '9') {
            next[--i] = '0';
        }
        if (i > prefixBytes) {
            ++next[i - 1];
        } else if (nextLength < next.size()) {
            // all nines: one digit more
            std::memmove(next.data() + prefixBytes + 1, next.data() + prefixBytes,
                         nextLength - prefixBytes);
            next[prefixBytes] = '1';
            ++nextLength;
        } else {
            nextLength = 0;
            return;
        }
        if (++nextNumber >= kMaxFamilyNumber) {
            nextLength = 0;
        }
    }
};

struct NumberedName
{
    bool ok = false;
    qsizetype digitsStart = 0;
    qsizetype digitsEnd = 0;
    uint32_t number = 0;
};

// Splits a name given unit by unit (upper case) around its last run of
// digits. Numbers with leading zeros stay out ("Question01" is not
// "Question1").
template <typename Unit> NumberedName splitNumbered(qsizetype len, Unit &&unit)
{
    NumberedName n;
    const auto digit = [&](qsizetype i) { return char16_t(unit(i) - u'0') <= 9; };
    qsizetype e = len;
    while (e > 0 && !digit(e - 1)) {
        --e;
    }
    if (e == 0) {
        return n;
    }
    qsizetype d = e;
    while (d > 0 && digit(d - 1)) {
        --d;
        if (e - d > 7) {
            return n;
        }
    }
    if (unit(d) == u'0' && e - d > 1) {
        return n;
    }
    uint32_t value = 0;
    for (qsizetype i = d; i < e; ++i) {
        value = value * 10 + uint32_t(unit(i) - u'0');
    }
    if (value >= kMaxFamilyNumber) {
        return n;
    }
    n.ok = true;
    n.digitsStart = d;
    n.digitsEnd = e;
    n.number = value;
    return n;
}

struct Section
{
    Text name;
    uint32_t hash = 0;
    PodArray<Entry> entries;
    FirstMatchIndex index; // names outside the families
    std::vector<Family> families;
    size_t familyCells = 0; // sum of the families' position tables
    uint32_t spilled = 0;   // numbered names kept in index instead (over the limits)
    mutable size_t lastFamily = 0;
    size_t lastSpelt = 0; // the family of the key indexed last by its spelling
    bool indexed = false;
    bool unique = true;  // no two keys share a name (known once indexed)
    int32_t cursor = -1; // where the last lookup found its key
};

constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// Upper case as used for name comparison; plain ASCII names skip the
// general Unicode mapping.
bool isAscii(const QString &name)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(name.constData());
    for (qsizetype i = 0, n = name.size(); i < n; ++i) {
        if (p[i] >= 128) {
            return false;
        }
    }
    return true;
}

inline char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Short names are compared in place, without a call into the C library.
inline bool sameUnits(const char16_t *a, const char16_t *b, qsizetype n)
{
#if defined(__SSE2__)
    if (n >= 8) {
        const auto same8 = [&](qsizetype at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(x, y)) == 0xFFFF;
        };
        for (qsizetype i = 0; i + 8 <= n; i += 8) {
            if (!same8(i)) {
                return false;
            }
        }
        return same8(n - 8); // the last eight, overlapping
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// From the end: names of one section differ mostly in their last units.
inline bool sameUnitsBackward(const char16_t *a, const char16_t *b, qsizetype n)
{
    for (qsizetype i = n; i-- > 0;) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Copies a short piece in a few overlapping moves, without a call into the
// C library and without touching a byte outside either piece.
inline void copyBytes(char *dst, const char *src, size_t n)
{
    const auto move = [](char *to, const char *from, auto word) {
        std::memcpy(&word, from, sizeof(word));
        std::memcpy(to, &word, sizeof(word));
    };
    struct Bytes16
    {
        uint64_t a, b;
    };
    if (n >= 32) {
        std::memcpy(dst, src, n);
    } else if (n >= 16) {
        move(dst, src, Bytes16{});
        move(dst + n - 16, src + n - 16, Bytes16{});
    } else if (n >= 8) {
        move(dst, src, uint64_t{});
        move(dst + n - 8, src + n - 8, uint64_t{});
    } else if (n >= 4) {
        move(dst, src, uint32_t{});
        move(dst + n - 4, src + n - 4, uint32_t{});
    } else {
        for (size_t i = 0; i < n; ++i) {
            dst[i] = src[i];
        }
    }
}

inline bool sameBytes(const unsigned char *a, const unsigned char *b, size_t n)
{
    // in words, the last one overlapping, never touching a byte outside
    const auto same = [&](size_t at, auto word) {
        auto other = word;
        std::memcpy(&word, a + at, sizeof(word));
        std::memcpy(&other, b + at, sizeof(other));
        return word == other;
    };
    if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8) {
            if (!same(i, uint64_t{})) {
                return false;
            }
        }
        return same(n - 8, uint64_t{});
    }
    if (n >= 4) {
        return same(0, uint32_t{}) && same(n - 4, uint32_t{});
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

QString upperName(const QString &name)
{
    if (!isAscii(name)) {
        return name.toUpper();
    }
    QString out(name.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const char16_t *p = reinterpret_cast<const char16_t *>(name.constData());
    for (qsizetype i = 0, n = name.size(); i < n; ++i) {
        o[i] = upperAscii(p[i]);
    }
    return out;
}

// FNV-1a over the upper-case units, finished with a mixer so that the low
// bits used by the table spread well for names like "Variant3(123)".
inline uint32_t finish(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t hashUnits(const char16_t *u, qsizetype n)
{
    uint32_t h = kFnvOffset;
    for (qsizetype i = 0; i < n; ++i) {
        h = (h ^ u[i]) * kFnvPrime;
    }
    return finish(h);
}

uint32_t hashUpper(const QString &upper)
{
    return hashUnits(reinterpret_cast<const char16_t *>(upper.constData()), upper.size());
}

// A name being looked up, with the hash of its upper case. ASCII names are
// compared through their letters directly; others through their upper case.
struct Query
{
    explicit Query(const QString &name)
    {
        const char16_t *src = reinterpret_cast<const char16_t *>(name.constData());
        size = name.size();
        // short ASCII names, the usual kind, are upper-cased into a buffer here
        if (size <= qsizetype(sizeof(small) / sizeof(small[0]))) {
            qsizetype i = 0;
#if defined(__SSE2__)
            // eight units at a time: all ASCII, then a..z less 32
            const __m128i bias = _mm_set1_epi16(short(0x8000));
            const __m128i asciiEnd = _mm_set1_epi16(short(0x80 ^ 0x8000));
            const __m128i lowerA = _mm_set1_epi16(short(('a' - 1) ^ 0x8000));
            const __m128i lowerZ = _mm_set1_epi16(short(('z' + 1) ^ 0x8000));
            const __m128i caseBit = _mm_set1_epi16(32);
            const auto upper8 = [&](qsizetype at) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + at));
                const __m128i b = _mm_xor_si128(v, bias);
                if (_mm_movemask_epi8(_mm_cmplt_epi16(b, asciiEnd)) != 0xFFFF) {
                    return false;
                }
                const __m128i lower =
                    _mm_and_si128(_mm_cmpgt_epi16(b, lowerA), _mm_cmplt_epi16(b, lowerZ));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(small + at),
                                 _mm_sub_epi16(v, _mm_and_si128(lower, caseBit)));
                return true;
            };
            bool ascii = true;
            for (; i + 8 <= size; i += 8) {
                if (!upper8(i)) {
                    ascii = false;
                    break;
                }
            }
            // the last eight units again, overlapping what is done
            if (ascii && i < size && size >= 8) {
                if (upper8(size - 8)) {
                    units = small;
                    return;
                }
                ascii = false;
            }
            if (ascii)
#endif
            {
                for (; i < size && src[i] < 128; ++i) {
                    small[i] = upperAscii(src[i]);
                }
                if (i == size) {
                    units = small;
                    return;
                }
            }
        }
        upper = upperName(name);
        units = reinterpret_cast<const char16_t *>(upper.constData());
        size = upper.size();
    }
    // Needed only for names outside the families, so made on first use.
    uint32_t hash() const
    {
        if (!hashed) {
            hashValue = hashUnits(units, size);
            hashed = true;
        }
        return hashValue;
    }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    char16_t small[48];
    QString upper;
    const char16_t *units = nullptr; // upper case
    qsizetype size = 0;
    mutable uint32_t hashValue = 0;
    mutable bool hashed = false;

    char16_t at(qsizetype i) const
    {
        return units[i];
    }
    QString upperText() const
    {
        return upper.isNull() ? QString(reinterpret_cast<const QChar *>(units), size) : upper;
    }
};

} // namespace

struct clsINI::Impl
{
    const char16_t *const upperTable = cp1251::tables().toUpperUnicode.data();

    // The byte store: the loaded file's bytes, then every text set in memory
    // that Windows-1251 can hold, encoded once, so that writing is copying.
    QByteArray raw;
    PagePopulator populator;  // of raw; after it, so it stops first
    std::deque<QString> pool; // the other texts; a deque grows without copying
    std::vector<Section> sections;
    mutable FirstMatchIndex sectionIndex;
    mutable bool sectionsIndexed = false;
    // the last section name asked for and where it was found: readers ask
    // for the same few sections over and over
    struct SectionMemo
    {
        QString asked;
        int32_t found = -1;
    };
    mutable std::array<SectionMemo, 4> sectionMemo;
    mutable size_t nextMemo = 0;
    mutable bool lastSectionValid = false; // false: forget every memo

    QByteArrayView bytes(Text t) const { return QByteArrayView(raw.constData() + t.off, t.len); }

    QString text(Text t) const { return t.owned() ? pool[t.off] : cp1251::decode(bytes(t)); }

    // Bytes of raw in use; raw itself may be longer, as room to grow into.
    qsizetype used = 0;

    // Room for length more bytes at the end of the store, or nullptr past
    // what 32-bit offsets reach.
    char *room(qsizetype length)
    {
        if (used + length >= qsizetype(Text::kOwned)) {
            return nullptr;
        }
        if (used + length > raw.size()) {
            populator.wait();
            raw.resize(std::max(raw.size() * 2, used + length + 4096));
        }
        return raw.data() + used;
    }

    Text own(const QString &s)
    {
        const qsizetype start = used;
        if (char *p = room(s.size()); p && cp1251::encodeExact(p, s)) {
            used = start + s.size();
            return Text{uint32_t(start), uint32_t(s.size())};
        }
        // a deep copy: the caller's text may be raw data that goes away
        pool.push_back(QString(s.constData(), s.size()));
        return Text{uint32_t(pool.size() - 1), Text::kOwned};
    }

    // A key and its value stored as their line of the file, "key=value" and
    // CR LF, so that writing copies the line whole; false (nothing stored)
    // if either has a character Windows-1251 cannot hold.
    bool ownLine(const QString &key, const QString &value, Entry &e)
    {
        const qsizetype start = used;
        const qsizetype length = key.size() + value.size() + 3;
        char *p = room(length);
        if (!p || !cp1251::encodeExact(p, key) || !cp1251::encodeExact(p + key.size() + 1, value)) {
            return false;
        }
        p[key.size()] = '=';
        p[length - 2] = '\r';
        p[length - 1] = '\n';
        used = start + length;
        e.key = Text{uint32_t(start), uint32_t(key.size())};
        e.value = Text{uint32_t(start + key.size() + 1), uint32_t(value.size())};
        return true;
    }

    // Where an entry's bytes in the store are its whole line of the file,
    // [start, end): key, '=', value and CR LF in a row.
    bool lineOf(const Entry &e, size_t &start, size_t &end) const
    {
        if (e.key.owned() || e.value.owned() || e.value.off != e.key.off + e.key.len + 1) {
            return false;
        }
        const size_t valueEnd = size_t(e.value.off) + e.value.len;
        if (valueEnd + 2 > size_t(used)) {
            return false;
        }
        const char *b = raw.constData();
        if (b[e.value.off - 1] != '=' || b[valueEnd] != '\r' || b[valueEnd + 1] != '\n') {
            return false;
        }
        start = e.key.off;
        end = valueEnd + 2;
        return true;
    }

    void assign(Text &slot, const QString &s)
    {
        if (slot.owned()) {
            pool[slot.off] = s;
            return;
        }
        // a new value no longer than the old one takes the old bytes' place
        if (s.size() <= qsizetype(slot.len) && cp1251::encodeExact(raw.data() + slot.off, s)) {
            slot.len = uint32_t(s.size());
            return;
        }
        slot = own(s);
    }

    uint32_t hashOf(Text t) const
    {
        if (t.owned()) {
            return hashUpper(upperName(pool[t.off]));
        }
        const char16_t *const upper = upperTable;
        uint32_t h = kFnvOffset;
        const auto *p = reinterpret_cast<const unsigned char *>(raw.constData() + t.off);
        for (uint32_t i = 0; i < t.len; ++i) {
            h = (h ^ upper[p[i]]) * kFnvPrime;
        }
        return finish(h);
    }

    bool matches(Text t, const Query &q) const
    {
        if (t.owned()) {
            // only names with characters outside Windows-1251 live in the pool
            return upperName(pool[t.off]) == q.upperText();
        }
        if (qsizetype(t.len) != q.size) {
            return false;
        }
        const char16_t *const upper = upperTable;
        const auto *p = reinterpret_cast<const unsigned char *>(raw.constData() + t.off);
        uint32_t i = 0;
#if defined(__SSE2__)
        // ASCII bytes eight at a time: widened, a..z less 32, compared whole
        const __m128i zero = _mm_setzero_si128();
        const __m128i lowerA = _mm_set1_epi16('a' - 1);
        const __m128i lowerZ = _mm_set1_epi16('z' + 1);
        const __m128i caseBit = _mm_set1_epi16(32);
        // 1: equal, 0: differ, -1: not ASCII
        const auto same8 = [&](uint32_t at) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + at));
            if (_mm_movemask_epi8(bytes) != 0) {
                return -1;
            }
            const __m128i v = _mm_unpacklo_epi8(bytes, zero);
            const __m128i lower =
                _mm_and_si128(_mm_cmpgt_epi16(v, lowerA), _mm_cmplt_epi16(v, lowerZ));
            const __m128i up = _mm_sub_epi16(v, _mm_and_si128(lower, caseBit));
            const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q.units + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(up, want)) == 0xFFFF ? 1 : 0;
        };
        int same = 1;
        for (; i + 8 <= t.len; i += 8) {
            same = same8(i);
            if (same != 1) {
                break;
            }
        }
        if (same == 0) {
            return false;
        }
        if (same == 1 && i < t.len && t.len >= 8) {
            same = same8(t.len - 8); // the last eight, overlapping
            if (same >= 0) {
                return same == 1;
            }
            i = 0; // not ASCII after all: the table below
        }
#endif
        for (; i < t.len; ++i) {
            if (upper[p[i]] != q.at(i)) {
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
        const char16_t *const upper = upperTable;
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
            const int32_t found = sectionIndex.find(
                s.hash, [&](int32_t p) { return sameName(sections[size_t(p)].name, s.name); });
            if (found < 0) {
                sectionIndex.insertNew(s.hash, pos);
            }
        }
        sectionsIndexed = true;
    }

    // Readers and writers ask for the same few sections over and over: the
    // memo answers them in place.
    [[gnu::always_inline]] int32_t findSection(const QString &name) const
    {
        if (lastSectionValid) {
            const qsizetype size = name.size();
            const auto *units = reinterpret_cast<const char16_t *>(name.constData());
            for (const SectionMemo &m : sectionMemo) {
                if (m.asked.size() == size && !m.asked.isNull() &&
                    sameUnits(reinterpret_cast<const char16_t *>(m.asked.constData()), units,
                              size)) {
                    return m.found;
                }
            }
        }
        return findSectionSlow(name);
    }

    int32_t findSectionSlow(const QString &name) const
    {
        if (!lastSectionValid) {
            sectionMemo = {};
            lastSectionValid = true;
        }
        SectionMemo &m = sectionMemo[nextMemo++ % sectionMemo.size()];
        m.found = findSection(Query(name));
        m.asked = QString(name.constData(), name.size()); // own copy: name may be raw data
        return m.found;
    }

    int32_t findSection(const Query &q) const
    {
        indexSections();
        return sectionIndex.find(q.hash(),
                                 [&](int32_t p) { return matches(sections[size_t(p)].name, q); });
    }

    Section &appendSection(const QString &name, const Query &q)
    {
        Section s;
        s.name = own(name);
        s.hash = q.hash();
        sections.push_back(std::move(s));
        lastSectionValid = false;
        if (sectionsIndexed) {
            sectionIndex.insertNew(q.hash(), int32_t(sections.size() - 1));
        }
        return sections.back();
    }

    // --- keys of one section ---

    // Calls f(len, unit) with the upper-case units of a stored name.
    template <typename F> auto withUnits(Text t, F &&f) const
    {
        if (t.owned()) {
            const QString upper = upperName(pool[t.off]);
            const char16_t *u = reinterpret_cast<const char16_t *>(upper.constData());
            return f(upper.size(), [u](qsizetype i) { return u[i]; });
        }
        const char16_t *const upper = upperTable;
        const auto *p = reinterpret_cast<const unsigned char *>(raw.constData() + t.off);
        return f(qsizetype(t.len), [p, &upper](qsizetype i) { return upper[p[i]]; });
    }

    // The family of a numbered name, or -1; with create, a new one if allowed.
    // units, when given, holds the upper-case name in one piece.
    template <typename Unit>
    int32_t familyOf(Section &s, const NumberedName &n, qsizetype len, Unit &&unit, bool create,
                     const char16_t *units = nullptr) const
    {
        const auto same = [&](const Family &f) {
            const qsizetype suffix = len - n.digitsEnd;
            if (qsizetype(f.prefix.size()) != n.digitsStart ||
                qsizetype(f.suffix.size()) != suffix) {
                return false;
            }
            if (units) {
                return sameUnitsBackward(f.suffix.data(), units + n.digitsEnd, suffix) &&
                       sameUnitsBackward(f.prefix.data(), units, n.digitsStart);
            }
            for (qsizetype i = 0; i < n.digitsStart; ++i) {
                if (f.prefix[size_t(i)] != unit(i)) {
                    return false;
                }
            }
            for (qsizetype i = n.digitsEnd; i < len; ++i) {
                if (f.suffix[size_t(i - n.digitsEnd)] != unit(i)) {
                    return false;
                }
            }
            return true;
        };
        // writers cycle through a few families in turn ("Variant1(" … "Variant4(")
        const size_t count = s.families.size();
        for (size_t k = 1; k <= count; ++k) {
            const size_t i = (s.lastFamily + k) % count;
            if (same(s.families[i])) {
                s.lastFamily = i;
                return int32_t(i);
            }
        }
        if (!create || s.families.size() >= kMaxFamilies) {
            return -1;
        }
        Family f;
        for (qsizetype i = 0; i < n.digitsStart; ++i) {
            f.prefix.push_back(unit(i));
        }
        for (qsizetype i = n.digitsEnd; i < len; ++i) {
            f.suffix.push_back(unit(i));
        }
        s.families.push_back(std::move(f));
        s.lastFamily = s.families.size() - 1;
        return int32_t(s.lastFamily);
    }

    // Where a name is or would be kept: position found (or -1), and for a
    // numbered name its family slot (nullptr if the name belongs in index).
    struct Place
    {
        int32_t found = -1;
        int32_t *slot = nullptr;
        bool numbered = false;
        int32_t family = -1; // the family the name belongs to, if any
    };

    // A split and family found beforehand, or none.
    struct Known
    {
        NumberedName name;
        int32_t family = -1;
    };

    template <typename Hash, typename Unit, typename Matches>
    Place locate(Section &s, Hash &&hash, qsizetype len, Unit &&unit, Matches &&matches,
                 bool create, const char16_t *units = nullptr, const Known *known = nullptr) const
    {
        Place place;
        const NumberedName n = known ? known->name : splitNumbered(len, unit);
        place.numbered = n.ok;
        if (n.ok) {
            const int32_t f = known ? known->family : familyOf(s, n, len, unit, create, units);
            place.family = f;
            if (f >= 0) {
                Family &family = s.families[size_t(f)];
                int32_t *slot = create || n.number < family.positions.size()
                                    ? familySlot(s, family, n.number)
                                    : nullptr;
                if (slot && *slot >= 0) {
                    place.found = *slot;
                    return place;
                }
                place.slot = slot;
            }
            if (s.spilled == 0) {
                return place; // no numbered name lives in index
            }
        }
        place.found = s.index.find(hash(), matches);
        if (place.found >= 0) {
            place.slot = nullptr;
        }
        return place;
    }

    // Records the first position of a name not yet present.
    void record(Section &s, const Place &place, uint32_t hash, int32_t pos)
    {
        if (place.slot) {
            *place.slot = pos;
            return;
        }
        if (place.numbered) {
            ++s.spilled;
        }
        s.index.insertNew(hash, pos);
    }

    // Finds a raw key of a file among the families by its spelling: files
    // walk the families in turn, so the next family and the same one are
    // tried. Returns the slot for its number, or nullptr when the key must go
    // the general way.
    int32_t *spelledSlot(Section &s, const Entry &e, size_t &lastSpelt) const
    {
        if (e.key.owned() || s.spilled != 0 || s.families.empty()) {
            return nullptr;
        }
        const auto *p = reinterpret_cast<const unsigned char *>(raw.constData() + e.key.off);
        const size_t count = s.families.size();
        for (const size_t f : {(lastSpelt + 1) % count, lastSpelt % count}) {
            Family &family = s.families[f];
            if (family.nextLength == e.key.len && sameBytes(p, family.next.data(), e.key.len)) {
                // the key expected next: its number is known
                const uint32_t number = family.nextNumber;
                int32_t *slot = familySlot(s, family, number);
                if (slot) {
                    family.expectFollowing();
                    lastSpelt = f;
                }
                return slot;
            }
            const uint32_t prefix = family.prefixBytes;
            const uint32_t suffix = family.suffixBytes;
            if (!family.spelt || e.key.len < prefix + suffix + 1 ||
                e.key.len > prefix + suffix + 7) {
                continue;
            }
            const auto *q =
                reinterpret_cast<const unsigned char *>(raw.constData() + family.spelling);
            const uint32_t digitsEnd = e.key.len - suffix;
            if (!sameBytes(p + digitsEnd, q + family.spellingLength - suffix, suffix) ||
                !sameBytes(p, q, prefix)) {
                continue;
            }
            // spelt like the family around its number: the digits between
            // are the name's last run of digits, as splitNumbered finds it
            if (p[prefix] == '0' && digitsEnd - prefix > 1) {
                return nullptr;
            }
            NumberedName n;
            for (uint32_t i = prefix; i < digitsEnd; ++i) {
                if (uint8_t(p[i] - '0') > 9) {
                    return nullptr;
                }
                n.number = n.number * 10 + uint32_t(p[i] - '0');
            }
            if (n.number >= kMaxFamilyNumber) {
                return nullptr;
            }
            int32_t *slot = familySlot(s, family, n.number);
            if (slot) {
                family.expectAfter(p, e.key.len, n.number);
                lastSpelt = f;
            }
            return slot;
        }
        return nullptr;
    }

    // The position slot of a number in a family, grown to it if the section
    // allows; nullptr if not.
    static int32_t *familySlot(Section &s, Family &family, uint32_t number)
    {
        if (number >= family.positions.size()) {
            // the tables stay within a few cells per key of the section
            const size_t grow = size_t(number) + 1 - family.positions.size();
            if (s.familyCells + grow > 4 * s.entries.size() + 4096) {
                return nullptr;
            }
            family.positions.resize(size_t(number) + 1, -1);
            s.familyCells += grow;
        }
        return &family.positions[number];
    }

    // Starts a section's index afresh, as for no keys.
    static void startIndex(Section &s)
    {
        s.index.reset(0);
        s.families.clear();
        s.familyCells = 0;
        s.spilled = 0;
        s.unique = true;
        s.cursor = -1;
        s.lastSpelt = 0;
        s.indexed = true;
    }

    // Adds entry i to the section's index, which holds the entries before it.
    void indexEntry(Section &s, size_t i) const
    {
        auto &self = const_cast<Impl &>(*this);
        const Entry &e = s.entries[i];
        if (int32_t *slot = spelledSlot(s, e, s.lastSpelt)) {
            if (*slot >= 0) {
                s.unique = false;
            } else {
                *slot = int32_t(i);
            }
            return;
        }
        withUnits(e.key, [&](qsizetype len, auto unit) {
            // only names kept outside the families need their hash
            uint32_t h = 0;
            bool hashed = false;
            const auto hash = [&] {
                if (!hashed) {
                    h = hashOf(e.key);
                    hashed = true;
                }
                return h;
            };
            const auto same = [&](int32_t p) { return sameName(s.entries[size_t(p)].key, e.key); };
            const Place place = locate(s, hash, len, unit, same, true);
            if (place.found >= 0) {
                s.unique = false;
            } else {
                self.record(s, place, place.slot ? 0 : hash(), int32_t(i));
            }
            if (place.family >= 0 && !e.key.owned()) {
                // remember how this family is spelt in the file
                Family &family = s.families[size_t(place.family)];
                const NumberedName n = splitNumbered(len, unit);
                family.spelling = e.key.off;
                family.spellingLength = e.key.len;
                family.prefixBytes = uint32_t(n.digitsStart);
                family.suffixBytes = e.key.len - uint32_t(n.digitsEnd);
                family.spelt = true;
                family.expectAfter(
                    reinterpret_cast<const unsigned char *>(raw.constData() + e.key.off), e.key.len,
                    n.number);
                s.lastSpelt = size_t(place.family);
            }
            return 0;
        });
    }

    void indexKeys(const Section &cs) const
    {
        if (cs.indexed) {
            return;
        }
        auto &s = const_cast<Section &>(cs);
        startIndex(s);
        for (size_t i = 0; i < s.entries.size(); ++i) {
            indexEntry(s, i);
        }
    }

    bool keyAt(const Section &s, int32_t pos, const Query &q) const
    {
        if (pos < 0 || size_t(pos) >= s.entries.size()) {
            return false;
        }
        return matches(s.entries[size_t(pos)].key, q);
    }

    // A name spelt like one of the two families used last, as writers and
    // readers cycle through them ("VARIANT3(" n ")"): found without scanning
    // the name. The prefix of a family ends in a non-digit and its suffix has
    // none, so the digits between them are the name's last run of digits and
    // this is the split splitNumbered makes.
    bool quickFamily(const Section &s, const Query &q, Known &known) const
    {
        const size_t count = s.families.size();
        if (count == 0) {
            return false;
        }
        for (const size_t f : {(s.lastFamily + 1) % count, s.lastFamily}) {
            const Family &family = s.families[f];
            const qsizetype prefix = qsizetype(family.prefix.size());
            const qsizetype suffix = qsizetype(family.suffix.size());
            const qsizetype digits = q.size - prefix - suffix;
            if (digits < 1 || digits > 7 ||
                !sameUnitsBackward(family.suffix.data(), q.units + prefix + digits, suffix) ||
                !sameUnits(family.prefix.data(), q.units, prefix)) {
                continue;
            }
            const char16_t *d = q.units + prefix;
            if (d[0] == u'0' && digits > 1) {
                return false; // a leading zero: not a numbered name
            }
            uint32_t value = 0;
            qsizetype i = 0;
            for (; i < digits && char16_t(d[i] - u'0') <= 9; ++i) {
                value = value * 10 + uint32_t(d[i] - u'0');
            }
            if (i < digits || value >= kMaxFamilyNumber) {
                return false;
            }
            known.name.ok = true;
            known.name.digitsStart = prefix;
            known.name.digitsEnd = prefix + digits;
            known.name.number = value;
            known.family = int32_t(f);
            s.lastFamily = f;
            return true;
        }
        return false;
    }

    Place locateQuery(Section &s, const Query &q, bool create) const
    {
        const auto same = [&](int32_t p) { return matches(s.entries[size_t(p)].key, q); };
        Known known;
        const bool quick = quickFamily(s, q, known);
        return locate(
            s, [&q] { return q.hash(); }, q.size, [&q](qsizetype i) { return q.at(i); }, same,
            create, q.units, quick ? &known : nullptr);
    }

    int32_t findKey(const Section &cs, const Query &q) const
    {
        indexKeys(cs);
        auto &s = const_cast<Section &>(cs);
        // readers walk a section in order: try the key after the last one
        // found first (only where names are unique, so the first match is
        // the only one)
        if (s.unique && s.cursor >= 0) {
            for (const int32_t pos : {s.cursor + 1, s.cursor}) {
                if (keyAt(s, pos, q)) {
                    s.cursor = pos;
                    return pos;
                }
            }
        }
        const int32_t found = locateQuery(s, q, false).found;
        if (found >= 0) {
            s.cursor = found;
        }
        return found;
    }

    // Appends a key to an indexed section even if it has one of that name
    // (a duplicate, as from a file).
    void appendKey(Section &s, const QString &key, const Query &q, const QString &value)
    {
        const Place place = locateQuery(s, q, true);
        Entry e;
        e.key = own(key);
        e.value = own(value);
        s.entries.push_back(e);
        if (place.found >= 0) {
            s.unique = false;
        } else {
            record(s, place, place.slot ? 0 : q.hash(), int32_t(s.entries.size() - 1));
        }
    }

    // Appends a key unless the section has it; false if it has.
    bool addKey(Section &s, const QString &key, const Query &q, const QString &value)
    {
        indexKeys(s);
        const Place place = locateQuery(s, q, true);
        if (place.found >= 0) {
            return false;
        }
        Entry e;
        e.key = own(key);
        e.value = own(value);
        s.entries.push_back(e);
        record(s, place, place.slot ? 0 : q.hash(), int32_t(s.entries.size() - 1));
        return true;
    }

    // --- loading ---

    // Where parsing has got to, so that a file can be parsed piece by piece
    // as it is read, while each piece is still in the cache.
    size_t parsed = 0;
    size_t current = 0; // 1-based position of the current section; 0 before the first

    // Parses the lines of raw[parsed, n): whole lines only, unless final.
    // Finds in base[pos, n) the line feed that ends the line at pos and the
    // first ';' and '=' before it; n stands for none.
    static void scanLine(const char *base, size_t pos, size_t n, size_t &lf, size_t &semi,
                         size_t &eq)
    {
        lf = semi = eq = n;
        size_t at = pos;
#if defined(__SSE2__)
        // sixteen bytes at a time, looking for all three at once
        const __m128i lfs = _mm_set1_epi8('\n');
        const __m128i semis = _mm_set1_epi8(';');
        const __m128i eqs = _mm_set1_epi8('=');
        for (; at + 16 <= n; at += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + at));
            const unsigned mLf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)));
            unsigned mSemi = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, semis)));
            unsigned mEq = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, eqs)));
            if (mLf) {
                const unsigned before = (mLf & (0u - mLf)) - 1; // the bytes before the line feed
                mSemi &= before;
                mEq &= before;
            }
            if (semi == n && mSemi) {
                semi = at + size_t(__builtin_ctz(mSemi));
            }
            if (eq == n && mEq) {
                eq = at + size_t(__builtin_ctz(mEq));
            }
            if (mLf) {
                lf = at + size_t(__builtin_ctz(mLf));
                return;
            }
        }
#endif
        if (const void *p = std::memchr(base + at, '\n', n - at)) {
            lf = size_t(static_cast<const char *>(p) - base);
        }
        if (semi == n) {
            if (const void *p = std::memchr(base + at, ';', lf - at)) {
                semi = size_t(static_cast<const char *>(p) - base);
            }
        }
        if (eq == n) {
            if (const void *p = std::memchr(base + at, '=', lf - at)) {
                eq = size_t(static_cast<const char *>(p) - base);
            }
        }
    }

    void parse(size_t n, bool final)
    {
        const char *base = raw.constData();
        size_t pos = parsed;
        while (pos < n) {
            size_t lf;
            size_t semi;
            size_t eqAt;
            scanLine(base, pos, n, lf, semi, eqAt);
            const bool ended = lf < n;
            if (!ended && !final) {
                break; // the rest of this line is still to be read
            }
            size_t end = lf;
            const size_t next = ended ? end + 1 : n;
            // CR LF ends a line; a bare LF from another editor does too
            if (ended && end > pos && base[end - 1] == '\r') {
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
            // the first ';' and '=' of the line lie past its leading blanks
            if (semi < e) {
                e = semi;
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
                // keys are indexed as they are read, while their bytes are at hand
                startIndex(sections.back());
            } else if (current) {
                if (eqAt >= e || eqAt == b) {
                    continue;
                }
                const size_t q = eqAt;
                Entry entry;
                entry.key = Text{uint32_t(b), uint32_t(q - b)};
                entry.value = Text{uint32_t(q + 1), uint32_t(e - q - 1)};
                Section &section = sections[current - 1];
                section.entries.push_back(entry);
                indexEntry(section, section.entries.size() - 1);
            }
        }
        parsed = pos;
    }

    // upper bound of the bytes a text takes in the file
    qsizetype length(Text t) const
    {
        return t.owned() ? pool[t.off].size() : qsizetype(t.len);
    }

    char *writeText(char *p, Text t) const
    {
        if (t.owned()) {
            return p + cp1251::encodeInto(p, pool[t.off]);
        }
        copyBytes(p, raw.constData() + t.off, t.len);
        return p + t.len;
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

void clsINI::reserve(qsizetype bytes)
{
    if (bytes > 0 && d->used + bytes < qsizetype(Text::kOwned) && d->used + bytes > d->raw.size()) {
        d->populator.wait();
        d->raw.resize(d->used + bytes);
        d->populator.start(d->raw.data() + d->used, size_t(bytes));
    }
}

void clsINI::bindEmpty(const QString &path)
{
    m_path = path;
    clear();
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
        clear();
        d->raw.resize(qsizetype(size));
        d->populator.start(d->raw.data(), size_t(size));
        // read and parse in pieces, each parsed while it is in the cache
        constexpr qint64 kPiece = 256 * 1024;
        qint64 got = 0;
        while (got < size) {
            const qint64 r = device->read(d->raw.data() + got, std::min(kPiece, size - got));
            if (r <= 0) {
                break; // keep what was read up to the failure
            }
            got += r;
            d->parse(size_t(got), false);
        }
        d->populator.wait();
        d->raw.truncate(qsizetype(got));
        d->used = d->raw.size();
        d->parse(size_t(got), true);
        return;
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
    d->used = bytes.size();
    d->parse(size_t(bytes.size()), true);
}

QString clsINI::Value(const QString &section, const QString &valueName) const
{
    const int32_t s = d->findSection(section);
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
    const int32_t s = d->findSection(section);
    Section &sec = s < 0 ? d->appendSection(section, Query(section)) : d->sections[size_t(s)];
    const Query kq(valueName);
    const int32_t k = d->findKey(sec, kq);
    if (k >= 0) {
        d->assign(sec.entries[size_t(k)].value, value);
    } else {
        d->addKey(sec, valueName, kq, value);
    }
}

bool clsINI::AddSection(const QString &section)
{
    if (d->findSection(section) >= 0) {
        return false;
    }
    d->appendSection(section, Query(section));
    return true;
}

bool clsINI::AddValue(const QString &section, const QString &valueName, const QString &value)
{
    const int32_t s = d->findSection(section);
    Section &sec = s < 0 ? d->appendSection(section, Query(section)) : d->sections[size_t(s)];
    return d->addKey(sec, valueName, Query(valueName), value);
}

void clsINI::AppendLine(const QString &section, const QString &valueName, const QString &value)
{
    const int32_t s = d->findSection(section);
    Section &sec = s < 0 ? d->appendSection(section, Query(section)) : d->sections[size_t(s)];
    if (sec.indexed) {
        d->appendKey(sec, valueName, Query(valueName), value);
        return;
    }
    // not indexed yet: the index is made from the entries when first needed
    Entry e;
    if (!d->ownLine(valueName, value, e)) {
        e.key = d->own(valueName);
        e.value = d->own(value);
    }
    sec.entries.push_back(e);
}

void clsINI::reserveValues(const QString &section, qsizetype count)
{
    const int32_t s = d->findSection(section);
    if (s >= 0 && count > 0) {
        PodArray<Entry> &entries = d->sections[size_t(s)].entries;
        entries.reserve(entries.size() + size_t(count));
    }
}

bool clsINI::RemoveSection(const QString &section)
{
    const int32_t s = d->findSection(section);
    if (s < 0) {
        return false;
    }
    d->sections.erase(d->sections.begin() + s);
    d->sectionsIndexed = false;
    d->lastSectionValid = false;
    return true;
}

bool clsINI::RemoveValue(const QString &section, const QString &valueName)
{
    const int32_t s = d->findSection(section);
    if (s < 0) {
        return false;
    }
    Section &sec = d->sections[size_t(s)];
    const int32_t k = d->findKey(sec, Query(valueName));
    if (k < 0) {
        return false;
    }
    sec.entries.erase(size_t(k));
    sec.indexed = false;
    return true;
}

bool clsINI::SectionExists(const QString &section) const
{
    return d->findSection(section) >= 0;
}

bool clsINI::ValueExists(const QString &section, const QString &valueName) const
{
    const int32_t s = d->findSection(section);
    return s >= 0 && d->findKey(d->sections[size_t(s)], Query(valueName)) >= 0;
}

int32_t clsINI::SectionsCount() const
{
    return int32_t(d->sections.size());
}

int32_t clsINI::ValuesCount(const QString &section) const
{
    const int32_t s = d->findSection(section);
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
    const int32_t s = d->findSection(section);
    if (s < 0) {
        return Missing();
    }
    const Section &sec = d->sections[size_t(s)];
    if (index < 1 || size_t(index) > sec.entries.size()) {
        return Missing();
    }
    return d->text(sec.entries[size_t(index - 1)].key);
}

// Produces the file form in pieces of at most about chunk bytes, each
// handed to sink(QByteArray &buffer, qsizetype used) -> bool as the
// first used bytes of buffer; the sink may leave another buffer in its place.
// False stops.
template <typename Sink> bool clsINI::produce(qsizetype chunk, Sink &&sink) const
{
    QByteArray buffer;
    qsizetype used = 0;
    bool ok = true;
    // room for need more bytes, handing the buffer on first when it is full;
    // the sizes asked for are upper bounds
    const auto room = [&](qsizetype need) -> char * {
        if (used + need > buffer.size()) {
            if (used > 0 && used + need > chunk) {
                ok = ok && sink(buffer, used);
                used = 0;
            }
            if (used + need > buffer.size()) {
                const qsizetype grown = std::max<qsizetype>(4096, buffer.size() * 2);
                buffer.resize(std::max(used + need, std::min(chunk, grown)));
            }
        }
        return buffer.data() + used;
    };
    for (const Section &s : d->sections) {
        char *p = room(d->length(s.name) + 4);
        const char *const start = p;
        *p++ = '[';
        p = d->writeText(p, s.name);
        *p++ = ']';
        *p++ = '\r';
        *p++ = '\n';
        used += p - start;
        // entries whose bytes are their lines, one after another as in a
        // loaded file, go out as one run
        size_t runStart = 0;
        size_t runEnd = 0;
        const auto copyRun = [&] {
            while (runStart < runEnd) {
                const qsizetype piece =
                    qsizetype(std::min<size_t>(runEnd - runStart, size_t(chunk)));
                char *q = room(piece);
                copyBytes(q, d->raw.constData() + runStart, size_t(piece));
                used += piece;
                runStart += size_t(piece);
            }
        };
        const size_t count = s.entries.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry &e = s.entries[i];
            // lines made in memory lie apart in the store: fetch a few ahead
            if (i + 8 < count && !s.entries[i + 8].key.owned()) {
                __builtin_prefetch(d->raw.constData() + s.entries[i + 8].key.off);
            }
            size_t lineStart;
            size_t lineEnd;
            if (d->lineOf(e, lineStart, lineEnd)) {
                if (runEnd != lineStart || runStart == runEnd) {
                    copyRun();
                    runStart = lineStart;
                }
                runEnd = lineEnd;
                continue;
            }
            copyRun();
            char *q = room(d->length(e.key) + d->length(e.value) + 3);
            const char *const from = q;
            q = d->writeText(q, e.key);
            *q++ = '=';
            q = d->writeText(q, e.value);
            *q++ = '\r';
            *q++ = '\n';
            used += q - from;
        }
        copyRun();
        if (!ok) {
            return false;
        }
        char *q = room(2);
        *q++ = '\r';
        *q++ = '\n';
        used += 2;
    }
    return ok && sink(buffer, used);
}

QByteArray clsINI::toBytes() const
{
    QByteArray out;
    produce(qsizetype(1) << 30, [&out](QByteArray &buffer, qsizetype used) {
        if (out.isEmpty()) {
            buffer.truncate(used);
            out.swap(buffer);
        } else {
            out.append(buffer.constData(), used);
        }
        return true;
    });
    return out;
}

bool clsINI::write(QIODevice *device) const
{
    return produce(qsizetype(1) << 17, [device](QByteArray &buffer, qsizetype used) {
        const char *data = buffer.constData();
        qsizetype done = 0;
        while (done < used) {
            const qint64 n = device->write(data + done, used - done);
            if (n <= 0) {
                return false;
            }
            done += qsizetype(n);
        }
        return true;
    });
}

bool clsINI::UpdateFile()
{
    m_error.clear();
    if (m_path.isEmpty()) {
        return false;
    }
    QSaveFile file(m_path);
    // unbuffered, so that a short write (full disk, size limit) shows in the
    // count instead of being lost in a later flush
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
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
