#pragma once

#include "debugger/session/morphable.h"
#include "common/plist/parallelstackviewitemdelegate.h"
#include "common/plist/parallelstackviewmodel.h"
#include "common/utils/compactset.h"
#include "debugger/session/actorbase.h"
#include "debugger/session/vprocess.h"

#include <QElapsedTimer>
#include <QFileDevice>
#include <QMap>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <memory>

class OpenMemory;
class PSVModelItem;
class QXmlStreamWriter;

class ParallelStackView;

// A request made for a stack view; merge tells the debugger's view to merge
// the answers into the model it holds.
class PSVActorAction : public ActorAction
{
    Q_OBJECT

public:
    explicit PSVActorAction(ActorBase *actor) : ActorAction(actor, false) {}

    bool merge = false;
};

// Holds an export's open file while the complete model is fetched. A file
// that was never written is discarded, so the chosen file stays as it was.
class ExportToFileAction : public PSVActorAction
{
    Q_OBJECT

public:
    enum Format { CSV = 0, XML = 1 };

    ExportToFileAction(ActorBase *actor, std::unique_ptr<QFileDevice> file, int format);
    ~ExportToFileAction() override;

    QFileDevice *file() const { return mFile.get(); }
    int format() const { return mFormat; }
    // Hands the file over to be written; the action no longer owns it.
    std::unique_ptr<QFileDevice> takeFile() { return std::move(mFile); }

signals:
    // The action ends without its file having been written.
    void abandoned();

private:
    std::unique_ptr<QFileDevice> mFile;
    int mFormat;
};

// The merged call stacks of many processes as one tree: sensible expansion,
// expansion remembered across resets, a context menu, copying and CSV and
// XML export. The debugger's and the profiler's stack views derive from it.
class ParallelStackView : public QTreeView, public ActorBase, public Morphable
{
    Q_OBJECT

public:
    enum ExportFormat { CSV = 0, XML = 1 };
    Q_ENUM(ExportFormat)

    ParallelStackView(ParallelStackViewModel *model, QWidget *parent = nullptr);
    ~ParallelStackView() override;

    ParallelStackViewItemDelegate *delegate() { return &mDelegate; }
    ParallelStackViewModel *psvModel() const { return mModel; }
    PSVModelItem *getPsvData() const { return mModel->getPsvData(); }
    bool hasAllRanks() const { return mModel->isAllRanks(); }
    PSVModelItem *modelItem(const QModelIndex &index) const { return mModel->modelItem(index); }
    QModelIndex indexUsedForMenu() const { return mMenuIndex; }
    QMenu *contextMenu() { return &mMenu; }

    void addContextMenuItemSpecificAction(QAction *action);
    QString selectedFunction() const;
    QString selectedPosition() const;
    int getDepthOfCurrentSelection() const;
    bool inClickGracePeriod() const;
    // The grace period as seen at a moment (milliseconds of the monotonic
    // clock); lastClickTime is -1 before the first click or key press.
    bool inClickGracePeriodAt(qint64 nowMs) const;
    qint64 lastClickTime() const { return mLastClickMs; }
    static qint64 clockNow();

    void exportToFileNow(QFileDevice *file, ExportFormat format, bool allColumns);
    // The export after the file dialog: the file name and the chosen filter.
    void exportToPath(const QString &fileName, const QString &selectedFilter);
    void writeXml(QXmlStreamWriter &writer, bool allColumns);
    void writeXml(QModelIndex index, QXmlStreamWriter &writer, bool allColumns);
    QList<QVariant> toOfflineLines();
    bool hasMoreDescendantsThan(int n, QModelIndex &index);
    bool anyChildHasDebugInfo(QModelIndex index);
    bool isAllNodesExpanded(QModelIndex index);
    void setAllNodesExpanded(QModelIndex index, bool expanded);
    // The expansion memory's walk, for tests; `restore` picks restoring.
    void smoketest_storedExpandedStatus(QModelIndex index, const QString &path,
                                        QSet<QString> &seen, QMap<QString, bool> &expanded,
                                        QString &selected, bool restore);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void changeFrame(int frame);
    void changeThread(ThreadIndex threadIndex);
    void changeProcess(QString name, ProcessIndex processIndex);
    void addGroup(const QString &name, const CompactSet<int> &indexes);
    void beginBatchExpand();
    void endBatchExpand(const QModelIndex &index);

public slots:
    virtual void setPsvData(PSVModelItem *model, bool allRanks = true);
    void changeColumnVisibility(int column, bool visible);
    void copyToClipboard();
    void exportToFile();
    void createGroupFromCurrentItem();
    void updateTabTitle();
    QString toString(bool csv = false, bool all_columns = false);

protected slots:
    void toggleColumnVisibility(int column);
    virtual void setSensibleExpansion(QModelIndex index = QModelIndex());
    virtual void createGroupFromMenuItem();

private slots:
    void clickedShowChildren();
    void clickedHideChildren();
    void disableItemSpecificMenuActions();
    void delayedExportToFile();
    void copyToClipboardNow();
    void displayContextMenuInHeader(QPoint pos);

public:
    virtual QList<QStringList> toStringLines(bool allColumns, bool csv, bool useRankString,
                                             bool offline);
    using LineSink = std::function<void(const QStringList &)>;
    // The lines of toStringLines handed to the sink one by one as they are
    // made, so a large tree's text needs no list of all its lines.
    virtual void writeStringLines(bool allColumns, bool csv, bool useRankString, bool offline,
                                  const LineSink &sink);
    // Appends the text of toString: the lines of writeStringLines as
    // FileUtil::appendRow writes them.
    virtual void writeText(QString &text, bool csv, bool allColumns);
    virtual QString getTabTitle();
    virtual void clear();
    virtual void updateModel(bool) {}
    virtual void populateContextMenu(QMenu &, const PSVModelItem *) {}
    virtual void itemSelected(const QModelIndex &) {}
    virtual void writePsvRowAsXml(const PSVModelItem *, QXmlStreamWriter &) {}
    virtual void writeExtraXml(QModelIndex, QXmlStreamWriter &, bool) {}
    virtual int indexOfRankColumn() { return -1; }
    virtual QString rankString(const QModelIndex &index);
    virtual void updateModelNow(bool, PSVActorAction *action);
    virtual void toStringLines(QModelIndex index, QList<QStringList> &lines, int depth,
                               bool allColumns, bool csv, bool useRankString, bool offline);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private:
    void restartClickTimer();
    bool debugInfoBelow(const QModelIndex &index);
    void showExportError(const QString &text);

    ParallelStackViewItemDelegate mDelegate;
    ParallelStackViewModel *mModel;
    OpenMemory *mMemory;
    QMenu mMenu;
    QPersistentModelIndex mMenuIndex;
    QPersistentModelIndex mMenuRowIndex;
    QList<QAction *> mItemSpecificActions;
    qint64 mLastClickMs = -1;
    bool mHeaderMenu = false;
    // Debug information below each row, filled once per expansion pass.
    QHash<const void *, bool> mDebugInfoBelow;
    // Context of the connections to pending exports; destroyed with the
    // view's own members, so no export reports into a view being destroyed.
    QObject mActionReceiver;
};

Q_DECLARE_METATYPE(ParallelStackView::ExportFormat)
