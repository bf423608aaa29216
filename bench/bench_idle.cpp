// CPU cost of a test window waiting for an answer, beside a plain 1 ms timer.
//
//   bench_idle [seconds]
//
// Shows frmtest on a real test file with the real clock, lets the event loop
// run, and prints CPU seconds per wall second from getrusage.

#include "taking/frmtest.h"
#include "taking/testr.h"
#include "taking/testrunservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for the given time and returns the share of one core used.
double measure(QApplication &app, int seconds)
{
    double share = 0;
    QTimer::singleShot(500, &app, [&] {
        const double start = cpuSeconds();
        auto wall = std::make_shared<QElapsedTimer>();
        wall->start();
        QTimer::singleShot(seconds * 1000, &app, [&, start, wall] {
            share = 100.0 * (cpuSeconds() - start) / (double(wall->elapsed()) / 1000.0);
            app.exit();
        });
    });
    app.exec();
    return share;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    double window = 0;
    {
        testr run(QStringLiteral(VELMORA_BENCH_TEST));
        TestRunServices services;
        frmtest test(run, services);
        test.show();
        window = measure(app, seconds);
    }
    double plain = 0;
    {
        QTimer timer;
        timer.start(1);
        plain = measure(app, seconds);
    }
    std::printf("platform %s, %d s each\n", qPrintable(QApplication::platformName()), seconds);
    std::printf("%-36s %6.2f %% of one core\n", "test window waiting for an answer", window);
    std::printf("%-36s %6.2f %% of one core\n", "plain 1 ms QTimer (anchor)", plain);
    return 0;
}
