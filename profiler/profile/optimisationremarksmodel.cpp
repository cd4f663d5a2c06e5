/*
 * Holds the compiler remarks of one source file as a list model in which the row number is the
 * line number. Remarks come either from report files, where compilerRemarksFilesReady picks
 * candidates, collectOptimisationRemarks queues a background load and the batches arrive through a
 * replaceable receiver, or from XML through readXml, after which collecting answers at once. Both
 * ways end in emitRemarksFinished, which sets the row count and signals. The remarks are stored
 * unfiltered; the configured filters apply when a line is asked for or the remarks are written, so
 * a changed filter needs no new load.
 */
#include "profiler/profile/optimisationremarksmodel.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/utils/htmlutil.h"
#include "profiler/profile/optimisationremarksfilecache.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

// Counts the closing marker too: with its 10 characters, a cut falls at 30000 - 10 = 29990 at the
// latest.
constexpr int tooltipLimit = 30000;
const QLatin1String tooltipMarker("<p>...</p>");
constexpr int batchSize = 256;

// Null while there is no KIVConfig instance, so callers decide what that means: embedRemark
// refuses, displayRemark accepts and data returns nothing.
const LUMConfig *lumConfig()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

// The filters' rule: a kind among the excluded ones never passes; a remark
// without passes passes; otherwise one pass not excluded is enough.
bool passesFilter(const OptimisationRemark &remark, const QVector<RemarkKind> &kinds,
                  const QSet<QString> &passes)
{
    if (kinds.contains(remark.kind))
        return false;
    if (remark.passes.isEmpty())
        return true;
    // With the passes inline and vectorise and only inline excluded, the remark passes on
    // vectorise; with both excluded the loop runs out and it is rejected.
    for (const QString &pass : remark.passes) {
        if (!passes.contains(pass))
            return true;
    }
    return false;
}

// Skipping empty parts turns an empty attribute into an empty set, not a set holding an empty
// name. Such a remark still counts as one without passes in passesFilter, and no blank name turns
// up in optimisationPasses.
QSet<QString> splitSet(const QStringRef &text)
{
    QSet<QString> items;
    const QVector<QStringRef> parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QStringRef &part : parts)
        items.insert(part.toString());
    return items;
}

// A QSet has no fixed order, so the same remark may be written with its names in a different
// sequence; splitSet reads them into a set again, where that makes no difference.
QString joined(const QSet<QString> &items)
{
    return QStringList(items.values()).join(QLatin1Char(','));
}

} // namespace

// The receiver of one load, so that a load replaced by a newer one is
// stopped with it (the task manager drops a destroyed receiver's tasks) and
// never mixes its remarks into the newer load's.
class OptimisationRemarksLoad : public QObject
{
    Q_OBJECT

public:
    // Being a child of the model, the receiver goes with it when the model is destroyed in the
    // middle of a load.
    explicit OptimisationRemarksLoad(OptimisationRemarksModel *model)
        : QObject(model)
        , mModel(model)
    {
    }

    // The model forgets this load: results still on their way go nowhere.
    void detach() { mModel = nullptr; }

public slots:
    void receivePartialRemarks(QVariant results)
    {
        if (mModel)
            mModel->receivePartialRemarks(results);
    }
    void receiveRemarksFinished(QVariant results, bool success)
    {
        if (mModel)
            mModel->receiveRemarksFinished(results, success);
    }

private:
    OptimisationRemarksModel *mModel;
};

OptimisationRemarksModel::OptimisationRemarksModel(QObject *parent, const QString &debugPath)
    : QAbstractListModel(parent)
    , mDebugPath(debugPath)
{
    clear();
    OptimisationRemark::registerMetaTypes();
}

OptimisationRemarksModel::~OptimisationRemarksModel() = default;

// Empties the remarks and what is derived from them within one reset. mCollected,
// mReportCandidates and mEmbedded stay as they are, so whoever wants a new load must also take
// back mCollected.
void OptimisationRemarksModel::clear()
{
    beginResetModel();
    mRemarks.clear();
    mPasses.clear();
    mPassesKnown = false;
    mLineCount = 0;
    endResetModel();
}

// Embedded remarks take precedence over report candidates. Every early return has emitted
// remarksFinished inside the call; only a new load answers later, so callers must cope with both.
void OptimisationRemarksModel::collectOptimisationRemarks()
{
    if (mEmbedded) {
        emit remarksFinished(this);
        return;
    }
    if (mReportCandidates.isEmpty()) {
        clear();
        emit noReportCandidatesFound();
        // Finished too: whoever counts the finished models must not wait
        // for a file that has no report.
        emit remarksFinished(this);
        return;
    }
    if (mCollected) {
        emit remarksFinished(this);
        return;
    }
    // Set before the load has started, so that another request for the same candidates does not
    // queue a second one.
    mCollected = true;
    emit reportCandidateFound();
    // A load still running is for candidates that are no longer current:
    // none of its remarks may arrive after the clearing.
    dropLoad();
    clear();
    // Never inside the call that asked: the caller may be walking its models.
    QMetaObject::invokeMethod(this, &OptimisationRemarksModel::doCollectOptimisationRemarks,
                              Qt::QueuedConnection);
}

