/*
 * Holds the profiler's settings as typed members and converts them to and from the text blocks of
 * the configuration. On reading, eatTriplet picks a reader by block name, and the reader matches
 * the key and stores the converted text, or emits unrecognised for a key it does not know. On
 * writing, two const methods fill a ConfigMap using the same key constants, so a persistent
 * setting needs its key handled in both directions. Readers store without emitting
 * lumConfigChanged, while most setters emit it with a group name through setOnChange or setAlways.
 * Some members, such as the output file and the excluded remark kinds, have no key and are neither
 * read nor written.
 */
#include "common/config/lumconfig.h"

#include "common/config/config.h"

// Blocks and keys of the profiler's settings. Value forms:
//   bool        "yes"/"no" written; "yes" or "true" in any case read as true
//   int, real   decimal; anything that does not parse reads as 0
//   metric list ids joined with "," (empty ids kept)
//   dir list    directories joined with ":" (empty ones dropped on reading)
//   kind list   "," before every remark kind name, e.g. ",Failed,Information"
//   pass set    pass names joined with "," (empty ones dropped on reading)
//   recent list item1 = newest, item2 = ..., the whole block at once
//
// System level: [lum metrics] enabled metrics, disabled metrics;
//   [configurable metrics] perf metrics, target host, target host probe file;
//   [gpu profiling] kernel analysis, transfer analysis;
//   [spe configuration] spe enabled, spe filter; [mpi comm matrix] type.
// User level: everything else below.

