// Any bytes as a test file, run through to the result: a run that starts ends
// with one mark per answered question and a score from 0 to 100.

#include "taking/testr.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.vlm"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    testr run(path);
    RunStep step = run.Start();
    if (step.kind != RunStep::Kind::Question) {
        if (step.message.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    // the start checked that the file holds every question of its count
    const std::optional<int32_t> total = run.questionTotal();
    if (!total || *total < 1)
        std::abort();
    int32_t steps = 0;
    while (step.kind == RunStep::Kind::Question) {
        if (step.rr != steps + 1)
            std::abort();
        // the pupil's choices come from the file's own bytes
        const int selected = size ? int(data[size_t(steps) % size] % 5) : 0;
        step = run.Next(step.rr, selected);
        ++steps;
        if (steps > *total)
            std::abort(); // the file does not change: the run ends at its count
    }
    if (step.kind != RunStep::Kind::Finished || steps != *total)
        std::abort();
    const ResultView r = run.BuildResult(QStringLiteral("Иван Петров"), QStringLiteral("00:01:00"));
    if (r.answers.size() != steps || r.rightCount < 0 || r.rightCount > steps)
        std::abort();
    if (r.score < 0 || r.score > 100 || r.band < 1 || r.band > 8)
        std::abort();
    return 0;
}
