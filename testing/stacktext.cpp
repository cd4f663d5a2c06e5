#include "stacktext.h"

#include "common/protocol/gputhreadidx.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

namespace {

const QString GpuPrefix = QStringLiteral("gpu:");

PositionResponse *frame(const QString &text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return new PositionResponse(QString(), 0, text);
    const QString function = text.left(at);
    const QString place = text.mid(at + 1);
    const int colon = place.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int line = colon < 0 ? 0 : place.midRef(colon + 1).toInt(&ok);
    if (!ok)
        return new PositionResponse(place, 0, function);
    return new PositionResponse(place.left(colon), line, function);
}

} // namespace

namespace StackText {

StackResponse *stack(const QString &text)
{
    auto *result = new StackResponse;
    const QStringList frames = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Stacks hold the innermost frame first.
    for (int i = frames.size() - 1; i >= 0; --i)
        result->addFrame(frames.at(i), frame(frames.at(i)));
    return result;
}

QExplicitlySharedDataPointer<GpuThreadsResponse> gpuThreads(const QStringList &rangeStacks,
                                                            qint64 threadsPerRange)
{
    QExplicitlySharedDataPointer<GpuThreadsResponse> gpu(new GpuThreadsResponse);
    for (int r = 0; r < rangeStacks.size(); ++r) {
        GpuThreadRange range(r, GpuThreadIdx(r, 0, 0, 0, 0, 0),
                             GpuThreadIdx(r, 0, 0, threadsPerRange - 1, 0, 0), threadsPerRange);
        range.setStack(stack(rangeStacks.at(r)));
        gpu->addThreadRange(range);
    }
    // The first GPU thread is the current one.
    gpu->setDimensions(GpuThreadIdx(rangeStacks.size(), 1, 1, threadsPerRange, 1, 1));
    gpu->setCurrent(GpuThreadIdx(0, 0, 0, 0, 0, 0));
    return gpu;
}

ThreadResponse *thread(const QString &text, int displayId)
{
    auto *result = new ThreadResponse;
    const bool gpu = text.startsWith(GpuPrefix);
    result->setContent(TypesafeIndex<ThreadDebuggerIdTag>(displayId),
                       TypesafeIndex<ThreadUniqueIdTag>(100 + displayId),
                       gpu || text.isEmpty() ? nullptr : stack(text), QString(), false);
    result->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(displayId));
    if (gpu) {
        result->setArchitecture(ThreadResponse::ARCHITECTURE_GPU_CUDA);
        result->setGpuThreads(
                gpuThreads(text.mid(GpuPrefix.size()).split(QLatin1Char('|'))));
    }
    return result;
}

QExplicitlySharedDataPointer<ThreadsResponse> threads(const QStringList &texts, int active)
{
    QExplicitlySharedDataPointer<ThreadsResponse> result(new ThreadsResponse);
    QList<ThreadResponse *> list;
    for (int i = 0; i < texts.size(); ++i)
        list.append(thread(texts.at(i), i + 1));
    result->setContent(TypesafeIndex<ThreadIndexTag>(active), list);
    return result;
}

void addToTree(PSVResponse &tree, const CompactSet<int> &ranks, const QStringList &texts,
               bool currentGroup)
{
    QList<QExplicitlySharedDataPointer<ThreadResponse>> made;
    for (int i = 0; i < texts.size(); ++i)
        made.append(QExplicitlySharedDataPointer<ThreadResponse>(thread(texts.at(i), i + 1)));
    for (const Range<int> range : ranks) {
        for (int rank = range.first; rank < range.end; ++rank) {
            for (int i = 0; i < made.size(); ++i)
                tree.addThreadResponse(rank, TypesafeIndex<ThreadIndexTag>(i), made.at(i).data(),
                                       currentGroup, false);
        }
    }
}

} // namespace StackText
