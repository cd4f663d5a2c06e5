// Links: strix-projectfiles strix-portal
// Source file kinds: checkFileType by name alone (noRead) over many names,
// the case of the project files tree, and the Fortran form guess over one
// large file.
//
// Usage: filetypes [names] [megabytes]

#include "common/portal/portal.h"
#include "common/projectfiles/filetypes.h"

#include "cputime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int names = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 10;

    const char *const endings[] = {".c", ".cpp", ".h", ".f90", ".F", ".py", ".txt", "", ".xyz", ".S"};
    QStringList paths;
    paths.reserve(names);
    for (int i = 0; i < names; ++i)
        paths << QStringLiteral("/home/user/project/src/dir%1/file%2%3")
                     .arg(i % 97)
                     .arg(i)
                     .arg(QLatin1String(endings[i % 10]));

    long sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : qAsConst(paths))
        sum += FileTypes::checkFileType(path, true);
    const double byNameMs = timer.nsecsElapsed() / 1e6;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.f"));
    {
        QFile file(path);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray line("      X(I) = Y(I) * 2.0 + Z(I, J) - 1\n");
        const qint64 target = qint64(megabytes) * 1024 * 1024;
        QByteArray chunk;
        while (chunk.size() < 1024 * 1024)
            chunk += line;
        for (qint64 written = 0; written < target; written += chunk.size())
            file.write(chunk);
    }
    // The guess reads the file in pieces as it scans; the first run also
    // makes the portal.
    QVector<double> guessWall, guessCpu;
    for (int run = 0; run < 3; ++run) {
        PhaseClock clock;
        sum += FileTypes::guessFortranFileType(path, false, false);
        guessWall << clock.wallMs();
        guessCpu << clock.cpuMs();
    }

    // For comparison: the whole file read as text through the portal.
    QString text;
    PhaseClock read;
    Portal::getSourceCodeReaderInstance()->readTextFile(path, text);
    const double readMs = read.wallMs();

    std::printf("checkFileType, noRead, %d names: %.1f ms (goal: under 100 ms for 100000)\n", names,
                byNameMs);
    for (int run = 0; run < guessWall.size(); ++run)
        std::printf("Fortran guess over %d MB:        %.1f ms (CPU %.1f ms) (goal: under 200 ms "
                    "for 10 MB)\n",
                    megabytes, guessWall.at(run), guessCpu.at(run));
    std::printf("  a whole-file text read, for comparison: %.1f ms\n", readMs);
    return sum == 0 ? 1 : 0;
}
