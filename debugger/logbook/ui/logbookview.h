#pragma once

#include "common/utils/compactset.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>

class LogbookWidget;
class ProjectFilesIndex;
class QTreeWidgetItem;
class QWidget;

// Which logbook a view shows. Only grows at the end.
enum LogbookRole {
    // The session's logbook in the main window's dock.
    MainLogbook = 0,
    // The two panes of the logbook comparison window.
    CompareLeft = 1,
    CompareRight = 2,
};

// A logbook shown as a tree of time-stamped entries: an offline log that
// turns every event it is handed (registered with the offline support, it
// sees every event of the session) into rows of its widget. Progress
// actions start a new period, whose program output gathers under one
// "Output" entry. A double click on a tracepoint's entry asks to show its
// function or source line.
class LogbookView : public OfflineLog
{
    Q_OBJECT

public:
    // The widget is made with the parent widget as its parent; the files
    // index is for the HTML export and may be null.
    LogbookView(LogbookRole role, QWidget *parent, ProjectFilesIndex *index);
    ~LogbookView() override;

    LogbookRole role() const { return mRole; }
    LogbookWidget *getLogbookWidget() const;
    // The widget's text dump.
    QString toString() const override;

    void handleMessage(const LogMessage *message) override;
    void handleStop(const LogStop *stop) override;
    void handleAddTracepoint(const LogAddTracepoint *tracepoint) override;
    void handleEditTracepoint(const LogEditTracepoint *tracepoint) override;
    void handleRawOutput(const LogRawOutput *output) override;

public slots:
    // Empties the tree and starts the times afresh.
    void clear();
    void onItemDoubleClicked(QTreeWidgetItem *item, int column);

signals:
    void jumpToFileLine(QString file, int line);
    void jumpToFunction(const QString &function);

private:
    // The time since the first event, "m:ss" (with ".mmm" unless rounded).
    QString timeText(bool roundedToSeconds);
    QTreeWidgetItem *addMessageItem(const LogMessage &message);

    LogbookRole mRole;
    ProjectFilesIndex *mFilesIndex;
    QPointer<LogbookWidget> mWidget;
    QDateTime mStartTime;
    // The "Output" entry of the current period, or null.
    QTreeWidgetItem *mOutputItem = nullptr;
    // The tracepoints added or edited so far, for the jump to source.
    QHash<int, LogAddTracepoint> mAddedTracepoints;
    QString mLastRawChannel;
    // The last raw output ended inside a line, which may still grow.
    bool mRawLineOpen = false;
};
