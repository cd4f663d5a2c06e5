#pragma once

#include "common/editor/kivcodeeditor.h"

#include <QPointer>
#include <QString>

class CodeViewContainerProxy;
class Command;
class ParallelStackView;
class Response;

// The "Disassembly" page of the code view: the current process's function
// as the back-end debugger lists it, instructions interleaved with source
// lines. The listing of the last position asked for is kept until the
// position changes or the cache is dropped.
class AssemblyViewer : public KIVCodeEditor
{
    Q_OBJECT

public:
    AssemblyViewer(EditorHost *gui, BreakpointModel *model, const QString &debugPath,
                   const QString &localPath, bool isSource, const QString &pairedFile,
                   QWidget *parent, bool savedSinceSessionStart,
                   version_control::Manager *versionControl, QVector<QStringList> &variables,
                   const SourceFileChecker &checker, bool runStaticCheck);
    ~AssemblyViewer() override;

    // Neither is owned.
    void setCodeViewContainer(CodeViewContainerProxy *container);
    CodeViewContainerProxy *codeViewContainer() const;
    void setParallelStackView(ParallelStackView *view);
    ParallelStackView *parallelStackView() const;

    // The source file of the listing shown; empty before the first.
    QString sourcePath() const { return mSourcePath; }
    bool hasCachedListing() const { return !mCachedKey.isEmpty(); }

public slots:
    // Asks the current process for the listing of its position, unless the
    // one shown is already of that position.
    void updateViewer();
    // Forgets the listing, so that the next update asks again.
    void resetCache();

private slots:
    void disassemblyResponse(Command *command, Response *response);

private:
    QPointer<CodeViewContainerProxy> mContainer;
    QPointer<ParallelStackView> mParallelStackView;
    QString mSourcePath;
    // Rank and instruction address of the listing shown or asked for.
    QString mCachedKey;
};
