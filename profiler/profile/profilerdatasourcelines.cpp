// The sampled source lines of a profile, read in the background for the
// stack views.

#include "common/protocol/exception.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/fileandlineencoding.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/profile/profilerdata.h"

#include <memory>

namespace {

// Packs the sampled file and line pairs into a parameter map, starts a named background task with
// it, and turns the map that comes back into a SourceLinesCache for a receiver. File names travel
// once, in lists, and positions are encoded against the debug file list. The receiver is kept in a
// member between the start of the task and its finish.
const QString DEBUG_FILE_LIST = QStringLiteral("debugFileList");
const QString LOCAL_FILE_LIST = QStringLiteral("localFileList");
const QString ENCODED_POSITIONS = QStringLiteral("encodedPositions");

} // namespace

// Builds a temporary merged tree over all ranks and samples just to learn where the entry function
// stands. The entry must be set before restructure, and the position is read after it. An
// Exception gives a default Position, which the caller has to test.
Position ProfilerData::entryPointInSamples(ProjectFilesIndex *index, const Position &entry) const
{
    // Exception is thrown by pointer, so the handler takes ownership to free it; other exception
    // types pass through.
    try {
        MultiSamplePSVModelRootItem root(numberOfProfiledRanks, samples, 0, samples.size() - 1,
                                         QSharedPointer<RegionsCategoryPhylum>(),
                                         footprintCategories, nullptr);
        root.legacySetAsEntryPoint(entry);
        const MergedTreeContext context = MergedTreeContext::take(index);
        root.restructure(context.insignificantNodeThreshold, context.external,
                         DataScope::Enum(0), nullptr, nullptr, nullptr, nullptr, nullptr);
        return root.position();
    } catch (Exception *exception) {
        // A sample without a tree: no line to add, the rest is still read.
        std::unique_ptr<Exception> owned(exception);
        return Position();
    }
}

// Appends exactly one entry per path, in the set's iteration order, even when the path stays
// unchanged.
QStringList ProfilerData::sourceLinesLocalFiles(ProjectFilesIndex *index) const
{
    QStringList localFiles;
    localFiles.reserve(m_profileFileSet.size());
    // The index lives above the profile: start-up installs the source of
    // its answers; until then the recorded path is taken as it is.
    const ProjectFilesQueries files = ProjectFilesQueries::of(index);
    const bool ask = files.canAsk();
    for (const QString &path : m_profileFileSet)
        localFiles.append(ask ? files.localPath(path) : path);
    return localFiles;
}

QVariantMap ProfilerData::sourceLinesTaskParameters(ProjectFilesIndex *index) const
{
    // Both lists walk the same unmodified set, so index 2 in one names the same file as index 2 in
    // the other. Sorting or filtering just one would break that pairing.
    const QStringList debugFiles(m_profileFileSet.cbegin(), m_profileFileSet.cend());
    const QStringList localFiles = sourceLinesLocalFiles(index);
    FileAndLineEncoding encoding;
    encoding.setFileList(debugFiles);

    QVariantList positions;
    for (auto file = sampledLinesByFile.cbegin(); file != sampledLinesByFile.cend(); ++file) {
        for (int line : file.value()) {
            if (line > 0)
                positions.append(
                    QVariant::fromValue<qlonglong>(encoding.encodeFileAndLine(file.key(), line)));
        }
    }
    // A file that named its entry function names its line too: read it even
    // when no sample stood on it.
    if (legacyEntryFunction && !m_entryFunctionPositions.isEmpty()) {
        const Position &entry = m_entryFunctionPositions.first();
        QString path = entry.file.toString();
        int line = entry.line;
        if (path.isEmpty() || line < 1) {
            // The file named the function only: the merged tree finds
            // where it stands.
            const Position found = entryPointInSamples(index, entry);
            path = found.file.toString();
            line = found.line;
        }
        if (!path.isEmpty() && line > 0 && !sampledLinesByFile.value(path).contains(line))
            positions.append(
                QVariant::fromValue<qlonglong>(encoding.encodeFileAndLine(path, line)));
    }

    QVariantMap parameters;
    parameters.insert(DEBUG_FILE_LIST, debugFiles);
    parameters.insert(LOCAL_FILE_LIST, localFiles);
    parameters.insert(ENCODED_POSITIONS, positions);
    return parameters;
}

BackgroundTaskProgress *ProfilerData::createSourceLinesCache(ProjectFilesIndex *index,
                                                             SourceLinesCacheReceiver *receiver)
{
    // Without an index, a running task and the stored receiver are left untouched.
    if (!index)
        return nullptr;
    BackgroundTaskManager *manager = BackgroundTaskManager::getInstance();
    // Earlier tasks for this profile are killed before the receiver changes, because the finish
    // method looks only at the member and would hand an old result to the new receiver.
    manager->killAll(BackgroundTaskManager::SourceLines, this);
    sourceLinesCacheReceiver = receiver;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    // The parameters are built in full before the task is added. The finish method is named by a
    // string, so renaming it means changing the string too.
    return manager->addThreadTaskWP(
        BackgroundTaskManager::SourceLines, QStringLiteral("ReadSourceLinesTask"),
        sourceLinesTaskParameters(index), tr("Reading source lines for PSV"),
        tr("Please wait whilst %1 reads source file lines for the PSV display")
            .arg(tool ? tool->getFriendlyName() : QString()),
        this, "receiveReadSourceLinesFinished", nullptr, true);
}

void ProfilerData::receiveReadSourceLinesFinished(QVariant result, bool success)
{
    // On failure the receiver gets no call at all.
    if (!success || !sourceLinesCacheReceiver)
        return;
    // A key absent from the result reads as an empty list.
    const QVariantMap map = result.toMap();
    const SourceLinesCache cache(map.value(QStringLiteral("fileList")).toStringList(),
                                 map.value(ENCODED_POSITIONS).toList(),
                                 map.value(QStringLiteral("sourceLines")).toStringList());
    sourceLinesCacheReceiver->setSourceLinesCache(cache, this);
}
