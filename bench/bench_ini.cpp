// Speed and memory of the INI document on a 90000-question test.
//
//   bench_ini [--questions N] [--runs R]
//             [--only
//             build|buildfloor|wizard|floor|load|lookups|lookupfloor|random|latency|next|small|inih]
//
// --only repeats one step alone, for a profiler; it prints no ratios.
//
// Generates a realistic test (Russian texts, Windows-1251), then times, side
// by side in one run: reading the file and finding its lines with memchr,
// clsINI load, one lookup of every key in file order and in a fixed random
// order, a memory-latency floor for the random lookups (a pointer chase over
// a buffer the size of the file: two dependent misses per key), building the
// whole test through the writing algorithm with UpdateFile (and the new-test
// wizard's final step) beside its floor (the content encoded straight into one
// buffer, and the synced write of those finished bytes), "Next" in the test window, the load of a
// 300-question test, and, as speed anchors, the C library inih and Python's configparser parsing
// the same file. The steps take turns round by round. Prints the min, median and max of every
// figure and of every ratio taken round by round, and the peak resident memory of a process that
// only loads the file.

#include "authoring/tess.h"
#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "taking/testr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include "documents/cp1251.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#ifdef HAVE_INIH
#include <ini.h>
#endif

namespace {

const char *const kWords[] = {
    "планета",  "звезда",    "орбита",   "спутник", "скорость",    "масса",       "расстояние",
    "телескоп", "уравнение", "корень",   "функция", "график",      "треугольник", "угол",
    "площадь",  "объём",     "глагол",   "падеж",   "предложение", "сказуемое",   "река",
    "материк",  "океан",     "климат",   "атом",    "молекула",    "реакция",     "кислота",
    "клетка",   "растение",  "животное", "энергия"};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

QString phrase(QRandomGenerator &rng, int words)
{
    QString s;
    for (int i = 0; i < words; ++i) {
        if (i) {
            s += u' ';
        }
        s += QString::fromUtf8(kWords[rng.bounded(kWordCount)]);
    }
    return s;
}

testfile::Content makeTest(int questions)
{
    QRandomGenerator rng(20261221);
    testfile::Content c;
    c.title = QString::fromUtf8("Большой контрольный тест");
    c.topic = QString::fromUtf8("Астрономия");
    c.author = QString::fromUtf8("Учитель физики");
    c.countText = QString::number(questions);
    c.questions.reserve(size_t(questions));
    for (int n = 1; n <= questions; ++n) {
        testfile::Question q;
        // about 310 bytes per question over its six lines (28 MB for 90000 questions),
        // every line well under 200 bytes
        q.text = phrase(rng, 12) + QStringLiteral("?");
        for (auto &v : q.variants) {
            v = phrase(rng, 3);
        }
        q.correct = rng.bounded(1, 5);
        c.questions.push_back(std::move(q));
    }
    return c;
}

// min, median and max of a series
struct Range
{
    double min = 0;
    double median = 0;
    double max = 0;
};

Range range(std::vector<double> v)
{
    if (v.empty()) {
        return {};
    }
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// each round's a / b
std::vector<double> ratios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        r.push_back(a[i] / b[i]);
    }
    return r;
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// A buffer of the given size as one random cycle through its cache lines:
// following it costs one dependent miss per step, as a random lookup's
// table slot and line do.
class LatencyChase
{
public:
    explicit LatencyChase(qint64 bytes) : m_next(size_t(std::max<qint64>(bytes, 4096)) / 4, 0)
    {
        const size_t lines = m_next.size() / kStride;
        std::vector<uint32_t> order(lines);
        std::iota(order.begin(), order.end(), 0u);
        std::mt19937 rng(7);
        for (size_t i = lines - 1; i > 0; --i) { // Sattolo: one cycle through all
            std::swap(order[i], order[std::uniform_int_distribution<size_t>(0, i - 1)(rng)]);
        }
        for (size_t i = 0; i < lines; ++i) {
            m_next[size_t(order[i]) * kStride] = order[(i + 1) % lines];
        }
    }
    uint32_t follow(size_t steps) const
    {
        uint32_t at = 0;
        for (size_t i = 0; i < steps; ++i) {
            at = m_next[size_t(at) * kStride];
        }
        return at;
    }

private:
    static constexpr size_t kStride = 64 / sizeof(uint32_t);
    std::vector<uint32_t> m_next;
};

// What a lookup in file order needs at least when nothing guesses the order
// of the lookups: the name asked for hashed, one 8-byte cell read where the
// hash spreads it in a table the size of its section's, and the value made a
// text. The tables, the values' bytes and each key's section are set up
// beforehand from the file.
class FileOrderFloor
{
public:
    FileOrderFloor(const QString &path, const std::vector<std::pair<QString, QString>> &keys)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        m_bytes = f.readAll();
        QHash<QString, QHash<QString, QByteArrayView>> values;
        QString section;
        const char *p = m_bytes.constData();
        const char *end = p + m_bytes.size();
        while (p < end) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            const char *e = nl ? nl : end;
            const QByteArrayView line(p, e - p > 0 && e[-1] == '\r' ? e - p - 1 : e - p);
            if (line.startsWith('[') && line.endsWith(']')) {
                section = QString::fromLatin1(line.sliced(1, line.size() - 2));
            } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
                values[section].insert(QString::fromLatin1(line.first(eq)), line.sliced(eq + 1));
            }
            p = e + 1;
        }
        QHash<QString, uint32_t> tableOf;
        for (const auto &[name, key] : keys) {
            if (!tableOf.contains(name)) {
                tableOf.insert(name, uint32_t(m_tables.size()));
                size_t cells = 16;
                while (cells * 3 < size_t(values.value(name).size()) * 4) {
                    cells *= 2;
                }
                m_tables.emplace_back(cells, 1);
            }
            m_tableOf.push_back(tableOf.value(name));
            m_values.push_back(values.value(name).value(key));
        }
    }
    size_t run(const std::vector<std::pair<QString, QString>> &keys) const
    {
        size_t sink = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            uint32_t h = 2166136261u;
            for (const QChar c : keys[i].second) {
                const char16_t u = c.unicode();
                h = (h ^ char16_t(u - (char16_t(u - u'a') < 26 ? 32 : 0))) * 16777619u;
            }
            h ^= h >> 16;
            h *= 0x85ebca6bu;
            h ^= h >> 13;
            const std::vector<uint64_t> &table = m_tables[m_tableOf[i]];
            sink += size_t(table[h & (table.size() - 1)]);
            sink += size_t(cp1251::decode(m_values[i]).size());
        }
        return sink;
    }

