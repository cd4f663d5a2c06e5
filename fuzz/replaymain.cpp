// Runs a fuzz target once over given inputs, without fuzzing: the test
// fuzz/replay_<target> replays the target's seed corpus and every hostile
// input kept for it under fuzz/regressions/, so that each stays harmless.
//
// Usage: replay_<target> [file or folder...]; without arguments the folders
// of STRIX_FUZZ_REPLAY (separated by ":"). A folder that does not exist is
// skipped (a regression folder may be empty), but no input at all fails.

#include "fuzzsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

QStringList inputFiles(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);

    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths.append(QString::fromLocal8Bit(argv[i]));
    if (paths.isEmpty())
        paths
            = qEnvironmentVariable("STRIX_FUZZ_REPLAY").split(QLatin1Char(':'), Qt::SkipEmptyParts);

    int replayed = 0;
    for (const QString &path : qAsConst(paths)) {
        for (const QString &name : inputFiles(path)) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(name));
                return 1;
            }
            const QByteArray input = file.readAll();
            // Named first, so that a crash report follows its input.
            std::fprintf(stderr, "%s\n", qUtf8Printable(name));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                                   size_t(input.size()));
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no inputs in %s\n", qUtf8Printable(paths.join(QLatin1Char(':'))));
        return 1;
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
