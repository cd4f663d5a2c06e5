/*
 * Puts transfer rates into words and builds the advice sentences for the MPI and I/O sections.
 * mpiAdvice and ioAdvice each describe their two kinds of transfer as a TransferKind, with the
 * rate already classified, and pass both to splitAdvice along with the function that supplies the
 * closing advice. splitAdvice chooses which kind leads and whether the other deserves a sentence
 * of its own. Shares and rates may be NaN when the profile lacks them, and the checks are arranged
 * so that NaN never becomes a verdict.
 */
#include "report/model/rateadvice.h"

#include "common/startup/branding.h"

#include <QObject>
#include <QStringList>

#include <cmath>

namespace {

// The fallback of both rate advice functions for a step outside the enum's named values.
QString contactSupport()
{
    return QObject::tr("Contact %1 for advice on interpreting this result.")
        .arg(QString::fromUtf8(Branding::SupportTeamName));
}

// Compares with the two named steps and not by order, so a step below the enum's range does not
// count as slow.
bool isSlow(RateClassification step)
{
    return step == VeryLow || step == Low;
}

// The two advices of a section split in two kinds of transfer: the kind with
// the larger share leads; the other follows when it takes over 30 percent at
// a low rate.
struct TransferKind
{
    // The share of the section's time, compared with the other kind's to find the leader. NaN when
    // the profile does not hold it.
    double percent;
    double rate;
    // Must be derived from rate. For a NaN rate it reads VeryLow, so rate has to be tested before
    // this is used.
    RateClassification step;
    // Takes the percent id, the rate id, the step with its article, and the advice as %1 to %4.
    QString leadSentence;
    QString percentId;
    QString rateId;
    // Takes the rate id, the step without its article, and the advice as %1 to %3.
    QString followSentence;
    // The lead sentence of a kind whose rate the profile does not hold:
    // the share is still known. Empty: nothing is said.
    QString unratedLeadSentence = QString();
};

AdvicePair splitAdvice(const TransferKind &a, const TransferKind &b,
                       QString (*rateAdvice)(RateClassification))
{
    // On equal shares b leads. A NaN on either side also makes this false, but then the shares
    // test below suppresses the lead sentence.
    const bool aLeads = a.percent > b.percent;
    const TransferKind &lead = aLeads ? a : b;
    const TransferKind &other = aLeads ? b : a;
    // A share or rate the profile does not hold is no ground for a verdict:
    // which kind takes most of the time needs both shares, and a kind is
    // judged only on a rate it holds.
    QStringList sentences;
    const bool shares = !std::isnan(a.percent) && !std::isnan(b.percent);
    // All texts go into one arg call, so a percent sign inside the inserted advice is not taken
    // for another placeholder.
    if (shares && !std::isnan(lead.rate))
        sentences << lead.leadSentence.arg(lead.percentId, lead.rateId,
                                           stringFromClassification(lead.step, true),
                                           rateAdvice(lead.step));
    else if (shares && !lead.unratedLeadSentence.isEmpty())
        sentences << lead.unratedLeadSentence.arg(lead.percentId, lead.rateId);
    // The NaN test on the rate is needed because an unknown rate is classified as VeryLow and
    // would otherwise be reported as slow. The limit is exclusive: a share of exactly 30 says
    // nothing. This does not depend on the lead's share being known, so a kind with 45 percent and
    // a low rate is still reported when the other share is NaN.
    if (other.percent > 30 && !std::isnan(other.rate) && isSlow(other.step))
        sentences << other.followSentence.arg(
            other.rateId, stringFromClassification(other.step, false), rateAdvice(other.step));
    // value() yields an empty string past the end, so fewer than two sentences are fine. If only
    // the following sentence was made, it moves up to first place.
    return {sentences.value(0), sentences.value(1)};
}

} // namespace

// Each step's lower bound is exclusive, and the two classes differ only in the upper two bounds. A
// rate of 2e9 is Average for MPI, as it does not exceed 2.5e9, but High for I/O, where the bound
// is 1e9. Exactly 1e8 is Low for both. A NaN fails each comparison and ends as VeryLow, so callers
// must check for it themselves.
RateClassification classifyTransferRate(double rate, RateClass rateClass)
{
    double bounds[4];
    switch (rateClass) {
    case RateClass::Mpi:
        bounds[0] = 2.5e10;
        bounds[1] = 2.5e9;
        break;
    case RateClass::Io:
        bounds[0] = 1e10;
        bounds[1] = 1e9;
        break;
    // Leaves before the bounds are read, since the first two are not set for an unknown class.
    default:
        return VeryLow;
    }
    bounds[2] = 1e8;
    bounds[3] = 1e7;
    if (rate > bounds[0])
        return VeryHigh;
    if (rate > bounds[1])
        return High;
    if (rate > bounds[2])
        return Average;
    if (rate > bounds[3])
        return Low;
    return VeryLow;
}

QString stringFromClassification(RateClassification step, bool withArticle)
{
    switch (step) {
    case VeryLow:
        return withArticle ? QObject::tr("a very low") : QObject::tr("very low");
    case Low:
        return withArticle ? QObject::tr("a low") : QObject::tr("low");
    case Average:
        return withArticle ? QObject::tr("an average") : QObject::tr("average");
    case High:
        return withArticle ? QObject::tr("a high") : QObject::tr("high");
    case VeryHigh:
        return withArticle ? QObject::tr("a very high") : QObject::tr("very high");
    }
    // Reached only by a value outside the named steps, which an int-based enum can hold.
    return withArticle ? QObject::tr("a surprising") : QObject::tr("surprising");
}

