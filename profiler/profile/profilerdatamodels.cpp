// The merged call trees of a profile, its run summary, its compiler remarks
// models and where its warnings go.

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/protocol/exception.h"
#include "common/startup/zorvanetool.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/timeformat.h"
#include "profiler/samples/sample.h"

#include <QDebug>

#include <climits>
#include <memory>

namespace {

const QString RUNTIME_MS = QStringLiteral("runtime_ms");
const QString NUM_LIVE_THREADS = QStringLiteral("num_live_threads");

// Function-local static, so the hook is constructed on first use and no static initialisation
// order matters. There is one hook for the whole process, shared by every ProfilerData.
ProfilerData::WarningHook &warningHook()
{
    static ProfilerData::WarningHook hook;
    return hook;
}

// A null progress means the caller gave no way to cancel, so the build counts as not cancelled.
bool cancelled(const MultiSamplePSVModelProgress *progress)
{
    return progress && progress->isCancelled();
}

} // namespace

// Gathers the settings a tree build needs into one value, so the builders below read the context
// and not the global configuration. If either configuration pointer is null, the threshold keeps
// the value the context was constructed with.
MergedTreeContext MergedTreeContext::take(ProjectFilesIndex *index)
{
    MergedTreeContext context;
    context.external = ExternalCodeContext::take(index);
    const KIVConfig *config = KIVConfig::getInstance();
    if (config && config->getLUMConfig())
        context.insignificantNodeThreshold = config->getLUMConfig()->getInsignificantNodeThreshold();
    return context;
}

double MergedTreeContext::defaultInsignificantNodeThreshold()
{
    // Without a configuration (tools, tests) the configuration's default.
    static const double threshold = LUMConfig().getInsignificantNodeThreshold();
    return threshold;
}

// Replaces the previous hook for all profiles. Setting an empty hook brings back the qWarning
// fallback in warning().
void ProfilerData::setWarningHook(WarningHook hook)
{
    warningHook() = std::move(hook);
}

void ProfilerData::warning(const QString &text)
{
    if (warningHook())
        warningHook()(text);
    else
        qWarning().noquote() << text;
}

// Shared frame for the tree builders: build fills the unique_ptr, and this function decides
// whether the caller gets the result. Null means either cancelled or failed; otherwise the caller
// owns the returned tree. The builders' lambdas capture by reference, which holds because build
// runs before this returns.
template<typename Root, typename Build>
Root *ProfilerData::builtTree(MultiSamplePSVModelProgress *progress, Build build) const
{
    std::unique_ptr<Root> root;
    try {
        build(root);
    } catch (Exception *exception) {
        // A sample without the tree asked for, say: reported, never thrown
        // on to the window.
        root.reset();
        // The exception is thrown as a pointer, so it has to be deleted here. It lives only until
        // this block ends, so a slot must use it during the emit and not keep the pointer.
        std::unique_ptr<Exception> owned(exception);
        emit reportException(owned.get());
        return nullptr;
    }
    // A tree cancelled part way is incomplete; returning without release() lets the unique_ptr
    // delete it.
    if (cancelled(progress))
        return nullptr;
    return root.release();
}

MultiSamplePSVModelRootItem *ProfilerData::mergedPSVModel(
    const MergedTreeContext &context, DataScope::Enum scope, int coresPerProcess, int first,
    int last,
    MultiSamplePSVModelRootItem **ompRegionTree, MultiSamplePSVModelRootItem **functionsTree,
    LibraryTabModel **libraryModel, const RegionsCategorisationPolicy *policy,
    MultiSamplePSVModelProgress *progress) const
{
    // first and last are by-value parameters, so clamping touches only this call's copies. It must
    // come before the lambda, which reads them by reference.
    clampRange(first, last);
    return builtTree<MultiSamplePSVModelRootItem>(progress, [&](auto &root) {
        // The root counts region hits into the policy's categories; it
        // never changes the set itself.
        QSharedPointer<RegionsCategoryPhylum> regions;
        // The cast shares ownership with the policy's pointer and makes no copy of the categories.
        // Without a policy, regions stays null.
        if (policy)
            regions = qSharedPointerConstCast<RegionsCategoryPhylum>(policy->categories());
        root = std::make_unique<MultiSamplePSVModelRootItem>(
            numberOfProfiledRanks, samples, first, last, regions, footprintCategories, progress);
        // The constructor receives progress too, so a cancel may have come while it ran;
        // restructuring a partial tree is skipped and builtTree discards it.
        if (cancelled(progress))
            return;
        if (legacyEntryFunction) {
            // A file that named its entry function: the whole tree hangs
            // below the entry point.
            root->setSpecial(BaseLUMPSVModelItem::Main);
            if (!m_entryFunctionPositions.isEmpty())
                root->legacySetAsEntryPoint(m_entryFunctionPositions.first());
            auto outer = std::make_unique<MultiSamplePSVModelRootItem>(*root);
            // Released only once the outer root exists, so a throwing constructor still leaves the
            // inner root owned. Without the release, the assignment below would delete the inner
            // root while the outer one refers to it.
            root.release(); // now the outer root's child
            root = std::move(outer);
        }
        // From here root is the outer root when the file named its entry function, so the core
        // count and the restructuring apply to the top of the final tree.
        root->setCoresPerProcess(coresPerProcess);
        root->restructure(context.insignificantNodeThreshold, context.external, scope,
                          ompRegionTree, functionsTree, libraryModel, policy, progress);
    });
}

