// The profiled job's side of a launch: how the sampler and the MPI wrapper
// reach it, the environment variable of the delayed preloads, and the
// front end's own environment with the install's directories set aside.
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/launch/systeminfo.h"
#include "common/utils/environment.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/mainwindow/lumpreloads.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace {

const QString kDelayedPreloadsVariable = QStringLiteral("STRIX_SAMPLER_DELAYED_PRELOADS");

// Anchored at the end: a directory named numactl on the way to the program
// is no launch through numactl.
const QRegularExpression &numactlPattern()
{
    static const QRegularExpression pattern(QStringLiteral(".*numactl$"));
    return pattern;
}

bool isNumactl(const QString &text)
{
    return numactlPattern().match(text).hasMatch();
}

// The canonical form as the file system names it; empty for an empty or
// missing path. Straight to the C library: long search paths resolve
// thousands of entries.
QByteArray canonicalName(const QString &path)
{
    if (path.isEmpty())
        return QByteArray();
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return QByteArray();
    return QByteArray(resolved);
}

// Whether the path's canonical form is the given one. Different files
// cannot share a canonical path, so one stat settles nearly every entry;
// only the same file is resolved in full.
struct CanonicalMatch
{
    explicit CanonicalMatch(const QString &directory)
        : canonical(canonicalName(directory))
        , exists(!canonical.isEmpty() && ::stat(canonical.constData(), &status) == 0)
    {
    }

    bool operator()(const QString &path) const
    {
        struct stat entry;
        const bool entryExists
            = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &entry) == 0;
        if (!entryExists || !exists)
            return entryExists == exists && canonicalName(path) == canonical;
        if (entry.st_dev != status.st_dev || entry.st_ino != status.st_ino)
            return false;
        return canonicalName(path) == canonical;
    }

    QByteArray canonical;
    struct stat status {};
    bool exists;
};

// The entries of the search path whose canonical path is not the install's
// directory, in their order (empty entries kept), then that directory when
// asked for. Long paths repeat entries, so each is resolved once.
QString withoutInstallDirectory(const QString &searchPath, const QString &installDirectory,
                                bool appendInstallDirectory)
{
    const CanonicalMatch isInstallDirectory(installDirectory);
    const QStringList entries = searchPath.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    QHash<QString, bool> isInstall;
    isInstall.reserve(entries.size());
    QStringList kept;
    kept.reserve(entries.size() + 1);
    for (const QString &entry : entries) {
        auto known = isInstall.constFind(entry);
        if (known == isInstall.constEnd())
            known = isInstall.insert(entry, isInstallDirectory(entry));
        if (!*known)
            kept.append(entry);
    }
    // An empty entry would search the working directory: a missing install
    // directory adds none.
    if (appendInstallDirectory && !isInstallDirectory.canonical.isEmpty())
        kept.append(QFile::decodeName(isInstallDirectory.canonical));
    return kept.join(QLatin1Char(':'));
}

} // namespace

bool LUMMainGUI::launchesThroughNumactl(const QStringList &mpiArguments, const QString &program)
{
    return std::any_of(mpiArguments.cbegin(), mpiArguments.cend(), isNumactl)
        || isNumactl(program);
}

void LUMMainGUI::setPreloads()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || !mPreloads) {
        MainGUI::setPreloads();
        return;
    }
    if (!launchesThroughNumactl(config->getMpiArguments(LaunchConfig::Current),
                                config->application)) {
        // A list left by an earlier launch through numactl would load the
        // wrapper a second time.
        config->setDelayedPreloads(QStringList());
        mPreloads->setPreloads(true, true);
        return;
    }
    // numactl would take the wrapper's preload for itself; the sampler loads
    // it into the program once numactl has started it.
    config->setDelayedPreloads(mPreloads->getMpiWrapperLibs());
    mPreloads->setPreloads(true, false);
}

Environment LUMMainGUI::generateLaunchEnvironment() const
{
    Environment environment = MainGUI::generateLaunchEnvironment();
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return environment;
    const QStringList delayed = config->getDelayedPreloads();
    if (!delayed.isEmpty())
        environment.set(kDelayedPreloadsVariable, config->getSystemInfo().joinPreloads(delayed),
                        Environment::Overwrite);
    return environment;
}

QProcessEnvironment LUMMainGUI::getCleanProcessEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    const QString path = QStringLiteral("PATH");
    const QString libraryPath = QStringLiteral("LD_LIBRARY_PATH");
    environment.insert(path,
                       withoutInstallDirectory(environment.value(path), globals->libexecPath(),
                                               true));
    environment.insert(libraryPath,
                       withoutInstallDirectory(environment.value(libraryPath), globals->libPath(),
                                               false));
    return environment;
}