// Only passes the request on. The model is tidied up in receiveRemarksFinished, which finds the
// progress object cancelled.
void OptimisationRemarksModel::cancelCollectOptimisationRemarks()
{
    if (mProgress)
        mProgress->cancel();
}

void OptimisationRemarksModel::doCollectOptimisationRemarks()
{
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("debugPath"), mDebugPath);
    params.insert(QStringLiteral("reportCandidates"), mReportCandidates);
    params.insert(QStringLiteral("batchSize"), batchSize);
    // If the candidates change before the first queued call has run, two calls are waiting; the
    // later one drops the load of the earlier, which leaves a single receiver.
    dropLoad();
    // The task manager is given the slots of this receiver as strings, so renaming one of them
    // needs the same change in the call below; the compiler will not notice a mismatch.
    mLoad = new OptimisationRemarksLoad(this);
    BackgroundTaskProgress *progress = BackgroundTaskManager::getInstance()->addThreadTaskWP(
        BackgroundTaskManager::SourceFiles, mLoadTaskName, params,
        tr("Load Compiler Optimisation Remarks"),
        tr("Please wait while the compiler optimisation remarks load..."), mLoad,
        "receiveRemarksFinished", "receivePartialRemarks", true);
    mProgress = progress;
    // Freed with the model when it goes before the load ends.
    if (progress)
        progress->setParent(this);
}

void OptimisationRemarksModel::dropLoad()
{
    // Deleting the receiver stops its task; it may be the caller's sender,
    // so it goes from the event loop and forwards nothing meanwhile.
    if (mLoad) {
        mLoad->detach();
        mLoad->deleteLater();
        mLoad = nullptr;
    }
    if (mProgress)
        mProgress->deleteLater();
    mProgress = nullptr;
}

// Adds one batch, keyed by line, without any model signal: mLineCount stays at the 0 set by clear
// until emitRemarksFinished runs, so views see no rows of a half-loaded file. A result of any
// other type is ignored.
void OptimisationRemarksModel::receivePartialRemarks(QVariant results)
{
    if (results.userType() != qMetaTypeId<OptimisationRemarksMap>())
        return;
    const OptimisationRemarksMap batch = results.value<OptimisationRemarksMap>();
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
        mRemarks.insert(it.key(), it.value());
    mPassesKnown = false;
}

// Ends the current load. Without a progress object there is no load to end, and the result is
// dropped.
void OptimisationRemarksModel::receiveRemarksFinished(QVariant results, bool success)
{
    // The result is used as it comes: a failed load keeps what arrived.
    Q_UNUSED(success)
    if (!mProgress)
        return;
    // A cancelled load leaves nothing behind: batches already stored are removed, and mCollected
    // is taken back so that the next request loads again.
    if (mProgress->isCancelled()) {
        clear();
        mCollected = false;
    } else {
        mReportFile = results.toString();
        emitRemarksFinished();
    }
    mProgress->deleteLater();
    mProgress = nullptr;
    if (mLoad) {
        mLoad->detach();
        mLoad->deleteLater();
        mLoad = nullptr;
    }
}

void OptimisationRemarksModel::emitRemarksFinished()
{
    // The rows change once per load, announced as a reset.
    beginResetModel();
    if (!mRemarks.isEmpty()) {
        const QList<int> lines = mRemarks.uniqueKeys();
        const int last = *std::max_element(lines.cbegin(), lines.cend());
        // A line of INT_MAX must not overflow the count.
        mLineCount = last < 0 ? 0 : (last == std::numeric_limits<int>::max() ? last : last + 1);
    }
    endResetModel();
    emit remarksFinished(this);
}

void OptimisationRemarksModel::compilerRemarksFilesReady(OptimisationRemarksFileCache &cache)
{
    // No pending events are processed here: inside the cache's signal they
    // could delete the profile that emits it.
    const QString baseName = QFileInfo(mDebugPath).baseName();
    QStringList candidates;
    const QList<OptimisationRemarksFileCache::ReportFile> files = cache.reportFiles();
    // Only the end of the name is compared. For solver.cpp the base name is solver, which accepts
    // reports named solver and lib_solver but also resolver, so a candidate is not certain to
    // belong to this source file.
    for (const OptimisationRemarksFileCache::ReportFile &file : files) {
        if (file.second.endsWith(baseName, Qt::CaseSensitive))
            candidates.append(file.first);
    }
    // A changed list, or the same paths in another order, clears the flag and so makes the next
    // request load again.
    mCollected = candidates == mReportCandidates;
    mReportCandidates = candidates;
    const LUMConfig *config = lumConfig();
    if (config && (config->compilerRemarksEnabled() || config->embedCompilerRemarks()))
        collectOptimisationRemarks();
}