MultiSampleGpuPSVModelRootItem *
ProfilerData::mergedGpuPSVModel(const MergedTreeContext &context, int first, int last,
                                MultiSamplePSVModelProgress *progress) const
{
    clampRange(first, last);
    return builtTree<MultiSampleGpuPSVModelRootItem>(progress, [&](auto &root) {
        root = std::make_unique<MultiSampleGpuPSVModelRootItem>(m_numTargetProcs, m_cudaUsed,
                                                                samples, first, last, progress);
        if (!cancelled(progress))
            root->restructure(context.insignificantNodeThreshold, progress);
    });
}

MultiSampleGpuMemoryTransferPSVModelRootItem *
ProfilerData::mergedGpuMemPSVModel(const MergedTreeContext &context, int first, int last,
                                   MultiSamplePSVModelProgress *progress) const
{
    clampRange(first, last);
    return builtTree<MultiSampleGpuMemoryTransferPSVModelRootItem>(progress, [&](auto &root) {
        root = std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(
            m_numTargetProcs, samples, first, last, progress);
        if (!cancelled(progress))
            root->restructure(context.insignificantNodeThreshold, progress);
    });
}

MultiSamplePSVModelRootItem *
ProfilerData::mergedPSVModelWithoutSourceInfo(const MergedTreeContext &context,
                                               DataScope::Enum scope, int first, int last,
                                               MultiSamplePSVModelProgress *progress) const
{
    // Such files are refused before any work is done: the user gets a warning and the caller a
    // null pointer, with no reportException signal.
    if (legacyEntryFunction) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        warning(tr("%1 is unable to load version %2 profile data files.")
                    .arg(tool ? tool->getFriendlyName() : QString())
                    .arg(lumFileVersion));
        return nullptr;
    }
    clampRange(first, last);
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(
        numberOfProfiledRanks, samples, first, last, QSharedPointer<RegionsCategoryPhylum>(),
        footprintCategories, progress);
    if (cancelled(progress))
        return nullptr;
    // The settings without the index's answers.
    const ExternalCodeContext external {context.external.settings, ProjectFilesQueries()};
    // The four null arguments stand for the OpenMP region tree, functions tree, library model and
    // policy, none of which this variant produces or uses.
    root->restructure(context.insignificantNodeThreshold, external, scope, nullptr, nullptr,
                      nullptr, nullptr, progress);
    if (cancelled(progress))
        return nullptr;
    return root.release();
}