private:
    QByteArray m_bytes;
    std::vector<std::vector<uint64_t>> m_tables;
    std::vector<uint32_t> m_tableOf;
    std::vector<QByteArrayView> m_values;
};

// peak resident memory of this process in KiB (VmHWM; getrusage would
// report the parent's peak after exec)
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

std::atomic<size_t> g_sink{0};

#ifdef HAVE_INIH
int inihHandler(void *, const char *, const char *name, const char *value)
{
    g_sink += std::strlen(name) + std::strlen(value);
    return 1;
}
#endif

// Writes a test of this many questions to path; "" or the reason it could not.
QString writeTest(const QString &path, const testfile::Content &content)
{
    QFile::remove(path);
    clsINI doc;
    doc.setFileName(path);
    return testfile::writeContent(doc, content);
}

// The floor of building a test: its file form encoded straight into one
// buffer, with no document in between.
QByteArray encodeFloor(const testfile::Content &c)
{
    QByteArray out;
    out.reserve(qsizetype(c.questions.size()) * 400 + 4096);
    const auto line = [&out](const char *key, int32_t n1, int32_t n2, const char *tail,
                             QStringView value) {
        out += key;
        char digits[24];
        char *end = digits;
        if (n1 > 0) {
            end = std::to_chars(end, digits + 11, n1).ptr;
        }
        if (n2 > 0) {
            *end++ = '(';
            end = std::to_chars(end, digits + 23, n2).ptr;
        }
        out.append(digits, end - digits);
        out += tail;
        const qsizetype at = out.size();
        out.resize(at + value.size());
        (void)cp1251::encodeExact(out.data() + at, value); // the texts are Russian
        out += "\r\n";
    };
    out += "[Main]\r\n";
    line("Author", 0, 0, "=", c.author);
    line("Tema", 0, 0, "=", c.topic);
    line("Kolvo", 0, 0, "=", c.countText);
    line("Title", 0, 0, "=", c.title);
    out += "\r\n[Questions]\r\n";
    for (size_t i = 0; i < c.questions.size(); ++i) {
        line("Question", int32_t(i + 1), 0, "=", c.questions[i].text);
    }
    out += "\r\n[Variants]\r\n";
    for (size_t i = 0; i < c.questions.size(); ++i) {
        for (int v = 1; v <= 4; ++v) {
            line("Variant", v, int32_t(i + 1), ")=", c.questions[i].variants[size_t(v - 1)]);
        }
    }
    out += "\r\n[PravVariants]\r\n";
    for (size_t i = 0; i < c.questions.size(); ++i) {
        const char16_t digit = char16_t(u'0' + c.questions[i].correct);
        line("Variant", 0, int32_t(i + 1), ")=", QStringView(&digit, 1));
    }
    out += "\r\n";
    return out;
}

