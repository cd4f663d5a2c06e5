#pragma once

#include "common/utils/compactset.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class LogbookCompareWindow;
class LogbookModel;
class LogbookWidget;
class ProjectFilesIndex;
class TracepointResponse;
class TracepointsResponse;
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
// sees every event of the session) into rows of its widget, and keeps a
// clone of each in its model, from which the logbook is saved, exported and
// shown again.
//
// Entries group by progress period: the stops of one key since the last
// progress action share an entry, and the period's program output and
// tracepoint hits gather under one "Output" and one "Tracepoints" entry.
// Data snapshots become sections under the latest data target (a selection,
// a focus, a stop), one per kind, updated in place when repeated. A double
// click on a tracepoint's entry asks to show its function or source line.
//
// Tree items: column 0 under Qt::UserRole the cell kind (0 plain, 1 HTML,
// 2 variable list), under Qt::UserRole + 1 the section kind (the data type)
// of a section heading, under Qt::UserRole + 2 a tracepoint id.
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
    // Every event received, in order; the files are made from it.
    LogbookModel *getLogbookModel() const { return mModel.get(); }
    // The file an HTML open showed last; empty while none was.
    QString getFilename() const { return mFilename; }
    // The widget's text dump.
    QString toString() const override;

    // Shows the event and keeps a clone of it in the model.
    void log(const LogbookEvent *event) override;
    void handleMessage(const LogMessage *message) override;
    void handleOutput(const LogOutput *output) override;
    void handleStop(const LogStop *stop) override;
    void handleParallelStacks(const LogData *stacks) override;
    void handleVariables(const LogData *variables) override;
    void handleStack(const LogData *stack) override;
    void handleTracepoints(const LogTracepoints *tracepoints) override;
    void handleAddTracepoint(const LogAddTracepoint *tracepoint) override;
    void handleEditTracepoint(const LogEditTracepoint *tracepoint) override;
    void handleRawOutput(const LogRawOutput *output) override;
    // Hands on what the base holds and rewrites the offline report.
    void sessionToBeKilled() override;

    // Rebuilds the tree from the model's events.
    void refresh();
    // Empties the tree and the period state; the model stays.
    void clearInternals();
    // Ends the current period's "Tracepoints" and "Output" entries.
    void clearTracepointOutputTopLevelItems();
    bool removeItem(const QString &text);
    QTreeWidgetItem *addMessageItem(const LogMessage *message);
    QTreeWidgetItem *createItem(const TracepointResponse &hit);

    // The files of the logbook. The exports warn, with the system's reason,
    // when the file cannot be opened or written whole, and leave the file
    // there before as it was; only the offline report ends the program then
    // (status 1). A failed open keeps the logbook shown.
    // The logbook XML (UTF-8), written beside the file and renamed over it.
    bool exportXml(const QString &file);
    bool openXml(const QString &file);
    // An HTML report with the logbook XML embedded; a name without an HTML
    // suffix ("html", "HTML", "htm", "HTM") gets ".html".
    bool exportHtml(const QString &file, bool leaks);
    bool openHtml(const QString &file);
    // The text report; the text written in the offline test mode, else empty.
    QString exportText0(const QString &file) const;
    void exportText(const QString &file) const;
    // The reports as text, made through a temporary file; empty when none
    // can be made.
    QString htmlString() const;
    QString textString() const;
    // Offline: rewrites the report named on the command line, or a
    // generated one, from the whole logbook so far.
    void flushLog();
    // Shows a copy of the other model's logbook as "Current Logbook".
    void copyFromLogbookModel(const LogbookModel *other);
    // The flag the comparison window sets once it registered the view with
    // the offline support: the view then leaves the registry by itself.
    bool isRegisteredNoReparent() const { return mRegisteredNoReparent; }
    void setRegisteredNoReparent(bool registered) { mRegisteredNoReparent = registered; }

    // The comparison window of the program, made on first use by whoever
    // owns it (the debugger main window sets this); none while unset.
    using CompareWindowProvider = std::function<LogbookCompareWindow *()>;
    static void setCompareWindowProvider(CompareWindowProvider provider);
    // Compares this logbook with a saved HTML logbook: the file in the
    // window's right pane, this logbook copied into its left one. A file
    // that is no logbook leaves the window hidden.
    void openCompareWindow(const QString &file);
    void setCompareWindow(LogbookCompareWindow *window);
    LogbookCompareWindow *compareWindow() const;
    // A pane's scroll position, passed to the comparison window by role
    // (left or right pane); the session's logbook passes nothing.
    void widgetVerticalScrollBarMoved(int value);
    void widgetHorizontalScrollBarMoved(int value);
    void setWidgetVerticalScrollBarValue(int value);
    void setWidgetHorizontalScrollBarValue(int value);

public slots:
    // Empties the tree and the model.
    void clear();
    void onItemDoubleClicked(QTreeWidgetItem *item, int column);

signals:
    void jumpToFileLine(QString file, int line);
    void jumpToFunction(const QString &function);

private:
    // Ranks of an entry; "n/a" (or the fallback) for none.
    static QString rankText(const CompactSet<int> &ranks, const QString &fallback = QString());
    QTreeWidgetItem *outputEntry(const LogbookEvent *event);
    void addHeldRawRows();
    void insertDataSection(QTreeWidgetItem *parent, int kind, QTreeWidgetItem *heading,
                           const QList<QTreeWidgetItem *> &items);
    // A stop or a progress action during a snapshot ends it; the report is
    // rewritten at the progress action that follows.
    void endOfSnapshot(const LogMessage *message);
    bool exportHtmlReport(const QString &file, bool leaks, bool offline);
    // The text report; where it cannot be opened or written whole, the
    // program ends offline, else the reason goes into the error text and
    // the result is empty.
    QString writeTextReport(const QString &file, bool offline, QString *error) const;
    void showModel(std::unique_ptr<LogbookModel> model);
    void warn(const QString &text, const QString &details) const;

    QString mFilename;
    LogbookRole mRole;
    ProjectFilesIndex *mFilesIndex;
    std::unique_ptr<LogbookModel> mModel;
    QPointer<LogbookCompareWindow> mCompareWindow;
    QPointer<LogbookWidget> mWidget;
    // The current period's "Tracepoints" entry, with its hits merged into
    // one answer, and its "Output" entry, or null.
    QTreeWidgetItem *mTracepointsItem = nullptr;
    std::unique_ptr<TracepointsResponse> mMergedTracepoints;
    QTreeWidgetItem *mOutputItem = nullptr;
    // The entry data snapshots go under, or null.
    QTreeWidgetItem *mDataTarget = nullptr;
    // The entries of the current period's stops, by stop key.
    QMap<QString, QTreeWidgetItem *> mStopItems;
    bool mRegisteredNoReparent = false;
    // The tracepoints added or edited so far, for the jump to source.
    QHash<int, LogAddTracepoint> mAddedTracepoints;
    QString mLastRawChannel;
    // The last raw output ended inside a line, which may still grow.
    bool mRawLineOpen = false;
    // While the whole logbook is shown again, the rows of a run of raw
    // output are held and put under their entry at once: one insertion
    // into the tree instead of one per row.
    bool mHoldRawRows = false;
    QTreeWidgetItem *mHeldRawEntry = nullptr;
    QList<QTreeWidgetItem *> mHeldRawRows;
    // A snapshot ended; the offline report is rewritten at the next
    // progress action.
    bool mFlushPending = false;
};