namespace {

// These texts are compared exactly, case included, when reading and are used unchanged when
// writing. Altering one makes values stored under the old text arrive as unrecognised, and the
// setting then keeps its default.
const QString kEnabledMetrics = QStringLiteral("enabled metrics");
const QString kDisabledMetrics = QStringLiteral("disabled metrics");
const QString kPerfMetrics = QStringLiteral("perf metrics");
const QString kTargetHost = QStringLiteral("target host");
const QString kTargetHostProbeFile = QStringLiteral("target host probe file");
const QString kKernelAnalysis = QStringLiteral("kernel analysis");
const QString kTransferAnalysis = QStringLiteral("transfer analysis");
const QString kSpeEnabled = QStringLiteral("spe enabled");
const QString kSpeFilter = QStringLiteral("spe filter");
// Short keys such as this one, "mode" and "enabled" are unambiguous only because a key is compared
// after its block has been chosen.
const QString kMatrixType = QStringLiteral("type");
const QString kShowSelfColumn = QStringLiteral("show self column");
const QString kShowChildColumn = QStringLiteral("show child column");
const QString kShowMpiColumn = QStringLiteral("show mpi column");
const QString kShowOmpOverheadColumn = QStringLiteral("show omp overhead column");
const QString kShowPositionColumn = QStringLiteral("show position column");
const QString kShowSourceColumn = QStringLiteral("show source column");
const QString kShowRegionsTimeColumn = QStringLiteral("show regions time column");
const QString kShowLibraryColumn = QStringLiteral("show library column");
const QString kMode = QStringLiteral("mode");
const QString kGraphHeight = QStringLiteral("graph height");
const QString kLumDiffGraphHeight = QStringLiteral("lumdiff graph height");
const QString kAutoResizeCap = QStringLiteral("metrics table autoresize cap");
const QString kCaptureEnvironment = QStringLiteral("capture environment variables");
const QString kBuildDirectories = QStringLiteral("build directories");
const QString kRemarksEnabled = QStringLiteral("enabled");
const QString kHiddenRemarks = QStringLiteral("hidden compiler remarks");
const QString kHiddenPasses = QStringLiteral("hidden optimisation passes");
const QString kThreshold = QStringLiteral("insignificant node threshold");
const QString kNoDebugAsExternal = QStringLiteral("no-debug as external");
const QString kIncludeExternal = QStringLiteral("include external code");
const QString kAutofold = QStringLiteral("autofold");
const QString kHideSpeGlyphWarning = QStringLiteral("hide spe glyph warning");
const QString kShowSpePositionColumn = QStringLiteral("show spe position column");
const QString kShowSpeSourceColumn = QStringLiteral("show spe source column");
const QString kShowSpeSamplesColumn = QStringLiteral("show spe samples column");
const QString kShowSpeLibraryColumn = QStringLiteral("show spe library column");
const QString kTaaLogicalIndexes = QStringLiteral("show taa logical indexes");

// Elements are joined without escaping, so a metric id or pass name must not contain a comma
// itself, nor a build directory a colon.
const QChar kListSeparator = QLatin1Char(',');
const QChar kDirectorySeparator = QLatin1Char(':');

// A number beyond the range of int counts as not parsing, so "3000000000" gives 0. Negative
// numbers pass through, as no range is checked here.
int readInt(const QString &value)
{
    return value.toInt();
}

double readReal(const QString &value)
{
    return value.toDouble();
}

QString writeInt(int value)
{
    return QString::number(value);
}

// Six significant digits, whichever of fixed and exponent form is shorter.
QString writeReal(double value)
{
    // A value can come back rounded: 0.12345678 is written as 0.123457. A small one such as
    // 0.00001 becomes 1e-05, which readReal accepts.
    return QString::number(value, 'g', 6);
}

// Position and empty ids survive, so "a,,b" gives three ids, and an empty value gives a list
// holding one empty id rather than an empty list.
QStringList readMetricList(const QString &value)
{
    return value.split(kListSeparator);
}

// Empty parts are skipped, so "/a::/b" gives two directories and an empty value gives an empty
// list.
QStringList readDirectoryList(const QString &value)
{
    return value.split(kDirectorySeparator, Qt::SkipEmptyParts);
}

QVector<RemarkKind> readKindList(const QString &value)
{
    QVector<RemarkKind> kinds;
    // Skipping empty parts is what undoes the leading separator from writeKindList:
    // ",Failed,Information" yields two names. Otherwise an empty name would come first and be
    // converted to a kind as well.
    const QStringList names = value.split(kListSeparator, Qt::SkipEmptyParts);
    kinds.reserve(names.size());
    for (const QString &name : names)
        kinds.append(OptimisationRemark::stringToRemarkKind(name));
    return kinds;
}

// Every kind is preceded by the separator, so the text begins with one; it
// is never null, so an empty list is still written.
QString writeKindList(const QVector<RemarkKind> &kinds)
{
    QString text(QLatin1String(""));
    for (RemarkKind kind : kinds) {
        text += kListSeparator;
        text += OptimisationRemark::remarkKindToString(kind);
    }
    return text;
}

// Repeated names collapse into one and the order in the text is lost, which is why hidden passes
// can only be tested for membership.
QSet<QString> readPassSet(const QString &value)
{
    const QStringList passes = value.split(kListSeparator, Qt::SkipEmptyParts);
    return QSet<QString>(passes.cbegin(), passes.cend());
}

// Sorted, so that an unchanged set writes an unchanged file.
QString writePassSet(const QSet<QString> &passes)
{
    // A QSet iterates in hash order, which can differ from run to run, so the names are copied to
    // a list that can be sorted.
    QStringList sorted(passes.cbegin(), passes.cend());
    sorted.sort();
    QString text = sorted.join(kListSeparator);
    // Joining no names can give a null string. It is replaced by an empty one so that an empty set
    // is still written, as with the remark kinds.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The list replaces its whole block, so entries it no longer has go too; an
// empty list leaves no empty block behind.
void writeRecentList(ConfigMap &map, const QString &block, const RecentlyUsedItemsModel &list)
{
    const ConfigCouples items = list.getProperties();
    if (items.isEmpty())
        map.remove(block);
    else
        map.insert(block, items);
}

// Appends the ids that are not yet in the list, in their order; drops
// repeated ids of the list itself, keeping each first occurrence.
QStringList appendUnique(const QStringList &list, const QStringList &more)
{
    QStringList result;
    QSet<QString> seen;
    // One set of seen ids spans both parts, so an id counts as repeated wherever it turned up
    // first: [a, b, a] with [c, b] gives [a, b, c].
    for (const QStringList *part : {&list, &more}) {
        for (const QString &id : *part) {
            if (!seen.contains(id)) {
                seen.insert(id);
                result.append(id);
            }
        }
    }
    return result;
}

// The ids of the list that are not removed, each once.
QStringList withoutAny(const QStringList &list, const QStringList &removed)
{
    // Starting the set with the removed ids lets one lookup reject both removed and repeated ids:
    // [a, b, a, c] without [b] gives [a, c].
    QSet<QString> seen(removed.cbegin(), removed.cend());
    QStringList result;
    for (const QString &id : list) {
        if (!seen.contains(id)) {
            seen.insert(id);
            result.append(id);
        }
    }
    return result;
}

} // namespace

// Does not call setDefaults. That has to happen separately and before the configuration is read,
// because it would overwrite values already read.
LUMConfig::LUMConfig(QObject *parent)
    : QObject(parent)
{
}

LUMConfig::~LUMConfig() = default;

// Gives the starting value of each setting, both those with a key and those that live only in
// memory. A key absent from the configuration leaves the value assigned here, so a new setting
// needs a line in this method too. Members are assigned directly and no lumConfigChanged is
// emitted, so listeners are not told of a reset.
void LUMConfig::setDefaults()
{
    mEnabledMetrics.clear();
    mDisabledMetrics.clear();
    mPsvSelfColumn = false;
    mPsvChildColumn = false;
    mPsvMpiColumn = true;
    mPsvOmpOverheadColumn = true;
    mPsvPositionColumn = true;
    mPsvSourceColumn = true;
    mPsvRegionsTimeColumn = false;
    mPsvLibraryColumn = true;
    mTimeDisplayMode = 0;
    mNormalMetricGraphHeight = defaultNormalMetricGraphHeight();
    mLumDiffMetricGraphHeight = defaultLumDiffMetricGraphHeight();
    mMetricViewAutoResizeCap = defaultMetricViewAutoResizeCap();
    mAutoFoldUnsampledBlocks = true;
    mInsignificantNodeThreshold = 0.01;
    mTreatNoDebugAsExternal = false;
    mIncludeExternalInPsv = true;
    mOutputFile = QString();
    mDelayStartSamplingSeconds = 0;
    mStopSamplingSeconds = 0;
    mCudaPcSampling = false;
    mCudaMemcpyAnalysis = false;
    mSpeEnabled = false;
    mSpePopUpHidden = false;
    mSpeFilter = QLatin1String("");
    mSpePositionColumn = true;
    mSpeSourceColumn = true;
    mSpeHitsColumn = true;
    mSpeLibraryColumn = true;
    mMpiCommMatrixType = MpiCommMatrixType(MpiCommMatrixType::Auto);
    mCaptureEnvironmentRun = false;
    mCaptureEnvironmentStored = false;
    mBuildDirectories.clear();
    mRecentBuildDirectories.clear();
    mCompilerRemarksEnabled = false;
    mHiddenRemarkKinds.clear();
    mHiddenOptimisationPasses.clear();
    mEmbedCompilerRemarks = false;
    mExcludedRemarkKinds.clear();
    mExcludedOptimisationPasses.clear();
    mRecentExcludedOptimisationPasses.clear();
    mSelectedRanks = QString();
    mPerfMetrics = QString();
    mTargetHostCpuId = QString();
    mTargetHostProbeFile = QString();
    mTaaLogicalIndexes = false;
}

// No setting is converted between versions; the version number is accepted and ignored.
void LUMConfig::migrateSettings(int version)
{
    Q_UNUSED(version)
}

// Returns true once a reader has been found for the block, even if that reader did not know the
// key; the unrecognised signal reports that case. False means that no reader handles the block:
// nothing was stored and no signal was emitted. A block added to one of the write methods also
// needs an entry in this table, or its values are not read back.
bool LUMConfig::eatTriplet(const QString &block, const QString &key, const QString &value)
{
    using Reader = void (LUMConfig::*)(const QString &, const QString &);
    struct BlockReader
    {
        // Held by reference, so the name must live as long as the static table that uses it.
        const QString &block;
        Reader reader;
    };
    // Compared in this order, exactly.
    static const BlockReader readers[] = {
        {PROFILER_METRICS, &LUMConfig::eatMetricsCouple},
        {PROFILER_PSV, &LUMConfig::eatPsvCouple},
        {PROFILER_PROGRAM_DETAILS, &LUMConfig::eatProgramDetailsCouple},
        {PROFILER_USER_BUILD_CONFIG, &LUMConfig::eatUserBuildCouple},
        {PROFILER_RECENT_USER_BUILD_CONFIG, &LUMConfig::eatRecentUserBuildList},
        {PROFILER_COMPILER_REMARKS, &LUMConfig::eatCompilerRemarksCouple},
        {PROFILER_RECENT_EXCLUDED_OPTIMISATION_PASSES_CONFIG,
         &LUMConfig::eatRecentExcludedOptimisationPasses},
        {PROFILER_TIME_DISPLAY, &LUMConfig::eatTimeDisplayCouple},
        {PROFILER_METRIC_GRAPHS, &LUMConfig::eatMetricGraphsCouple},
        {PROFILER_POSTPROCESSING, &LUMConfig::eatPostprocessingCouple},
        {PROFILER_EDITOR, &LUMConfig::eatEditorCouple},
        {PROFILER_GLYPHS, &LUMConfig::eatGlyphsCouple},
        {PROFILER_CONFIGURABLE_METRICS, &LUMConfig::eatConfigurableMetricsCouple},
        {PROFILER_GPU_CONFIG, &LUMConfig::eatGpuConfigCouple},
        {PROFILER_SPE_CONFIG, &LUMConfig::eatSpeConfigCouple},
        {PROFILER_SPE_TABLE, &LUMConfig::eatSpeTableCouple},
        {PROFILER_TAA_DIALOG, &LUMConfig::eatTaaCouple},
        {PROFILER_MPI_COMM_MATRIX, &LUMConfig::eatMpiCommMatrixCouple},
    };
    for (const BlockReader &entry : readers) {
        if (block == entry.block) {
            (this->*entry.reader)(key, value);
            return true;
        }
    }
    return false;
}

// A key met again replaces the earlier list instead of extending it. An id named under both keys
// stays in both lists, since only the command line methods move ids from one to the other.
void LUMConfig::eatMetricsCouple(const QString &key, const QString &value)
{
    if (key == kEnabledMetrics)
        mEnabledMetrics = readMetricList(value);
    else if (key == kDisabledMetrics)
        mDisabledMetrics = readMetricList(value);
    else
        emit unrecognised(PROFILER_METRICS, key, value);
}

void LUMConfig::eatPsvCouple(const QString &key, const QString &value)
{
    // Selecting the member first leaves a single place for the conversion. The pointer stays null
    // only when no key matched, so a new column needs just another branch here.
    bool *column = nullptr;
    if (key == kShowSelfColumn)
        column = &mPsvSelfColumn;
    else if (key == kShowChildColumn)
        column = &mPsvChildColumn;
    else if (key == kShowMpiColumn)
        column = &mPsvMpiColumn;
    else if (key == kShowOmpOverheadColumn)
        column = &mPsvOmpOverheadColumn;
    else if (key == kShowPositionColumn)
        column = &mPsvPositionColumn;
    else if (key == kShowSourceColumn)
        column = &mPsvSourceColumn;
    else if (key == kShowRegionsTimeColumn)
        column = &mPsvRegionsTimeColumn;
    else if (key == kShowLibraryColumn)
        column = &mPsvLibraryColumn;

    if (column)
        *column = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_PSV, key, value);
}

