// Time to open the test window and the editor's question window on a question
// or a variant of many characters without a single break opportunity.
//
//   bench_longtext [characters...]      (default 100000 300000 1000000)
//
// Each figure is the time from building the window to its first full paint.

#include "authoring/frmRedact.h"
#include "authoring/redact.h"
#include "taking/frmtest.h"
#include "taking/testr.h"
#include "taking/testrunservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A one-question test whose question (or first variant) is n letters long.
QString writeTest(const QTemporaryDir &dir, qsizetype n, bool inVariant)
{
    const QString path = dir.filePath(QStringLiteral("long.vlm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    const QByteArray longText(n, 'x');
    file.write(
        "[Main]\r\nAuthor=a\r\nTema=t\r\nKolvo=1\r\nTitle=T\r\n\r\n[Questions]\r\nQuestion1=");
    file.write(inVariant ? QByteArray("q") : longText);
    file.write("\r\n\r\n[Variants]\r\nVariant1(1)=");
    file.write(inVariant ? longText : QByteArray("a"));
    file.write("\r\nVariant2(1)=b\r\nVariant3(1)=c\r\nVariant4(1)=d\r\n\r\n"
               "[PravVariants]\r\nVariant(1)=1\r\n\r\n");
    return path;
}

template <typename Window> double openAndPaint(Window &make)
{
    QElapsedTimer clock;
    clock.start();
    {
        auto window = make();
        window->show();
        window->grab(); // lays out and paints everything once
        QApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<qsizetype> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.append(QByteArray(argv[i]).toLongLong());
    }
    if (sizes.isEmpty()) {
        sizes = {100000, 300000, 1000000};
    }
    QTemporaryDir dir;
    std::printf("platform %s; ms from building the window to its first paint\n",
                qPrintable(QApplication::platformName()));
    std::printf("%10s %14s %14s %14s %14s\n", "chars", "test/question", "test/variant",
                "editor/quest.", "editor/variant");
    for (const qsizetype n : sizes) {
        double figures[4] = {};
        for (int inVariant = 0; inVariant < 2; ++inVariant) {
            const QString path = writeTest(dir, n, inVariant != 0);
            testr run(path);
            TestRunServices services;
            auto test = [&] { return std::make_unique<frmtest>(run, services); };
            figures[inVariant] = openAndPaint(test);

            redact::Editor editor;
            editor.Begin(path, {QStringLiteral("T"), QStringLiteral("t"), QStringLiteral("1"),
                                QStringLiteral("a")});
            auto edit = [&] { return std::make_unique<frmRedact>(editor); };
            figures[2 + inVariant] = openAndPaint(edit);
        }
        std::printf("%10lld %14.1f %14.1f %14.1f %14.1f\n", static_cast<long long>(n), figures[0],
                    figures[1], figures[2], figures[3]);
        std::fflush(stdout);
    }
    return 0;
}
