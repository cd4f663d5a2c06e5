#pragma once

#include "common/utils/compactset.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ArgParser;

// The options the profiler shares with the summary-report tool: the ranks
// to profile, metrics to switch on or off, CPU performance-event metrics with
// the target host they are meant for, and a baseline profile. A second base
// of a tool's parser: it declares its options on that parser, parses them
// when the parser asks, prints the target-host and CPU metric help and lists
// itself, and keeps the parsed values.
class LUMAndYardstickCommonArgs
{
public:
    static const QString kSelectRanks; // "select-ranks"
    static const QString kEnableMetrics; // "enable-metrics"
    static const QString kDisableMetrics; // "disable-metrics"
    static const QString kPerfMetrics; // "perf-metrics"
    static const QString kTargetHost; // "target-host"
    static const QString kListTargetHosts; // "list-target-hosts"
    static const QString kBaseline; // "baseline"

    // How a rank list reads: false when it is not a rank list at all;
    // otherwise *kept is the list cut down to the allowed ranks in the
    // rank-set text form (empty when none is left).
    using RankListChecker
        = std::function<bool(const QString &text, const CompactSet<int> &allowed, QString *kept)>;
    // Start-up installs the process list's validator here, so that the
    // command line reads ranks as the run dialog's field does. Without one
    // no rank list is accepted.
    static void setRankListChecker(RankListChecker checker);

    // Declares the options on the parser (not owned) at once.
    explicit LUMAndYardstickCommonArgs(ArgParser *parser);
    virtual ~LUMAndYardstickCommonArgs();

    LUMAndYardstickCommonArgs(const LUMAndYardstickCommonArgs &) = delete;
    LUMAndYardstickCommonArgs &operator=(const LUMAndYardstickCommonArgs &) = delete;

    // ---- Parse steps, in the owning parser's order ----
    void parseSelectRanks();
    // Enabled, disabled, target host, then (unless help was printed) CPU metrics.
    void parseMetrics();
    void parseEnableMetrics();
    void parseDisableMetrics();
    void parseTargetHost();
    void parsePerfMetrics();
    void parseBaseline();
    // True when it recorded a contradiction.
    bool findContradictions();

    // ---- Results ----
    CompactSet<int> getSelectRanks() const;
    QString getSelectRanksText() const { return mSelectedRanks; }
    QStringList getEnabledMetrics() const { return mEnabledMetrics; }
    QStringList getDisabledMetrics() const { return mDisabledMetrics; }
    QString getPerfMetricsString() const;
    QString getTargetHostCpuId() const { return mTargetHostCpuId; }
    QString getTargetHostProbeFile() const { return mTargetHostProbeFile; }
    QString getBaselineLumFile() const { return mBaselineLumFile; }
    // Parsing printed help, a list or a target-host or CPU metric problem
    // itself; the run ends without a window.
    bool hasPerfMetricsHelpRequest() const { return mHelpRequest; }
    // What was printed was a problem (an unknown or missing target host, a
    // text the selector refused), not help asked for: the run ends
    // with status 1.
    bool hasPerfMetricsFailure() const { return mHelpFailure; }
    static QString baselineArg() { return kBaseline; }

    // ---- Texts and lists ----
    // The installed probes; a failed call or the result's error text is
    // recorded on the parser.
    PmuProbeResult availableTargetHostProbeResult();
    QStringList formattedCpuIdLines(const PmuProbeResult &probes) const;
    QString targetHostHelpText(const PmuProbeResult &probes) const;
    static QString installCpuIdProbeHelpText();

private:
    void addCommonArgs();
    void printHelpRequest(const QString &text, bool toError, bool failure);

    ArgParser *mParser;
    QString mSelectedRanks;
    QStringList mEnabledMetrics;
    QStringList mDisabledMetrics;
    QString mTargetHostCpuId;
    QString mTargetHostProbeFile;
    bool mHelpRequest = false;
    bool mHelpFailure = false;
    QString mBaselineLumFile;
};

Q_DECLARE_INTERFACE(LUMAndYardstickCommonArgs, "strix.LUMAndYardstickCommonArgs")