// Fills only the stored flag. The flag for the current run is left alone, so a configured "yes"
// takes effect just for callers of captureEnvironmentVariables that ask for the stored choice.
void LUMConfig::eatProgramDetailsCouple(const QString &key, const QString &value)
{
    if (key == kCaptureEnvironment)
        mCaptureEnvironmentStored = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_PROGRAM_DETAILS, key, value);
}

// Replaces the current directories without adding them to the recent list, which has its own
// block; only setBuildDirectories records a new recent entry.
void LUMConfig::eatUserBuildCouple(const QString &key, const QString &value)
{
    if (key == kBuildDirectories)
        mBuildDirectories = readDirectoryList(value);
    else
        emit unrecognised(PROFILER_USER_BUILD_CONFIG, key, value);
}

// The list model interprets the item keys itself and returns false for a key it does not take,
// which is then reported like any other unknown key.
void LUMConfig::eatRecentUserBuildList(const QString &key, const QString &value)
{
    if (!mRecentBuildDirectories.readConfigProperty(key, value))
        emit unrecognised(PROFILER_RECENT_USER_BUILD_CONFIG, key, value);
}

// These are the hidden kinds and passes, which persist. The excluded ones are separate members,
// filled by setExcludedCompilerRemarks, and have no key here.
void LUMConfig::eatCompilerRemarksCouple(const QString &key, const QString &value)
{
    if (key == kRemarksEnabled)
        mCompilerRemarksEnabled = Config::strToBool(value);
    else if (key == kHiddenRemarks)
        mHiddenRemarkKinds = readKindList(value);
    else if (key == kHiddenPasses)
        mHiddenOptimisationPasses = readPassSet(value);
    else
        emit unrecognised(PROFILER_COMPILER_REMARKS, key, value);
}