// Each step has its own text here, unlike in ioRateAdvice, which shares texts between neighbouring
// steps. Its signature must match the function pointer that splitAdvice takes.
QString mpiRateAdvice(RateClassification step)
{
    switch (step) {
    case VeryLow:
        return QObject::tr("This suggests load imbalance is causing synchronization overhead; use "
                           "an MPI profiler to investigate.");
    case Low:
        return QObject::tr("This can be caused by inefficient message sizes, such as many small "
                           "messages, or by imbalanced workloads causing processes to wait.");
    case Average:
        return QObject::tr("Using larger messages and overlapping communication and computation "
                           "may increase the effective transfer rate.");
    case High:
        return QObject::tr("It may be possible to improve this further by overlapping "
                           "communication and computation or reducing the amount of "
                           "communication required.");
    case VeryHigh:
        return QObject::tr("This suggests asynchronous communication is being well-overlapped "
                           "with computation. To improve further, try reducing the amount of "
                           "communication required.");
    }
    return contactSupport();
}

QString ioRateAdvice(RateClassification step)
{
    switch (step) {
    // Low and VeryLow share one text, as do Average and High below, so the steps differ only in
    // the word put in front of the advice.
    case VeryLow:
    case Low:
        return QObject::tr("This may be caused by contention for the filesystem or inefficient "
                           "access patterns. Use an I/O profiler to investigate which write calls "
                           "are affected.");
    case Average:
    case High:
        return QObject::tr("It may be possible to achieve faster effective transfer rates using "
                           "asynchronous file operations.");
    case VeryHigh:
        return QObject::tr("This suggests asynchronous file operations are successfully reducing "
                           "application time spent waiting. To improve further, try reducing the "
                           "amount of data transfer required.");
    }
    return contactSupport();
}

// Three outcomes come before the usual split: a fixed sentence when no time went to MPI, an empty
// pair when a rate is exactly zero, and, inside splitAdvice, the unrated sentence when the leading
// kind's rate is NaN.
AdvicePair mpiAdvice(double mpi, double collectivePercent, double p2pPercent,
                     double collectiveRate, double p2pRate)
{
    if (mpi == 0)
        return {QObject::tr("No time is spent in <span class=\"%1\">MPI</span> operations. "
                            "There's nothing to optimize here!")
                    .arg(QStringLiteral("mpi")),
                QString()};
    // One zero rate silences both kinds. NaN does not equal zero, so an unknown rate passes on to
    // splitAdvice.
    if (collectiveRate == 0 || p2pRate == 0)
        return {};
    // Initialised by position, so the order must follow the fields of TransferKind; most are
    // strings, and swapping two would still compile.
    const TransferKind collective {
        collectivePercent,
        collectiveRate,
        classifyTransferRate(collectiveRate, RateClass::Mpi),
        QObject::tr("Most of the time is spent in <span class=\"%1\">collective calls</span> with "
                    "<span class=\"%2\">%3</span> transfer rate. %4"),
        QStringLiteral("mpi.collectivePercent"),
        QStringLiteral("mpi.collectiveRate"),
        QObject::tr("The collective transfer rate is <span class=\"%1\">%2</span>. %3"),
        QObject::tr("Most of the time is spent in <span class=\"%1\">collective calls</span>; "
                    "their <span class=\"%2\">transfer rate</span> is not supported. Use an MPI "
                    "profiler to investigate which calls take the time.")};
    const TransferKind p2p {
        p2pPercent,
        p2pRate,
        classifyTransferRate(p2pRate, RateClass::Mpi),
        QObject::tr("Most of the time is spent in <span class=\"%1\">point-to-point calls</span> "
                    "with <span class=\"%2\">%3</span> transfer rate. %4"),
        QStringLiteral("mpi.p2pPercent"),
        QStringLiteral("mpi.p2pRate"),
        QObject::tr("The point-to-point transfer rate is <span class=\"%1\">%2</span>. %3"),
        QObject::tr("Most of the time is spent in <span class=\"%1\">point-to-point "
                    "calls</span>; their <span class=\"%2\">transfer rate</span> is not "
                    "supported. Use an MPI profiler to investigate which calls take the time.")};
    // Example: collective calls at 60 percent and 3e9 lead with a high rate; point-to-point calls
    // at 40 percent and 5e7 follow, being over 30 percent and low.
    return splitAdvice(collective, p2p, mpiRateAdvice);
}

// Works as mpiAdvice does but without the exit for zero rates: a rate of 0 is classed as very low
// here and judged like any other.
AdvicePair ioAdvice(double io, double readPercent, double writePercent, double readRate,
                    double writeRate)
{
    if (io == 0)
        return {QObject::tr("No time is spent in <span class=\"%1\">I/O</span> operations. "
                            "There's nothing to optimize here!")
                    .arg(QStringLiteral("io")),
                QString()};
    // No unrated sentence is given for either I/O kind, so a leading kind with a NaN rate produces
    // no lead sentence.
    const TransferKind read {
        readPercent,
        readRate,
        classifyTransferRate(readRate, RateClass::Io),
        QObject::tr("Most of the time is spent in <span class=\"%1\">read operations</span> with "
                    "<span class=\"%2\">%3</span> effective transfer rate. %4"),
        QStringLiteral("io.readPercent"),
        QStringLiteral("io.readRate"),
        QObject::tr("The effective read transfer rate is <span class=\"%1\">%2</span>. %3")};
    const TransferKind write {
        writePercent,
        writeRate,
        classifyTransferRate(writeRate, RateClass::Io),
        QObject::tr("Most of the time is spent in <span class=\"%1\">write operations</span> with "
                    "<span class=\"%2\">%3</span> effective transfer rate. %4"),
        QStringLiteral("io.writePercent"),
        QStringLiteral("io.writeRate"),
        QObject::tr("The effective write transfer rate is <span class=\"%1\">%2</span>. %3")};
    return splitAdvice(read, write, ioRateAdvice);
}