// The union over all remarks, hidden ones included. It is built on the first request and kept
// until clear or a new batch resets mPassesKnown.
QSet<QString> OptimisationRemarksModel::optimisationPasses()
{
    if (!mPassesKnown) {
        mPasses.clear();
        for (const OptimisationRemark &remark : qAsConst(mRemarks))
            mPasses.unite(remark.passes);
        mPassesKnown = true;
    }
    return mPasses;
}

// Cuts just before a paragraph, never inside one, so that no tag or link is left open.
QString OptimisationRemarksModel::truncateOverlengthRemarkTooltip(const QString &text)
{
    if (text.size() <= tooltipLimit)
        return text;
    static const QRegularExpression paragraph(QStringLiteral("<p>.*?</p>"));
    const int lastStart = tooltipLimit - tooltipMarker.size();
    int cut = -1;
    QRegularExpressionMatchIterator it = paragraph.globalMatch(text);
    // Finds the last paragraph start that leaves room for the marker. With paragraphs at 0, 12000,
    // 25000 and 29995, the last lies beyond 29990, so 25000 characters are kept and the result has
    // 25010.
    while (it.hasNext()) {
        const int start = it.next().capturedStart();
        if (start > lastStart)
            break;
        cut = start;
    }
    return (cut < 0 ? text : text.left(cut)) + tooltipMarker;
}

QMap<RemarkKind, QString>
OptimisationRemarksModel::sortedRemarkStrings(const QVector<OptimisationRemark> &remarks) const
{
    QMap<RemarkKind, QString> texts;
    for (RemarkKind kind : {RemarkKind::Failed, RemarkKind::Success, RemarkKind::Information}) {
        // The subscript creates the entry, so the map holds all three kinds, with an empty text
        // where no remark has that kind.
        QString &text = texts[kind];
        for (const OptimisationRemark &remark : remarks) {
            if (remark.kind != kind)
                continue;
            QStringList passes = remark.passes.values();
            // Sorted because the set's own order is arbitrary and the text should not change
            // between calls.
            passes.sort();
            for (QString &pass : passes)
                pass = HtmlUtil::h(pass, false);
            // A remark from a compiler report is plain text, escaped here;
            // an embedded one was stored as HTML and shows as stored.
            text += QLatin1String("<p>") + OptimisationRemark::remarkKindToImage(kind)
                + OptimisationRemark::locationLink(remark.location, true)
                + (mEmbedded ? remark.messageHtml() : remark.messageRichText())
                + QLatin1String(" [") + passes.join(QLatin1String(", ")) + QLatin1String("]</p>");
        }
    }
    return texts;
}

bool OptimisationRemarksModel::embedRemark(const OptimisationRemark &remark) const
{
    const LUMConfig *config = lumConfig();
    if (!config || !config->embedCompilerRemarks())
        return false;
    return passesFilter(remark, config->excludedCompilerRemarkKinds(),
                        config->excludedOptimisationPasses());
}

// Without a configuration everything passes, the opposite of embedRemark. Whether remarks are
// enabled at all is not looked at here; data checks that itself.
bool OptimisationRemarksModel::displayRemark(const OptimisationRemark &remark) const
{
    const LUMConfig *config = lumConfig();
    if (!config)
        return true;
    return passesFilter(remark, config->compilerRemarkKindHidden(),
                        config->optimisationPassHidden());
}

// Mode selects the filter: WriteGathered uses embedRemark, WriteShown uses displayRemark, and any
// other value writes every remark.
void OptimisationRemarksModel::writeXml(QXmlStreamWriter &writer, int mode) const
{
    for (auto it = mRemarks.constBegin(); it != mRemarks.constEnd(); ++it) {
        const OptimisationRemark &remark = it.value();
        if ((mode == WriteGathered && !embedRemark(remark))
            || (mode == WriteShown && !displayRemark(remark)))
            continue;
        writer.writeEmptyElement(QStringLiteral("remark"));
        // Stored as a number that readXml casts back, so renumbering RemarkKind would change the
        // meaning of documents already written.
        writer.writeAttribute(QStringLiteral("kind"), QString::number(int(remark.kind)));
        writer.writeAttribute(QStringLiteral("file"), remark.location.file);
        writer.writeAttribute(QStringLiteral("line"), QString::number(remark.location.line));
        writer.writeAttribute(QStringLiteral("column"), QString::number(remark.location.column));
        writer.writeAttribute(QStringLiteral("message"), remark.messageHtml());
        writer.writeAttribute(QStringLiteral("passes"), joined(remark.passes));
        writer.writeAttribute(QStringLiteral("identifiers"), joined(remark.identifiers));
    }
}