void LUMConfig::eatRecentExcludedOptimisationPasses(const QString &key, const QString &value)
{
    if (!mRecentExcludedOptimisationPasses.readConfigProperty(key, value))
        emit unrecognised(PROFILER_RECENT_EXCLUDED_OPTIMISATION_PASSES_CONFIG, key, value);
}

// The mode is kept as a plain number and not checked against a set of modes. Text that does not
// parse selects 0, which is also the default.
void LUMConfig::eatTimeDisplayCouple(const QString &key, const QString &value)
{
    if (key == kMode)
        mTimeDisplayMode = readInt(value);
    else
        emit unrecognised(PROFILER_TIME_DISPLAY, key, value);
}

// Integers are stored as read, without limits. Text that does not parse stores 0, not the default
// that setDefaults assigned.
void LUMConfig::eatMetricGraphsCouple(const QString &key, const QString &value)
{
    if (key == kGraphHeight)
        mNormalMetricGraphHeight = readInt(value);
    else if (key == kLumDiffGraphHeight)
        mLumDiffMetricGraphHeight = readInt(value);
    else if (key == kAutoResizeCap)
        mMetricViewAutoResizeCap = readInt(value);
    else
        emit unrecognised(PROFILER_METRIC_GRAPHS, key, value);
}

// A threshold outside 0-1 is kept as read: only the setter clamps.
void LUMConfig::eatPostprocessingCouple(const QString &key, const QString &value)
{
    if (key == kThreshold)
        mInsignificantNodeThreshold = readReal(value);
    else if (key == kNoDebugAsExternal)
        mTreatNoDebugAsExternal = Config::strToBool(value);
    else if (key == kIncludeExternal)
        mIncludeExternalInPsv = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_POSTPROCESSING, key, value);
}

void LUMConfig::eatEditorCouple(const QString &key, const QString &value)
{
    if (key == kAutofold)
        mAutoFoldUnsampledBlocks = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_EDITOR, key, value);
}

void LUMConfig::eatGlyphsCouple(const QString &key, const QString &value)
{
    if (key == kHideSpeGlyphWarning)
        mSpePopUpHidden = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_GLYPHS, key, value);
}

// The three texts are stored verbatim, without trimming or checking; the perf metrics stay one
// string and are not split into a list.
void LUMConfig::eatConfigurableMetricsCouple(const QString &key, const QString &value)
{
    if (key == kPerfMetrics)
        mPerfMetrics = value;
    else if (key == kTargetHost)
        mTargetHostCpuId = value;
    else if (key == kTargetHostProbeFile)
        mTargetHostProbeFile = value;
    else
        emit unrecognised(PROFILER_CONFIGURABLE_METRICS, key, value);
}

// Keys and members use different words here: "kernel analysis" controls PC sampling and "transfer
// analysis" controls memcpy analysis.
void LUMConfig::eatGpuConfigCouple(const QString &key, const QString &value)
{
    if (key == kKernelAnalysis)
        mCudaPcSampling = Config::strToBool(value);
    else if (key == kTransferAnalysis)
        mCudaMemcpyAnalysis = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_GPU_CONFIG, key, value);
}