LabelledListing::Listing ProfilerData::metadataListing() const
{
    // Works on a copy, so the stored prologue stays unchanged between calls. Pairs of two empty
    // strings serve as blank rows between groups.
    LabelledListing::Listing lines = prologue;
    lines.append({QString(), QString()});

    bool firstValue = true;
    for (const QString &value : m_ompNumThreads) {
        // Only the first value carries the label. Values 4 and 8 give one labelled row with 4 and
        // one with an empty label and 8; an empty list gives no row.
        lines.append({firstValue ? tr("OMP_NUM_THREADS (env var)") : QString(), value});
        firstValue = false;
    }

    QString fullTarget = PathString::cleanPath(m_target);
    // The two-argument arg() substitutes both paths in one pass, so a "%2" inside the target path
    // is not taken for a placeholder.
    if (!m_pythonRootScriptname.isEmpty())
        fullTarget = QStringLiteral("%1 %2").arg(fullTarget,
                                                 PathString::cleanPath(m_pythonRootScriptname));
    lines.append({tr("Full target path"), fullTarget});
    if (!hostname.isEmpty())
        lines.append({tr("Launched from host"), hostname});
    if (!m_numNodesByArchitecture.data().isEmpty())
        lines.append({tr("Architecture"),
                      m_numNodesByArchitecture.toFriendlyString(CountedStrings::AlwaysWithCounts,
                                                                tr("node"), tr("nodes"))});
    if (!m_numNodesByCpuId.data().isEmpty())
        lines.append({tr("CPU Family"),
                      numNodesByCpuFamily().toFriendlyString(CountedStrings::CountsWhenSeveral,
                                                             tr("node"), tr("nodes"))});
    // With an exact value, max stands for every process; otherwise the row shows the mean.
    const auto threads = metrics.constFind(NUM_LIVE_THREADS);
    if (threads != metrics.constEnd())
        lines.append(
            {tr("Threads per process"),
             threads->hasExactValue() ? threads->max().toString() : threads->mean().toStringDp(2)});
    lines.append({QString(), QString()});

    lines.append({tr("Run started"), m_jobStartTime.toString(Qt::TextDate)});
    lines.append({tr("Sampling started"), samplerStartTime().toString(Qt::TextDate)});
    lines.append({tr("Sampling stopped"), samplerEndTime().toString(Qt::TextDate)});
    // Both runtime rows depend on this metric being present. The job's own row also needs an end
    // later than its start, which keeps out zero and negative durations. Milliseconds are cut to
    // whole seconds: 90500 becomes 90.
    if (metrics.contains(RUNTIME_MS)) {
        if (m_jobEndTime > m_jobStartTime)
            lines.append(
                {tr("Runtime"), timeToString(qint64(m_jobStartTime.msecsTo(m_jobEndTime) / 1000))});
        lines.append({tr("Sampled runtime"), timeToString(qint64(getSampledRuntimeMs() / 1000))});
    }
    // If both flags are set, the row says CUDA.
    if (m_cudaUsed || m_rocmUsed) {
        lines.append({QString(), QString()});
        lines.append(
            {tr("GPU runtime"), m_cudaUsed ? QStringLiteral("CUDA") : QStringLiteral("ROCm")});
    }
    return lines;
}

// INT_MAX as the width leaves the listing effectively unlimited; both shorter overloads end in the
// three-argument one.
QString ProfilerData::metadataSummary() const
{
    return metadataSummary(INT_MAX, LabelledListing::Aligned);
}

QString ProfilerData::metadataSummary(LabelledListing::Format format) const
{
    return metadataSummary(INT_MAX, format);
}

QString ProfilerData::metadataSummary(int maxWidth, LabelledListing::Format format) const
{
    return LabelledListing::toString(metadataListing(), maxWidth, format);
}

void ProfilerData::announceMetadata() const
{
    emit metadataLoaded(metadataSummary());
}

void ProfilerData::populateOptimisationRemarkModels()
{
    OptimisationRemarksModelSet::populate(
        this, optimisationRemarksModels, optimisationRemarksFileCache, m_profileFileSet,
        [this](OptimisationRemarksModel *model) {
            // UniqueConnection keeps a repeated populate from connecting the same model twice,
            // which would run the slot twice per signal. It relies on the slot being a member
            // function pointer, as Qt cannot compare lambdas.
            connect(model, &OptimisationRemarksModel::remarksFinished, this,
                    &ProfilerData::optimisationRemarkModelPopulated, Qt::UniqueConnection);
        });
}

// Uses the same model set and file cache as populateOptimisationRemarkModels(), so both work on
// one collection of models.
QSharedPointer<OptimisationRemarksModel> ProfilerData::optimisationRemarksModel(const QString &path)
{
    return OptimisationRemarksModelSet::modelFor(this, optimisationRemarksModels,
                                                 optimisationRemarksFileCache, path);
}

bool ProfilerData::hasEmbeddedCompilerRemarks() const
{
    return OptimisationRemarksModelSet::hasEmbedded(optimisationRemarksModels);
}

// Only the file cache is handed on; the model set is not passed.
void ProfilerData::buildDirectoriesChanged(const QStringList &dirs)
{
    OptimisationRemarksModelSet::buildDirectoriesChanged(optimisationRemarksFileCache, dirs);
}
