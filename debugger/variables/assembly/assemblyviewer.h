#pragma once

#include "common/editor/kivcodeeditor.h"
#include "common/utils/position.h"
#include "debugger/variables/assembly/assemblymodel.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class Breakpoint;
class CodeViewContainerProxy;
class KIVPSVModelItem;
class ParallelStackView;

// The "Disassembly" page of the code view: the current process's function
// as the back-end debugger lists it, instructions interleaved with the
// source lines they came from (read from the local copy of the file where
// it can be). The current instruction is shaded in the current group's
// colour and the frames of other processes in the same file paler; the
// file's breakpoints are marked on their source lines and address
// breakpoints on their instructions; margin clicks ask the main window to
// set, delete or toggle them. The page never loads a file and never
// deletes breakpoints with its text. GUI thread only.
class AssemblyViewer : public KIVCodeEditor
{
    Q_OBJECT
    Q_PROPERTY(QColor currentFrameColour READ getCurrentFrameColour)
    Q_PROPERTY(QColor nonCurrentProcessColour READ getNonCurrentProcessColour)

public:
    static inline const QString UnknownFunction = QStringLiteral("??");
    static inline const QString FileNotFoundKey = QStringLiteral("file-not-found");

    // The source file of the last listing received, for every viewer of
    // the program; empty before the first.
    static QString sourcePath;

    AssemblyViewer(EditorHost *gui, BreakpointModel *model, const QString &debugPath,
                   const QString &localPath, bool isSource, const QString &pairedFile,
                   QWidget *parent, bool savedSinceSessionStart,
                   version_control::Manager *versionControl, QVector<QStringList> &variables,
                   const SourceFileChecker &checker, bool runStaticCheck);
    ~AssemblyViewer() override;

    // The page's text comes only from listings.
    bool open(const QString &path, QString debugPath) override;

    CodeViewContainerProxy *codeViewContainer() const;
    ParallelStackView *parallelStackView() const;
    AssemblyModel *model() const { return mModel.get(); }
    const Position &cachedPosition() const { return mCachedPosition; }
    bool hasCachedListing() const
    {
        return !mCachedPosition.function.isEmpty() || !mCachedPosition.file.isEmpty();
    }
    const AssemblyModel::LocationToLine &locationToLine() const { return mLocationToLine; }
    const AssemblyModel::LineToLocation &lineToLocation() const { return mLineToLocation; }
    int firstSourceLine() const { return mFirstSourceLine; }
    int lastSourceLine() const { return mLastSourceLine; }
    const QList<quint64> &frameAddresses() const { return mFrameAddresses; }
    // The tab text for the cached position.
    QString tabText() const;

    // The document line of the current process's instruction; 0 for none.
    int lineOfCurrentFrame() const;
    void jumpToCurrentFrame();
    void populateAddresses(const KIVPSVModelItem *node);
    // Whether the breakpoint's line lies within the listing's source lines.
    bool bpInBounds(Breakpoint *breakpoint) const;
    QColor getCurrentFrameColour() const;
    QColor getNonCurrentProcessColour() const;

public slots:
    void refreshMarks() override;
    void refresh() override;
    void breakpointChanged(Breakpoint *breakpoint) override;
    void updateBreakpointMarks() override;
    void updateLineHighlighting() override;
    // Banners follow the listing's source file, not the page's name.
    void updateNewerThanBinary() override;

    void openDisassembly(const QString &instructions);
    // Asks for a new listing when the current position left the one shown,
    // then updates the tab, the jump, the shading and the banners.
    void updateViewer();
    void updateBanner(const QString &path);
    // Neither is owned.
    void setCodeViewContainer(CodeViewContainerProxy *container);
    void setParallelStackView(ParallelStackView *view);
    // Forgets the position, so that the next update asks again.
    void resetCache();
    QString getAddressAtLine(int line) const;

protected slots:
    void markRequested(int line, Qt::KeyboardModifiers modifiers,
                       Qt::MouseButton button) override;

private:
    BreakpointModel *mBreakpointModel;
    AssemblyModel::LocationToLine mLocationToLine;
    AssemblyModel::LineToLocation mLineToLocation;
    Position mCachedPosition;
    QPointer<CodeViewContainerProxy> mContainer;
    QPointer<ParallelStackView> mParallelStackView;
    std::unique_ptr<AssemblyModel> mModel;
    QList<quint64> mFrameAddresses;
    int mFirstSourceLine = -1;
    int mLastSourceLine = -1;
    const SourceFileChecker *mChecker;
};