// Expects the reader inside the element that encloses the remarks. It takes children until that
// element ends or one with another name comes up, and leaves the reader on that start element.
bool OptimisationRemarksModel::readXml(QXmlStreamReader &reader, QString *error)
{
    clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("remark"))
            break;
        const QXmlStreamAttributes attributes = reader.attributes();
        OptimisationRemark remark;
        remark.kind = RemarkKind(attributes.value(QLatin1String("kind")).toInt());
        remark.location.file = attributes.value(QLatin1String("file")).toString();
        remark.location.line = attributes.value(QLatin1String("line")).toInt();
        remark.location.column = attributes.value(QLatin1String("column")).toInt();
        remark.message = {attributes.value(QLatin1String("message")).toString()};
        remark.passes = splitSet(attributes.value(QLatin1String("passes")));
        remark.identifiers = splitSet(attributes.value(QLatin1String("identifiers")));
        mRemarks.insert(remark.location.line, remark);
        // Steps from the start of the empty remark element to its end. Without this,
        // readNextStartElement would meet that end first, return false and stop the loop after one
        // remark.
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::Invalid) {
            if (error) {
                *error = QObject::tr("Invalid %1 element when reading '%2' block: %3")
                             .arg(reader.tokenString(), QStringLiteral("remark"),
                                  reader.errorString());
            }
            return false;
        }
    }
    // A document cut or broken inside the item is no item.
    if (reader.hasError()) {
        if (error) {
            *error = QObject::tr("Invalid %1 element when reading '%2' block: %3")
                         .arg(reader.tokenString(), QStringLiteral("remark"), reader.errorString());
        }
        return false;
    }
    // Must come before the signal: listeners may ask for texts at once, and sortedRemarkStrings
    // uses this flag to show the stored HTML as it is.
    mEmbedded = true;
    emitRemarksFinished();
    return true;
}

QModelIndex OptimisationRemarksModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only rows that exist, so that views never ask for lines beyond the count.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

// A valid parent is a row of this flat list, and rows have no children.
int OptimisationRemarksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mLineCount;
}

QVector<OptimisationRemark> OptimisationRemarksModel::shownRemarks(int line) const
{
    QVector<OptimisationRemark> shown;
    // Remarks of one line lie next to each other in the map, so the walk ends at the first
    // different key.
    for (auto it = mRemarks.constFind(line); it != mRemarks.constEnd() && it.key() == line; ++it) {
        if (displayRemark(it.value()))
            shown.append(it.value());
    }
    // The first entry gives the line its display value, so the lowest RemarkKind number wins; the
    // stable sort keeps the map's order within a kind.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const OptimisationRemark &a, const OptimisationRemark &b) {
                         return int(a.kind) < int(b.kind);
                     });
    return shown;
}

// A line whose remarks are all hidden looks the same as a line without any: an empty variant for
// every role.
QVariant OptimisationRemarksModel::data(const QModelIndex &index, int role) const
{
    const LUMConfig *config = lumConfig();
    if (!index.isValid() || !config || !config->compilerRemarksEnabled())
        return QVariant();
    const QVector<OptimisationRemark> shown = shownRemarks(index.row());
    if (shown.isEmpty())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QVariant::fromValue(shown.first().kind);
    case Qt::ToolTipRole: {
        // Failed remarks are put first and truncation cuts from the end, so an overlong tooltip
        // loses its informational remarks first.
        const QMap<RemarkKind, QString> texts = sortedRemarkStrings(shown);
        return truncateOverlengthRemarkTooltip(texts.value(RemarkKind::Failed)
                                               + texts.value(RemarkKind::Success)
                                               + texts.value(RemarkKind::Information));
    }
    case Qt::UserRole:
        return QVariant::fromValue(sortedRemarkStrings(shown));
    // Only shown remarks contribute, so hiding one also removes the identifiers that no other
    // shown remark on the line has.
    case Qt::UserRole + 1: {
        QSet<QString> identifiers;
        for (const OptimisationRemark &remark : shown)
            identifiers.unite(remark.identifiers);
        return QVariant::fromValue(identifiers);
    }
    default:
        return QVariant();
    }
}

QVariant OptimisationRemarksModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const
{
    // Rows and columns get the same answers, and every section except 0 has the same text.
    Q_UNUSED(orientation)
    if (section == 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return tr("Color");
    if (role == Qt::ToolTipRole)
        return tr("Remarks");
    return QVariant();
}

#include "optimisationremarksmodel.moc"
