// Speed and memory of the INI document on a 90000-question test.
//
//   bench_ini [--questions N] [--runs R] [--only build|wizard|floor|load|lookups|inih]
//
// --only repeats one step alone, for a profiler; it prints no ratios.
//
// Generates a realistic test (Russian texts, Windows-1251), then times, side
// by side in one run: reading the file and finding its lines with memchr (the
// floor), clsINI load, one lookup of every key, building the whole test
// through the writing algorithm with UpdateFile (and the new-test wizard's
// final step), and, as speed anchors, the C library inih and Python's
// configparser parsing the same file. The steps take turns round by round.
// Prints medians and ratios, and the peak resident memory of a process that
// only loads the file.

#include "clsINI.h"
#include "tess.h"
#include "testfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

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

    // every key of the test, in file order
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

    // The steps take turns, one of each per round, so that a machine whose
    // speed drifts (other work, frequency) weighs on all of them alike.
    std::vector<double> build, buildInMemory, wizard, floor, load, lookups, inih;
    size_t found = 0;
    qint64 fileSize = 0;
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

        // the new-test wizard's final step, over an existing file of that name
        if (want("wizard"))
            wizard.push_back(timeMs([&] {
                clsINI doc;
                QString error;
                if (!tess::WriteTest(doc, path, content, &error)) {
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

        // every key once on a freshly loaded document: its index is built on first use
        if (want("lookups")) {
            clsINI doc;
            doc.setFileName(path);
            lookups.push_back(timeMs([&] {
                found = 0;
                for (const auto &[section, key] : keys) {
                    found += clsINI::isMissing(doc.Value(section, key)) ? 0 : 1;
                }
            }));
        }

#ifdef HAVE_INIH
        if (want("inih"))
            inih.push_back(timeMs(
                [&] { ini_parse(QFile::encodeName(path).constData(), inihHandler, nullptr); }));
#endif
    }
    if (!only.isEmpty()) {
        for (const auto &[name, times] : {std::pair{"build", &build},
                                          {"wizard", &wizard},
                                          {"floor", &floor},
                                          {"load", &load},
                                          {"lookups", &lookups},
                                          {"inih", &inih}}) {
            if (want(name) && !times->empty()) {
                std::printf("%s: median %.1f ms of %d runs\n", name, median(*times), runs);
            }
        }
        return 0;
    }
    const double mInih = inih.empty() ? 0 : median(inih);

    double python = 0;
    {
        const QString script =
            QStringLiteral("import configparser,sys,time\n"
                           "best=[]\n"
                           "for _ in range(3):\n"
                           "    c=configparser.RawConfigParser(strict=False,interpolation=None)\n"
                           "    c.optionxform=str\n"
                           "    t=time.perf_counter(); c.read(sys.argv[1],encoding='cp1251'); "
                           "best.append(time.perf_counter()-t)\n"
                           "print(sorted(best)[1]*1000)\n");
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
        if (py.waitForFinished(600000) && py.exitCode() == 0) {
            python = py.readAllStandardOutput().trimmed().toDouble();
        }
    }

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

    const double mFloor = median(floor);
    const double mLoad = median(load);
    const double mLookups = median(lookups);
    const double mBuild = median(build);
    const double mWizard = median(wizard);
    std::printf("test: %d questions, %zu keys, %.1f MB, medians of %d runs\n", questions,
                keys.size(), double(fileSize) / 1e6, runs);
    std::printf("%-44s %10.1f ms\n", "read + memchr lines (floor)", mFloor);
    std::printf("%-44s %10.1f ms\n", "clsINI load", mLoad);
    std::printf("%-44s %10.1f ms  (%zu found)\n", "clsINI lookup of every key", mLookups, found);
    std::printf("%-44s %10.1f ms\n", "clsINI build + UpdateFile", mBuild);
    std::printf("%-44s %10.1f ms\n", "  of which building in memory", median(buildInMemory));
    std::printf("%-44s %10.1f ms\n", "  of which writing (atomic, synced to disk)",
                mBuild - median(buildInMemory));
    std::printf("%-44s %10.1f ms\n", "new-test wizard's final step (replacing)", mWizard);
    if (mInih > 0) {
        std::printf("%-44s %10.1f ms\n", "inih parse (anchor)", mInih);
    } else {
        std::printf("%-44s %10s\n", "inih parse (anchor)", "not built");
    }
    std::printf("%-44s %10.1f ms\n", "Python configparser (anchor)", python);
    if (mInih > 0) {
        std::printf(
            "ratios to inih: load %.3f (target <= 0.3), lookups %.3f (<= 0.3), build+write %.3f "
            "(<= 0.5), floor %.3f\n",
            mLoad / mInih, mLookups / mInih, mBuild / mInih, mFloor / mInih);
    }
    if (python > 0) {
        std::printf("ratio of load to configparser: %.4f\n", mLoad / python);
    }
    if (childPeak > 0) {
        std::printf(
            "peak RSS of a process loading the file: %.1f MB (%.2f x file size; %.1f MB before "
            "loading; target < 3 x)\n",
            double(childPeak) / 1024, double(childPeak) * 1024 / double(fileSize),
            double(childBefore) / 1024);
    }
    return found == keys.size() ? 0 : 1;
}
