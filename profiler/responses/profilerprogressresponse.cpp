/*
 * Carries two small per-process answers to and from XML attributes and folds the answers of
 * several processes into one. A process's state is stored as counters of 0 or 1 rather than as a
 * status value, so a merged answer has the same shape as a single one and can itself be merged
 * again. Reading starts with the reader on the answer's own element, takes its attributes and
 * reports no errors.
 */
#include "profiler/responses/profilerprogressresponse.h"

#include "profiler/responses/lumresponsenames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

const QString STOPPED = QStringLiteral("stopped");
const QString LOADING = QStringLiteral("loading");
const QString ANALYSING = QStringLiteral("analysing");
const QString FINISHED = QStringLiteral("finished");
const QString PROGRESS = QStringLiteral("progress");
const QString SYS_MEM_USAGE = QStringLiteral("sys_mem_usage");
const QString WRAPPED_MPI = QStringLiteral("wrappedMpi");

// Counts come from many ranks: sums saturate instead of wrapping round.
int saturatedSum(int a, int b)
{
    // The sum is formed in 64 bits, where two ints cannot overflow, and only then clamped:
    // 2147483647 + 1 becomes 2147483648 and is returned as 2147483647.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), qint64(a) + b,
                              std::numeric_limits<int>::max()));
}

qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Only operands of the same sign can overflow, so the sign of b alone tells which end of the
    // range was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

ProfilerProgressResponse::ProfilerProgressResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_PROGRESS)
{
    setMergeAllRequired(false);
}

ProfilerProgressResponse::ProfilerProgressResponse(Status status, int progress, short sysMemUsage)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_PROGRESS)
    , mProgress(progress)
{
    setMergeAllRequired(false);
    switch (status) {
    case Status::Stopped:
        mStopped = 1;
        break;
    // Loading raises two counters, so numStopped() includes the loading processes: three loading
    // and two merely stopped ones merge to 3 loading and 5 stopped.
    case Status::Loading:
        mLoading = 1;
        mStopped = 1;
        break;
    case Status::Analysing:
        mAnalysing = 1;
        break;
    // The memory argument is used for this status alone; the others leave the figure at 0. The
    // progress argument is kept whatever the status.
    case Status::SysMemUsage:
        mSysMemUsage = sysMemUsage;
        break;
    case Status::Finished:
        mFinished = 1;
        break;
    }
}

bool ProfilerProgressResponse::readXml(QXmlStreamReader &reader, QString *)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // toInt() and friends give 0 for a missing or malformed number.
    mLoading = attributes.value(LOADING).toInt();
    mStopped = attributes.value(STOPPED).toInt();
    mAnalysing = attributes.value(ANALYSING).toInt();
    mFinished = attributes.value(FINISHED).toInt();
    mProgress = attributes.value(PROGRESS).toLongLong();
    mSysMemUsage = attributes.value(SYS_MEM_USAGE).toShort();
    return true;
}

void ProfilerProgressResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(LOADING, QString::number(mLoading));
    writer.writeAttribute(STOPPED, QString::number(mStopped));
    writer.writeAttribute(ANALYSING, QString::number(mAnalysing));
    writer.writeAttribute(FINISHED, QString::number(mFinished));
    writer.writeAttribute(PROGRESS, QString::number(mProgress));
    writer.writeAttribute(SYS_MEM_USAGE, QString::number(mSysMemUsage));
}

bool ProfilerProgressResponse::mergeResponse(const Command *, const ProfilerProgressResponse &other)
{
    mLoading = saturatedSum(mLoading, other.mLoading);
    mStopped = saturatedSum(mStopped, other.mStopped);
    mAnalysing = saturatedSum(mAnalysing, other.mAnalysing);
    mFinished = saturatedSum(mFinished, other.mFinished);
    mProgress = saturatedSum(mProgress, other.mProgress);
    // The largest figure wins, so 40 merged with 65 gives 65, and a process that left the figure
    // at 0 does not lower it.
    mSysMemUsage = qMax(mSysMemUsage, other.mSysMemUsage);
    return true;
}

// Leaves mWrappedMpi at true, the neutral start for the "and" in mergeResponse(): merging one
// answer into a default object yields that answer's value.
ProfilerSamplerInitResponse::ProfilerSamplerInitResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SAMPLER_INIT)
{
}

ProfilerSamplerInitResponse::ProfilerSamplerInitResponse(bool wrappedMpi)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SAMPLER_INIT)
    , mWrappedMpi(wrappedMpi)
{
}

bool ProfilerSamplerInitResponse::readXml(QXmlStreamReader &reader, QString *)
{
    mWrappedMpi = reader.attributes().value(WRAPPED_MPI) == QLatin1String("yes");
    return true;
}

void ProfilerSamplerInitResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(WRAPPED_MPI, mWrappedMpi ? QStringLiteral("yes") : QStringLiteral("no"));
}

bool ProfilerSamplerInitResponse::mergeResponse(const Command *,
                                                const ProfilerSamplerInitResponse &other)
{
    // One unwrapped process turns the result false for good, in whatever order the answers are
    // merged.
    mWrappedMpi = mWrappedMpi && other.mWrappedMpi;
    return true;
}
