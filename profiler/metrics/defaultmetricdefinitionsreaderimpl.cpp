/*
 * Loads metric definition directories into one catalogue, applies the caller's enabled and
 * disabled lists, and hands the result out by signal. The directories and ignore patterns are
 * plain settings that start() reads, so they must be set before it is called. Each directory that
 * fails to load raises its own error signal, but one that loads is enough for the catalogue to be
 * finished and sent.
 */
#include "profiler/metrics/defaultmetricdefinitionsreaderimpl.h"

#include "profiler/metrics/metricxml_p.h"

#include "common/utils/singleton.h"
#include "common/utils/syscalls.h"
#include "common/utils/zorvaneglobals.h"
#include "platform/kiv-util/pathstring.h"

#include <QFileInfo>
#include <QVector>

DefaultMetricDefinitionsReaderImpl::DefaultMetricDefinitionsReaderImpl(QObject *parent)
    : ObjectLooker(parent)
    , mSystemMetricsDirectory(PathString::filePath(
          Singleton<ZorvaneGlobals>::instance()->installPath(), QStringLiteral("lum/metrics")))
{
    registerMetaTypes();
}

DefaultMetricDefinitionsReaderImpl::DefaultMetricDefinitionsReaderImpl(
    const DefaultMetricDefinitionsReaderImpl &)
    : ObjectLooker(nullptr)
{
}

DefaultMetricDefinitionsReaderImpl::~DefaultMetricDefinitionsReaderImpl() = default;

void DefaultMetricDefinitionsReaderImpl::registerMetaTypes()
{
    // The initialiser of a function-local static runs once, even when several threads construct
    // readers at the same time.
    static const bool done = [] {
        qRegisterMetaType<DefaultMetricDefinitionsReaderImpl>("DefaultMetricDefinitionsReaderImpl");
        MetricDefinitions::registerMetaType();
        return true;
    }();
    Q_UNUSED(done)
}

void DefaultMetricDefinitionsReaderImpl::setSystemMetricsDirectory(const QString &systemMetricsPath)
{
    mSystemMetricsDirectory = systemMetricsPath;
}

void DefaultMetricDefinitionsReaderImpl::setUserMetricsDirectory(const QString &userMetricsPath)
{
    mUserMetricsDirectory = userMetricsPath;
}

void DefaultMetricDefinitionsReaderImpl::setIgnoreFiles(const QStringList &ignoreFile)
{
    mIgnoreFiles = ignoreFile;
}

bool DefaultMetricDefinitionsReaderImpl::start(const QStringList &enabledMetrics,
                                               const QStringList &disabledMetrics)
{
    MetricDefinitions definitions;
    definitions.setArchitectureInfo(sc_arch(), TargetProcessor::Unknown);
    definitions.setIgnoreFiles(mIgnoreFiles);

    // A missing user directory is usual and passed over; a missing
    // installation directory is a broken installation and counts as a
    // failed load, so that it is reported.
    struct Search
    {
        QString directory;
        bool mustExist;
    };
    QVector<Search> searches;
    // The user's directory is queued first, so its files are in the catalogue before the
    // installation's are read.
    if (!mUserMetricsDirectory.isNull() && QFileInfo::exists(mUserMetricsDirectory))
        searches.append({mUserMetricsDirectory, false});
    if (!mSystemMetricsDirectory.isNull())
        searches.append({mSystemMetricsDirectory, true});

    bool anyLoaded = false;
    for (const Search &search : qAsConst(searches)) {
        QString errorText;
        // If a required directory is absent, the && skips the load and errorText stays null; the
        // general message below then stands in for it.
        const bool loaded = (!search.mustExist || QFileInfo(search.directory).isDir())
            && definitions.loadMetricDefinitionsDirectory(search.directory, &errorText);
        if (loaded) {
            anyLoaded = true;
            continue;
        }
        if (errorText.isNull()) {
            errorText = metricxml::tr("Failed to read default metric definitions from %1.")
                            .arg(search.directory);
        }
        emit error(errorText);
    }
    // Returns before the loaded signal, so a receiver must not count on a catalogue arriving after
    // a true result.
    if (!anyLoaded)
        return true;

    QString errorText;
    // Applied after both directories are in, since a listed metric may come from either. A failure
    // here stops the catalogue from being sent.
    if (!definitions.setMetricsFlags(enabledMetrics, disabledMetrics, errorText)) {
        emit error(errorText);
        return false;
    }
    // Must follow the flags, because which metrics are enabled can decide which sources are still
    // in use.
    definitions.removeUnusedSources();
    definitions.makeUserSharedLibraryPathsAbsolute(mUserMetricsDirectory);
    emit defaultMetricDefinitionsLoaded(definitions);
    return true;
}