void LUMConfig::eatSpeConfigCouple(const QString &key, const QString &value)
{
    if (key == kSpeEnabled)
        mSpeEnabled = Config::strToBool(value);
    else if (key == kSpeFilter)
        mSpeFilter = value;
    else
        emit unrecognised(PROFILER_SPE_CONFIG, key, value);
}

void LUMConfig::eatSpeTableCouple(const QString &key, const QString &value)
{
    // Same selection by pointer as in eatPsvCouple. The "show spe samples column" key belongs to
    // the member called mSpeHitsColumn.
    bool *column = nullptr;
    if (key == kShowSpePositionColumn)
        column = &mSpePositionColumn;
    else if (key == kShowSpeSourceColumn)
        column = &mSpeSourceColumn;
    else if (key == kShowSpeSamplesColumn)
        column = &mSpeHitsColumn;
    else if (key == kShowSpeLibraryColumn)
        column = &mSpeLibraryColumn;

    if (column)
        *column = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_SPE_TABLE, key, value);
}

void LUMConfig::eatTaaCouple(const QString &key, const QString &value)
{
    if (key == kTaaLogicalIndexes)
        mTaaLogicalIndexes = Config::strToBool(value);
    else
        emit unrecognised(PROFILER_TAA_DIALOG, key, value);
}

// A word other than the four type names leaves no matrix to collect.
void LUMConfig::eatMpiCommMatrixCouple(const QString &key, const QString &value)
{
    if (key == kMatrixType)
        mMpiCommMatrixType = MpiCommMatrixType::fromString(value);
    else
        emit unrecognised(PROFILER_MPI_COMM_MATRIX, key, value);
}

// Has to stay in step with the readers: each value is written in the form its reader expects.
// Looking up a block creates it if needed, and inserting touches only the named keys, so other
// entries already in the map remain.
void LUMConfig::writeToSystemConfigMap(ConfigMap &map) const
{
    // Each reference into the map is finished with before the next block is looked up, so it does
    // not matter whether adding a block moves the others. Keep that order when adding keys.
    ConfigCouples &metrics = map[PROFILER_METRICS];
    metrics.insert(kEnabledMetrics, mEnabledMetrics.join(kListSeparator));
    metrics.insert(kDisabledMetrics, mDisabledMetrics.join(kListSeparator));

    ConfigCouples &configurable = map[PROFILER_CONFIGURABLE_METRICS];
    configurable.insert(kPerfMetrics, mPerfMetrics);
    configurable.insert(kTargetHost, mTargetHostCpuId);
    configurable.insert(kTargetHostProbeFile, mTargetHostProbeFile);

    ConfigCouples &gpu = map[PROFILER_GPU_CONFIG];
    gpu.insert(kKernelAnalysis, Config::boolToYesNo(mCudaPcSampling));
    gpu.insert(kTransferAnalysis, Config::boolToYesNo(mCudaMemcpyAnalysis));

    ConfigCouples &spe = map[PROFILER_SPE_CONFIG];
    spe.insert(kSpeEnabled, Config::boolToYesNo(mSpeEnabled));
    spe.insert(kSpeFilter, mSpeFilter);

    // The type is stored as a word, which MpiCommMatrixType::fromString has to recognise on the
    // next read.
    map[PROFILER_MPI_COMM_MATRIX].insert(kMatrixType, mMpiCommMatrixType.toString());
}

