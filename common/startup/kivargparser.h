#pragma once

#include "common/startup/interactivetoolargparser.h"

#include "common/utils/attachlist.h"
#include "common/utils/compactset.h"

#include <QString>
#include <QStringList>

// The debugger's command-line parser: the common and interactive-tool
// options plus attaching to running processes, start-up breakpoints,
// tracepoints and expressions, memory debugging, offline runs, GPU
// switches, session files and the hidden options for debugging the
// debugger. After the common parse it reads its own values, checks them
// against each other and offers them typed; the debugger's applier writes
// them into the configuration store.
class KIVArgParser : public InteractiveToolArgParser
{
    Q_OBJECT

public:
    static const QString kAttach;   // "attach"
    static const QString kBreakAt;  // "break-at"
    static const QString kTraceAt;  // "trace-at"
    static const QString kEvaluate; // "evaluate"

    // All frames of an offline run; also the largest offline-frames value.
    static constexpr int kAllFrames = 2147483647;

    KIVArgParser(const QStringList &args, Platform::Enum platform, QObject *parent = nullptr);
    ~KIVArgParser() override;

    // ---- Parsing ----
    void parseOnly() override;
    void parseMemDebug();
    void parseCheckBounds();
    void parseMemSubset();
    void parseOfflineFrames();
    void parseMemThreshold();
    void parseAttach();
    void parseAttachFile();
    void parseAttachMpi();
    void parseSelfDebug();
    void parseOffline();
    // One "host:pid" or "pid" item appended to the list; false when the
    // item is not of that form. Attach files are read with it too.
    static bool processOneAttachArg(const QString &item, AttachList &list);

    bool findContradictions() override;
    void showWarnings() const override;
    // "X can only be used with --offline", both as typed.
    void onlyOffline(const QString &name);

    // ---- Results ----
    QString getSessionFile() const override;
    QStringList getBreakpoints() const;
    QStringList getTracepoints() const;
    QStringList getExpressionsToEvaluate() const;
    bool isMetaSession() const;
    bool isNoRun() const;
    bool isDryRun() const;
    bool isTraceChanges() const;
    bool isAttach() const;
    bool isAttachFile() const;
    bool isAttachMpi() const;
    bool isAnyAttach() const override;
    AttachList attachList() const { return mAttachList; }
    QString attachFilename() const { return mAttachFilename; }
    int attachMpiPid() const { return mAttachMpiPid; }
    QString attachWlmId() const { return mAttachWlmId; }
    bool isAttachMpiAttachToAll() const { return mAttachMpiToAll; }
    CompactSet<int> attachMpiSubset() const { return mAttachMpiSubset; }
    bool isSelfAttach() const;
    bool isSelfDebug() const;
    bool isOfflineMode() const { return mOfflineMode; }
    int getOfflineFrames() const { return mOfflineFrames; }
    qint64 getMemThreshold() const { return mMemThreshold; }
    bool isInteractive() const override;
    bool isCuda() const;
    bool isNoCuda() const;
    bool isROCm() const;
    bool isNoROCm() const;
    bool isIntelXe() const;
    bool isNoIntelXe() const;
    bool isGpuAutoDetectOnBackend() const override;
    bool shouldIgnoreBreakpointsFromLastSession() const override;

    // The level as the configuration store spells it ("none", "low",
    // "high", "off"); empty when not given.
    QString getMemorySetting() const { return mMemorySetting; }
    // "check-guard-bottom", "check-guard-top" or "off"; empty when not given.
    QString getCheckBoundsSetting() const { return mCheckBoundsSetting; }
    CompactSet<int> getMemorySubset() const { return mMemorySubset; }
    bool isMemoryDebuggingOff() const;
    bool isMemoryDebuggingUnspecified() const;
    bool isCheckBoundsActivated() const;
    bool isCheckBoundsOff() const;
    bool isCheckBoundsUnspecified() const;
    bool isMemSubsetActivated() const;
    bool isMemThresholdActivated() const;
    bool isMemoryDebuggingActivated() const;
    int leakReportTopRanks() const;
    int leakReportTopLocations() const;
    int leakReportTopCallPaths() const;
    int snapshotInterval() const;

private:
    // The one value of an option that takes exactly one; false (and an
    // error) when it was given another number of times.
    bool singleValue(const QString &name, QString *value);
    // Reads a rank list for the option named in the messages.
    bool parseRankList(const QString &text, const QString &optionText, CompactSet<int> *set);

    AttachList mAttachList;
    QString mAttachFilename;
    int mAttachMpiPid = -1;
    QString mAttachWlmId;
    bool mAttachMpiToAll = false;
    CompactSet<int> mAttachMpiSubset;
    CompactSet<int> mMemorySubset;
    bool mOfflineMode = false;
    int mOfflineFrames = kAllFrames;
    qint64 mMemThreshold = 0;
    QString mMemorySetting;
    QString mCheckBoundsSetting;
};