// The floor of writing it: the finished bytes, atomically and synced, as UpdateFile writes.
void writeFloor(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "floor write failed: %s\n", qPrintable(file.errorString()));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    // child mode: load one file and report the peak resident memory
    if (args.size() == 3 && args[1] == QLatin1String("--load-only")) {
        const long before = peakRssKb();
        clsINI doc;
        doc.setFileName(args[2]);
        g_sink += size_t(doc.Value("Main", "Kolvo").size());
        std::printf("%ld %ld\n", before, peakRssKb());
        return 0;
    }

    int questions = testfile::kMaxQuestions;
    int runs = 7;
    QString only;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--questions")) {
            questions = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--runs")) {
            runs = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--only")) {
            only = args[i + 1];
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.vlm"));
    const testfile::Content content = makeTest(questions);
    // a realistic classroom test beside the big one
    const QString smallPath = dir.filePath(QStringLiteral("small.vlm"));
    constexpr int kSmallLoads = 200;
    if (const QString error = writeTest(smallPath, makeTest(300)); !error.isEmpty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(smallPath), qPrintable(error));
        return 1;
    }

    // every key of the test, in file order, and in one fixed shuffle
    std::vector<std::pair<QString, QString>> keys;
    keys.reserve(size_t(questions) * 6 + 4);
    for (const QString &k :
         {testfile::kAuthor, testfile::kTema, testfile::kKolvo, testfile::kTitle}) {
        keys.emplace_back(testfile::kMain, k);
    }
    for (int n = 1; n <= questions; ++n) {
        keys.emplace_back(testfile::kQuestions, testfile::questionKey(n));
        for (int v = 1; v <= 4; ++v) {
            keys.emplace_back(testfile::kVariants, testfile::variantKey(v, n));
        }
        keys.emplace_back(testfile::kPravVariants, testfile::correctKey(n));
    }
    // the shuffled keys are made anew in their order, so that their texts lie
    // in memory in the order they are asked for, as a caller's would
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937(20261221));
    std::vector<std::pair<QString, QString>> shuffled;
    shuffled.reserve(keys.size());
    for (const size_t i : order) {
        shuffled.emplace_back(QString(keys[i].first.constData(), keys[i].first.size()),
                              QString(keys[i].second.constData(), keys[i].second.size()));
    }

    // The steps take turns, one of each per round, so that a machine whose
    // speed drifts (other work, frequency) weighs on all of them alike.
    std::vector<double> build, buildInMemory, encodeOnly, writeOnly, wizard, floor, load, lookups,
        lookupsAgain, lookupFloor, randomLookups, latency, inih, next, small;
    size_t found = 0;
    size_t foundRandom = 0;
    qint64 fileSize = 0;
    std::unique_ptr<LatencyChase> chase;
    std::unique_ptr<FileOrderFloor> orderFloor;
    const auto want = [&only](const char *step) {
        return only.isEmpty() || only == QLatin1String(step);
    };
    for (int r = 0; r < runs; ++r) {
        // build + write: the whole test through the writing algorithm and UpdateFile
        // (once at least, for the file the other steps read)
        if (r == 0 || want("build")) {
            QFile::remove(path); // a new test, as the wizard writes it
            QElapsedTimer t;
            t.start();
            clsINI doc;
            doc.setFileName(path);
            testfile::addContent(doc, content);
            const qint64 built = t.nsecsElapsed();
            if (!doc.UpdateFile()) {
                std::fprintf(stderr, "write failed: %s\n", qPrintable(doc.errorString()));
                std::exit(1);
            }
            build.push_back(double(t.nsecsElapsed()) / 1e6);
            buildInMemory.push_back(double(built) / 1e6);
        }
        fileSize = QFileInfo(path).size();

        // what plain code needs at least to build and write this test
        if (want("buildfloor")) {
            const QString floorPath = dir.filePath(QStringLiteral("floor.vlm"));
            QFile::remove(floorPath);
            QByteArray bytes;
            encodeOnly.push_back(timeMs([&] { bytes = encodeFloor(content); }));
            writeOnly.push_back(timeMs([&] { writeFloor(floorPath, bytes); }));
            if (QFile built(path);
                r == 0 && built.open(QIODevice::ReadOnly) && built.readAll() != bytes) {
                std::fprintf(stderr, "the floor's bytes differ from the document's\n");
                std::exit(1);
            }
        }
        if (!chase) {
            chase = std::make_unique<LatencyChase>(fileSize);
            orderFloor = std::make_unique<FileOrderFloor>(path, keys);
        }

        // the new-test wizard's final step, over an existing file of that name
        if (want("wizard"))
            wizard.push_back(timeMs([&] {
                clsINI doc;
                const QString error = tess::WriteTest(doc, path, content);
                if (!error.isEmpty()) {
                    std::fprintf(stderr, "wizard write failed: %s\n", qPrintable(error));
                    std::exit(1);
                }
            }));

        if (want("floor"))
            floor.push_back(timeMs([&] {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                const QByteArray bytes = f.readAll();
                const char *p = bytes.constData();
                const char *end = p + bytes.size();
                size_t lines = 0;
                while (p < end) {
                    const void *nl = std::memchr(p, '\n', size_t(end - p));
                    if (!nl) {
                        break;
                    }
                    ++lines;
                    p = static_cast<const char *>(nl) + 1;
                }
                g_sink += lines;
            }));

        if (want("load"))
            load.push_back(timeMs([&] {
                clsINI doc;
                doc.setFileName(path);
                g_sink += size_t(doc.SectionsCount());
            }));

        // every key once on a freshly loaded document, in file order, then in random order
        if (want("lookups")) {
            clsINI doc;
            doc.setFileName(path);
            lookups.push_back(timeMs([&] {
                found = 0;
                for (const auto &[section, key] : keys) {
                    found += clsINI::isMissing(doc.Value(section, key)) ? 0 : 1;
                }
            }));
            // the same again, once the key tables are made
            lookupsAgain.push_back(timeMs([&] {
                for (const auto &[section, key] : keys) {
                    g_sink += size_t(doc.Value(section, key).size());
                }
            }));
        }
        if (want("lookupfloor"))
            lookupFloor.push_back(timeMs([&] { g_sink += orderFloor->run(keys); }));
        if (want("random")) {
            clsINI doc;
            doc.setFileName(path);
            randomLookups.push_back(timeMs([&] {
                foundRandom = 0;
                for (const auto &[section, key] : shuffled) {
                    foundRandom += clsINI::isMissing(doc.Value(section, key)) ? 0 : 1;
                }
            }));
        }
        // what a random lookup must pay at least: two dependent misses per key
        if (want("latency"))
            latency.push_back(timeMs([&] { g_sink += chase->follow(2 * keys.size()); }));

        // "Next" in the test window: score the question shown, read the file
        // again and show the next one
        if (want("next")) {
            testr run(path);
            run.Start();
            run.ShowQuestion(questions / 2);
            next.push_back(timeMs([&] {
                const RunStep step = run.Next(questions / 2, 1);
                g_sink += size_t(step.view.question.size());
            }));
        }

        if (want("small"))
            small.push_back(timeMs([&] {
                                for (int i = 0; i < kSmallLoads; ++i) {
                                    clsINI doc;
                                    doc.setFileName(smallPath);
                                    g_sink += size_t(doc.SectionsCount());
                                }
                            }) /
                            kSmallLoads);

#ifdef HAVE_INIH
        if (want("inih"))
            inih.push_back(timeMs(
                [&] { ini_parse(QFile::encodeName(path).constData(), inihHandler, nullptr); }));
#endif
    }

    const auto row = [](const char *name, const std::vector<double> &times, const char *unit,
                        const char *note = "") {
        if (times.empty()) {
            return;
        }
        const Range r = range(times);
        std::printf("%-46s %9.3f %9.3f %9.3f %s%s\n", name, r.min, r.median, r.max, unit, note);
    };
    std::printf("test: %d questions, %zu keys, %.1f MB, %d rounds; min, median, max\n", questions,
                keys.size(), double(fileSize) / 1e6, runs);
    std::vector<double> writing;
    for (size_t i = 0; i < build.size(); ++i) {
        writing.push_back(build[i] - buildInMemory[i]);
    }
    row("read + memchr lines", floor, "ms");
    row("clsINI load", load, "ms");
    row("clsINI lookups, file order", lookups, "ms");
    row("  the same again, the key tables made", lookupsAgain, "ms");
    row("floor of file order (1 spread cell per key)", lookupFloor, "ms");
    row("clsINI lookups, random order", randomLookups, "ms");
    row("latency floor (2 dependent misses per key)", latency, "ms");
    row("clsINI build + UpdateFile", build, "ms");
    row("  of which building in memory", buildInMemory, "ms");
    row("  of which writing (atomic, synced to disk)", writing, "ms");
    std::vector<double> buildFloor;
    for (size_t i = 0; i < encodeOnly.size(); ++i) {
        buildFloor.push_back(encodeOnly[i] + writeOnly[i]);
    }
    row("floor of build + write: encode into one buffer", encodeOnly, "ms");
    row("floor of build + write: synced write of it", writeOnly, "ms");
    row("floor of build + write: both", buildFloor, "ms");
    row("new-test wizard's final step (replacing)", wizard, "ms");
    row("test window \"Next\" (file read again)", next, "ms", "  (target < 100)");
    row("load of a 300-question test", small, "ms", "  (target < 1)");
    row("inih parse (anchor)", inih, "ms");
    if (!only.isEmpty()) {
        return 0;
    }

    std::vector<double> python;
    {
        const QString script =
            QStringLiteral("import configparser,sys,time\n"
                           "best=[]\n"
                           "for _ in range(3):\n"
                           "    c=configparser.RawConfigParser(strict=False,interpolation=None)\n"
                           "    c.optionxform=str\n"
                           "    t=time.perf_counter(); c.read(sys.argv[1],encoding='cp1251'); "
                           "best.append(time.perf_counter()-t)\n"
                           "print(*(t*1000 for t in sorted(best)))\n");
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
        if (py.waitForFinished(600000) && py.exitCode() == 0) {
            for (const QByteArray &t : py.readAllStandardOutput().trimmed().split(' ')) {
                python.push_back(t.toDouble());
            }
        }
    }
    row("Python configparser (anchor, 3 runs)", python, "ms");

    std::printf("ratios, round by round; min, median, max\n");
    if (!inih.empty()) {
        row("load / inih", ratios(load, inih), "", "  (target <= 0.3)");
        row("lookups in file order / inih", ratios(lookups, inih), "", "  (target <= 0.7)");
        row("build + UpdateFile / inih", ratios(build, inih), "", "  (target <= 0.8)");
        row("floor of build + write / inih", ratios(buildFloor, inih), "");
        row("read + memchr lines / inih", ratios(floor, inih), "");
    } else {
        std::printf("inih not built: no ratios to it\n");
    }
    row("build + UpdateFile / its floor", ratios(build, buildFloor), "", "  (target <= 2)");
    row("lookups in file order / their floor", ratios(lookups, lookupFloor), "");
    row("floor of file order / inih", ratios(lookupFloor, inih), "");
    row("random lookups / latency floor", ratios(randomLookups, latency), "", "  (target <= 1.5)");
    row("random lookups / file-order lookups", ratios(randomLookups, lookups), "");

    long childBefore = 0;
    long childPeak = 0;
    {
        QProcess child;
        child.start(app.applicationFilePath(), {QStringLiteral("--load-only"), path});
        child.waitForFinished(120000);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() == 2) {
            childBefore = parts[0].toLong();
            childPeak = parts[1].toLong();
        }
    }
    if (childPeak > 0) {
        std::printf("peak RSS of a process loading the file: %.1f MB (%.1f MB before loading); "
                    "the load adds %.2f x the file, %.2f x in all (target <= 1.9)\n",
                    double(childPeak) / 1024, double(childBefore) / 1024,
                    double(childPeak - childBefore) * 1024 / double(fileSize),
                    double(childPeak) * 1024 / double(fileSize));
    }
    return found == keys.size() && foundRandom == keys.size() ? 0 : 1;
}
