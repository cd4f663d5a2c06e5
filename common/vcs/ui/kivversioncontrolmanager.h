#pragma once

#include "common/vcs/ui/manager.h"
#include "debugger/breakpoints/simplebreakpoint.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class Breakpoint;
class Command;
class ProjectFilesIndex;
class QMessageBox;
class QProgressDialog;
class Response;
class VSystem2;

// The debugger's version-control manager: besides the annotation column it
// puts breakpoints or tracepoints on the lines a revision changed, from the
// column's menu or, with "trace-changes", for the checkout's revision once
// the session has started. One revision at a time; the files are annotated
// one after another while a modal progress dialog shows how far it got.
class KIVVersionControlManager : public version_control::Manager
{
    Q_OBJECT

public:
    // Variable names per file, one list per 1-based line (index 0 holds no
    // line); owned by the main window and shared with its code editors.
    using VariableTable = QHash<QString, QVector<QStringList>>;

    KIVVersionControlManager(Portal *portal, QObject *parent, QWidget *dialogParent,
                             VariableTable &variables, ProjectFilesIndex *index);
    ~KIVVersionControlManager() override;

    version_control::AnnotationController *
    createAnnotationController(CodeEditor *editor, CodeEditorBaseWidget *baseEditor) override;
    bool isExpectingResults() const override;

    void addPointsForRevision(const QString &revision, const QString &directory,
                              SimpleBreakpoint::Type kind);
    void clearGatherJob();
    void reportAddPointsFailedDueToRPCLoss();
    void reportAddPointsFailedDueToNoKnownVersionControlSystem(const QString &path);
    void reportAddPointsFailedWithReason(const QString &reason);

    // The adding under way, for whoever watches it.
    bool isAdding() const { return m_adding; }
    QProgressDialog *progressDialog() const { return m_progress.get(); }

signals:
    void addPointsFinished();
    void addPointsFailed();
    void addPointsCancelled();
    void traceChangesFailed(const QString &text);
    void doneTraceChanges();

public slots:
    void onGatherFailed(const QString &reason) override;
    void onGatherTimeout() override;
    void addBreakpointsForRevision(const QString &revision, const QString &directory);
    void addTracepointsForRevision(const QString &revision, const QString &directory);
    void gatherNextInfo();
    void gatherJobFinished(const QString &filePath);
    void addTracepointsForLineBlock(QList<Breakpoint *> &points, const QPair<int, int> &block,
                                    const QString &filePath,
                                    const QVector<QStringList> &variables);
    void onSessionStartupComplete(VSystem2 *session);
    void onMainPositionFound(Command *command, Response *response);

private:
    // The steps after the question about many files.
    void startGathering(const QStringList &files);
    // Hands the new points to the breakpoint model.
    void addNewPoints();
    void finishAdding();
    // Fills the file's entry of the variable-name table when it is empty.
    void scanNames(const QString &filePath);
    void failTraceChanges(const QString &text);
    // A Yes/No question (No the default) that does not block; the answer
    // comes to the handler, true for Yes.
    template<typename Handler>
    void ask(const QString &title, const QString &text, Handler handler);
    QString kindWord() const;
    QWidget *windowParent() const;

    VariableTable &m_variables;
    ProjectFilesIndex *m_index;
    bool m_adding = false;
    // Counts the addings, so that a step queued for one is not taken for
    // a later one.
    quint64 m_addingSerial = 0;
    SimpleBreakpoint::Type m_kind = SimpleBreakpoint::Type(3);
    QStringList m_pendingFiles;
    QStringList m_gatheredFiles;
    QString m_revision;
    std::unique_ptr<QProgressDialog> m_progress;
    bool m_traceChanges = false;
    // Points made but not yet handed over, while the last question is open.
    QList<Breakpoint *> m_newPoints;
};