// Leaves out what applies to one run only: output file, sampling delay and stop times, selected
// ranks, embedding of remarks, excluded kinds and passes, and the per-run environment flag. Adding
// one of them here would carry a single run's choice into later ones.
void LUMConfig::writeToUserConfigMap(ConfigMap &map) const
{
    ConfigCouples &psv = map[PROFILER_PSV];
    psv.insert(kShowSelfColumn, Config::boolToYesNo(mPsvSelfColumn));
    psv.insert(kShowChildColumn, Config::boolToYesNo(mPsvChildColumn));
    psv.insert(kShowMpiColumn, Config::boolToYesNo(mPsvMpiColumn));
    psv.insert(kShowOmpOverheadColumn, Config::boolToYesNo(mPsvOmpOverheadColumn));
    psv.insert(kShowPositionColumn, Config::boolToYesNo(mPsvPositionColumn));
    psv.insert(kShowSourceColumn, Config::boolToYesNo(mPsvSourceColumn));
    psv.insert(kShowRegionsTimeColumn, Config::boolToYesNo(mPsvRegionsTimeColumn));
    psv.insert(kShowLibraryColumn, Config::boolToYesNo(mPsvLibraryColumn));

    map[PROFILER_TIME_DISPLAY].insert(kMode, writeInt(mTimeDisplayMode));

    ConfigCouples &graphs = map[PROFILER_METRIC_GRAPHS];
    graphs.insert(kGraphHeight, writeInt(mNormalMetricGraphHeight));
    graphs.insert(kLumDiffGraphHeight, writeInt(mLumDiffMetricGraphHeight));
    graphs.insert(kAutoResizeCap, writeInt(mMetricViewAutoResizeCap));

    // Writes the stored flag, not the per-run one, so a capture requested with store false does
    // not become permanent.
    map[PROFILER_PROGRAM_DETAILS].insert(kCaptureEnvironment,
                                         Config::boolToYesNo(mCaptureEnvironmentStored));

    map[PROFILER_USER_BUILD_CONFIG].insert(kBuildDirectories,
                                           mBuildDirectories.join(kDirectorySeparator));
    // Goes through the helper because an ordinary insert would leave old numbered items behind
    // when the list has become shorter.
    writeRecentList(map, PROFILER_RECENT_USER_BUILD_CONFIG, mRecentBuildDirectories);

    ConfigCouples &remarks = map[PROFILER_COMPILER_REMARKS];
    remarks.insert(kRemarksEnabled, Config::boolToYesNo(mCompilerRemarksEnabled));
    remarks.insert(kHiddenRemarks, writeKindList(mHiddenRemarkKinds));
    remarks.insert(kHiddenPasses, writePassSet(mHiddenOptimisationPasses));
    writeRecentList(map, PROFILER_RECENT_EXCLUDED_OPTIMISATION_PASSES_CONFIG,
                    mRecentExcludedOptimisationPasses);

    ConfigCouples &postprocessing = map[PROFILER_POSTPROCESSING];
    postprocessing.insert(kThreshold, writeReal(mInsignificantNodeThreshold));
    postprocessing.insert(kNoDebugAsExternal, Config::boolToYesNo(mTreatNoDebugAsExternal));
    postprocessing.insert(kIncludeExternal, Config::boolToYesNo(mIncludeExternalInPsv));

    map[PROFILER_EDITOR].insert(kAutofold, Config::boolToYesNo(mAutoFoldUnsampledBlocks));
    map[PROFILER_GLYPHS].insert(kHideSpeGlyphWarning, Config::boolToYesNo(mSpePopUpHidden));

    ConfigCouples &speTable = map[PROFILER_SPE_TABLE];
    speTable.insert(kShowSpePositionColumn, Config::boolToYesNo(mSpePositionColumn));
    speTable.insert(kShowSpeSourceColumn, Config::boolToYesNo(mSpeSourceColumn));
    speTable.insert(kShowSpeSamplesColumn, Config::boolToYesNo(mSpeHitsColumn));
    speTable.insert(kShowSpeLibraryColumn, Config::boolToYesNo(mSpeLibraryColumn));

    map[PROFILER_TAA_DIALOG].insert(kTaaLogicalIndexes, Config::boolToYesNo(mTaaLogicalIndexes));
}

// Stays silent when the value is unchanged. This ends the loop that would arise when a listener,
// reacting to the signal, sets the same value again.
template<typename T> void LUMConfig::setOnChange(T &setting, const T &value, const QString &group)
{
    if (setting == value)
        return;
    // Stored before the signal, so a directly connected slot that reads the setting back gets the
    // new value.
    setting = value;
    emit lumConfigChanged(group);
}

// Emits even when the value is the same, so each call makes listeners refresh. A slot run directly
// by this signal must not call the same setter, as nothing here would stop the recursion.
template<typename T> void LUMConfig::setAlways(T &setting, const T &value, const QString &group)
{
    setting = value;
    emit lumConfigChanged(group);
}

// Takes the list as given: repeated ids are kept and the disabled list is not adjusted. Use
// applyCommandLineEnabledMetrics to move ids between the two.
void LUMConfig::setEnabledMetrics(const QStringList &metrics)
{
    setAlways(mEnabledMetrics, metrics, ENABLED_METRICS);
}

void LUMConfig::setDisabledMetrics(const QStringList &metrics)
{
    setAlways(mDisabledMetrics, metrics, DISABLED_METRICS);
}

// Adds to the configured choice instead of replacing it, and overrides an opposite setting. With
// enabled [a, b] and disabled [c, d], passing [c] gives enabled [a, b, c] and disabled [d].
void LUMConfig::applyCommandLineEnabledMetrics(const QStringList &metrics)
{
    mEnabledMetrics = appendUnique(mEnabledMetrics, metrics);
    mDisabledMetrics = withoutAny(mDisabledMetrics, metrics);
    // Both lists are complete before either signal goes out, so a listener does not find a moved
    // id in both. Both groups are announced even if a list did not change.
    emit lumConfigChanged(ENABLED_METRICS);
    emit lumConfigChanged(DISABLED_METRICS);
}

// Mirror image of applyCommandLineEnabledMetrics. If the same id is passed to both methods, the
// later call decides.
void LUMConfig::applyCommandLineDisabledMetrics(const QStringList &metrics)
{
    mDisabledMetrics = appendUnique(mDisabledMetrics, metrics);
    mEnabledMetrics = withoutAny(mEnabledMetrics, metrics);
    emit lumConfigChanged(ENABLED_METRICS);
    emit lumConfigChanged(DISABLED_METRICS);
}

// The column setters from here to setPsvLibraryColumnVisible share one group, so a listener learns
// that some column setting was applied but not which, and has to read them all again.
void LUMConfig::setPsvSelfColumnVisible(bool visible)
{
    setAlways(mPsvSelfColumn, visible, PROFILER_PSV);
}

void LUMConfig::setPsvChildColumnVisible(bool visible)
{
    setAlways(mPsvChildColumn, visible, PROFILER_PSV);
}

