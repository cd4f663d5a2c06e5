#pragma once

#include "debugger/logbook/fileofflinelog.h"

#include <QFileInfo>
#include <QString>

// A logbook as a plain-text report: one line per line of every message,
// stop, output line, data snapshot and tracepoint hit, each led by a
// caption, the ranks it concerns and a colon, and the memory leak reports:
//   message (0-3): Process stopped at a.c:12
//   output (2): hello
// Stops are merged by key and written with the snapshots of their stop just
// before the next message. The report is written beside the target and
// renamed over it when closed, so a run killed meanwhile, or a report that
// could not be written whole, keeps the last complete report.
class TextLog : public FileOfflineLog
{
    Q_OBJECT

public:
    explicit TextLog(QObject *parent = nullptr);
    ~TextLog() override;

    // A report for the absolute path of the file; not opened yet.
    static TextLog *createTextLog(const QFileInfo &file, QObject *parent = nullptr);

    // The target; the file written until close() is the temporary beside it.
    void setFileName(const QString &name) override;
    QString getFileName() const override { return mTarget; }
    void close() override;

    void printLine(const QString &prefix, const QString &text);
    // One line per non-empty line of the text.
    void print(const QString &prefix, const QString &text);
    // With the prefix "caption (ranks)".
    void print(const QString &caption, const CompactSet<int> &ranks, const QString &text,
               const QString &fallback);

    void handleMessage(const LogMessage *message) override;
    void handleOutput(const LogOutput *output) override;
    void handleStop(const LogStop *stop) override;
    void handleParallelStacks(const LogData *stacks) override;
    void handleLeaks(const LogLeaks *leaks) override;
    void handleVariables(const LogData *variables) override;
    void handleStack(const LogData *stack) override;
    void handleTracepoint(const TracepointResponse *tracepoint) override;
    void handleAddTracepoint(const LogAddTracepoint *tracepoint) override;
    void handleEditTracepoint(const LogEditTracepoint *tracepoint) override;
    void handleRawOutput(const LogRawOutput *output) override;
    QString toString() const override { return capturedText; }
    QVariant constructVariablesContent(const QString &rankAndThread,
                                       const QMap<QString, QVariant> &variables,
                                       int row) override;

private:
    QString mTarget;
    QString capturedText;
};