void LUMConfig::setPsvMpiColumnVisible(bool visible)
{
    setAlways(mPsvMpiColumn, visible, PROFILER_PSV);
}

void LUMConfig::setPsvOmpOverheadColumnVisible(bool visible)
{
    setAlways(mPsvOmpOverheadColumn, visible, PROFILER_PSV);
}

void LUMConfig::setPsvPositionColumnVisible(bool visible)
{
    setAlways(mPsvPositionColumn, visible, PROFILER_PSV);
}

void LUMConfig::setPsvSourceColumnVisible(bool visible)
{
    setAlways(mPsvSourceColumn, visible, PROFILER_PSV);
}

void LUMConfig::setPsvRegionsTimeColumnVisible(bool visible)
{
    setAlways(mPsvRegionsTimeColumn, visible, PROFILER_PSV);
}

void LUMConfig::setPsvLibraryColumnVisible(bool visible)
{
    setAlways(mPsvLibraryColumn, visible, PROFILER_PSV);
}

void LUMConfig::setTimeDisplayMode(int mode)
{
    setOnChange(mTimeDisplayMode, mode, PROFILER_TIME_DISPLAY);
}

// The two graph heights and the autoresize cap are announced under the same group, so a change to
// one also notifies users of the others. No limits are applied; zero and negative values are
// stored as given.
void LUMConfig::setNormalMetricGraphHeight(int height)
{
    setOnChange(mNormalMetricGraphHeight, height, PROFILER_METRIC_GRAPHS);
}

void LUMConfig::setLumDiffMetricGraphHeight(int height)
{
    setOnChange(mLumDiffMetricGraphHeight, height, PROFILER_METRIC_GRAPHS);
}

void LUMConfig::setMetricViewAutoResizeCap(int cap)
{
    setOnChange(mMetricViewAutoResizeCap, cap, PROFILER_METRIC_GRAPHS);
}

void LUMConfig::setAutoFoldUnsampledBlocks(bool fold)
{
    setAlways(mAutoFoldUnsampledBlocks, fold, PROFILER_EDITOR);
}

// Keeps the threshold within 0-1: 1.5 becomes 1, -0.2 becomes 0 and 0.25 stays. NaN fails both
// comparisons and ends as 0.
void LUMConfig::setInsignificantNodeThreshold(double threshold)
{
    // Also catches NaN, which compares false both ways and would otherwise
    // pass through unclamped.
    const double clamped = threshold > 1 ? 1.0 : (threshold >= 0 ? threshold : 0.0);
    setAlways(mInsignificantNodeThreshold, clamped, PROFILER_POSTPROCESSING);
}

void LUMConfig::setTreatNoDebugAsExternal(bool external)
{
    setAlways(mTreatNoDebugAsExternal, external, PROFILER_POSTPROCESSING);
}

void LUMConfig::setIncludeExternalInPSV(bool include)
{
    setAlways(mIncludeExternalInPsv, include, PROFILER_POSTPROCESSING);
}

// Announced with the postprocessing settings although that block has no key for it, so the file
// name is not saved.
void LUMConfig::setOutputFile(const QString &file)
{
    setAlways(mOutputFile, file, PROFILER_POSTPROCESSING);
}

// PROFILER_DURATION serves here only as a signal group: neither of the two sampling times is read
// from or written to a block.
void LUMConfig::setDelayStartSamplingSeconds(unsigned int seconds)
{
    setAlways(mDelayStartSamplingSeconds, seconds, PROFILER_DURATION);
}

void LUMConfig::setStopSamplingSeconds(unsigned int seconds)
{
    setAlways(mStopSamplingSeconds, seconds, PROFILER_DURATION);
}

void LUMConfig::setCudaPcSamplingEnabled(bool enabled)
{
    setOnChange(mCudaPcSampling, enabled, PROFILER_GPU_CONFIG);
}

void LUMConfig::setCudaMemcpyAnalysisEnabled(bool enabled)
{
    setOnChange(mCudaMemcpyAnalysis, enabled, PROFILER_GPU_CONFIG);
}

// Switching SPE on or off leaves the filter untouched, so the filter is still there when SPE is
// enabled again.
void LUMConfig::setSPEEnabled(bool enabled)
{
    setOnChange(mSpeEnabled, enabled, PROFILER_SPE_CONFIG);
}

// Announced with the SPE settings although its key lives in the glyphs block.
void LUMConfig::setSPEPopUpHidden(bool hidden)
{
    setOnChange(mSpePopUpHidden, hidden, PROFILER_SPE_CONFIG);
}

void LUMConfig::setSPEFilter(const QString &filter)
{
    setOnChange(mSpeFilter, filter, PROFILER_SPE_CONFIG);
}

// Unlike the PSV column setters, the SPE ones emit only on a real change, so calling one with the
// current value does not trigger a refresh.
void LUMConfig::setSPEPositionColumnVisible(bool visible)
{
    setOnChange(mSpePositionColumn, visible, PROFILER_SPE_TABLE);
}

void LUMConfig::setSPESourceColumnVisible(bool visible)
{
    setOnChange(mSpeSourceColumn, visible, PROFILER_SPE_TABLE);
}

void LUMConfig::setSPEHitsColumnVisible(bool visible)
{
    setOnChange(mSpeHitsColumn, visible, PROFILER_SPE_TABLE);
}

void LUMConfig::setSPELibraryColumnVisible(bool visible)
{
    setOnChange(mSpeLibraryColumn, visible, PROFILER_SPE_TABLE);
}

// Emits no signal, so code holding an earlier copy of the type has to ask again. The new type is
// also what writeToSystemConfigMap writes.
void LUMConfig::setMpiCommMatrixType(MpiCommMatrixType type)
{
    mMpiCommMatrixType = type;
}

// The per-run flag wins when set; otherwise the stored choice counts only if the caller asks for
// it. With the run flag false and the stored flag true, the result is true for includeStored and
// false without it.
bool LUMConfig::captureEnvironmentVariables(bool includeStored) const
{
    if (mCaptureEnvironmentRun)
        return true;
    return includeStored && mCaptureEnvironmentStored;
}

// The run flag always takes the new value, the stored one only when store is true. Passing false
// without storing therefore does not cancel a stored "yes" for callers that include it. No signal
// is emitted.
void LUMConfig::setCaptureEnvironmentVariables(bool capture, bool store)
{
    mCaptureEnvironmentRun = capture;
    if (store)
        mCaptureEnvironmentStored = capture;
}

void LUMConfig::setBuildDirectories(const QStringList &directories)
{
    // An unchanged list must not reach the recent entries or the signal. The comparison depends on
    // order, so the same directories in another order count as a change.
    if (directories == mBuildDirectories)
        return;
    mBuildDirectories = directories;
    // The whole list becomes one recent entry, in the same colon-joined form as the "build
    // directories" value. It is added before the signal, so listeners already find it.
    mRecentBuildDirectories.addItem(directories.join(kDirectorySeparator));
    emit lumConfigChanged(PROFILER_USER_BUILD_CONFIG);
}

void LUMConfig::setCompilerRemarksEnabled(bool enabled)
{
    setOnChange(mCompilerRemarksEnabled, enabled, PROFILER_COMPILER_REMARKS);
}

// Emits only if the kind's hidden state changes. The check before appending avoids adding a
// duplicate to the vector, and removeAll also clears duplicates that came from the configuration,
// so one call is enough to show a kind again.
void LUMConfig::setCompilerRemarkKindHidden(RemarkKind kind, bool hide)
{
    if (hide) {
        if (mHiddenRemarkKinds.contains(kind))
            return;
        mHiddenRemarkKinds.append(kind);
    } else if (mHiddenRemarkKinds.removeAll(kind) == 0) {
        return;
    }
    emit lumConfigChanged(PROFILER_COMPILER_REMARKS);
}

void LUMConfig::setOptimisationPassHidden(const QString &pass, bool hide)
{
    if (hide) {
        if (mHiddenOptimisationPasses.contains(pass))
            return;
        mHiddenOptimisationPasses.insert(pass);
    } else if (!mHiddenOptimisationPasses.remove(pass)) {
        // QSet::remove returns false when the pass was not hidden, so there is nothing to
        // announce.
        return;
    }
    emit lumConfigChanged(PROFILER_COMPILER_REMARKS);
}

// Applies to the current run only: it has no key and emits no signal.
void LUMConfig::setEmbedCompilerRemarks(bool embed)
{
    mEmbedCompilerRemarks = embed;
}

// The set mixes remark kinds and pass names. Whatever stringToRemarkKind does not recognise is
// taken as a pass name, so {"Failed", "inline"} excludes the kind Failed and the pass "inline",
// and a misspelt kind ends up among the passes. Each call replaces the earlier exclusions, an
// empty set clears them, and no signal is emitted.
void LUMConfig::setExcludedCompilerRemarks(const QSet<QString> &types)
{
    mExcludedRemarkKinds.clear();
    mExcludedOptimisationPasses.clear();
    for (const QString &name : types) {
        const RemarkKind kind = OptimisationRemark::stringToRemarkKind(name);
        if (kind != RemarkKind::Undefined)
            mExcludedRemarkKinds.append(kind);
        else
            mExcludedOptimisationPasses.insert(name);
    }
}

// Keeps the text unparsed and without a check, and tells no listener.
void LUMConfig::setSelectedRanks(const QString &ranks)
{
    mSelectedRanks = ranks;
}

// This setter and the two for the target host share one group and emit on every call, so setting
// all three notifies listeners three times.
void LUMConfig::setPerfMetricsString(const QString &metrics)
{
    setAlways(mPerfMetrics, metrics, PROFILER_CONFIGURABLE_METRICS);
}

void LUMConfig::setTargetHostCpuId(const QString &cpuId)
{
    setAlways(mTargetHostCpuId, cpuId, PROFILER_CONFIGURABLE_METRICS);
}

void LUMConfig::setTargetHostProbeFile(const QString &file)
{
    setAlways(mTargetHostProbeFile, file, PROFILER_CONFIGURABLE_METRICS);
}

void LUMConfig::setTAADisplayLogicalIndexes(bool logical)
{
    setOnChange(mTaaLogicalIndexes, logical, PROFILER_TAA_DIALOG);
}
