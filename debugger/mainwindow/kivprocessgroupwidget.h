#pragma once

#include "common/config/saveable.h"
#include "common/plist/plistview.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/variables/cpcvariabledata.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class PListRow;
class QAction;
class QContextMenuEvent;
class QMenu;
class VProcessGroup;

using ProcessRank = int;
using ProcessIndex = int;
using ProcessRankSet = CompactSet<int>;

// The process groups panel: one row of process buttons per process group of
// the session, each process coloured by its state. Row 0 is the read-only
// group of all processes; every row is one session group of the same name,
// and every change to a row's name or members is passed on to that group.
// The panel is saved with the session under "Groups" and in group files
// ("*.kgf"); both hold the element its saveToXml writes.
class KIVProcessGroupWidget : public PListView, public Saveable
{
    Q_OBJECT

public:
    KIVProcessGroupWidget(QWidget *parent = nullptr, const char *name = nullptr);
    ~KIVProcessGroupWidget() override;

    // "User Defined n" with the next n that no row uses.
    QString getNewGroupName();
    // The name itself when no row has it; else "name (k)" with the first
    // free k from 2. An empty name gives a generated one.
    QString getNewGroupName(const QString &name);
    // Gives the row keyboard focus, selects its first item and announces it.
    void selectNewRow(const QString &name);

    int getItemByName(const QString &text) const override;
    QString getStateName(int state) override;
    // "(on host, pid n)", with the main thread's text when it has one; null
    // when no process has the rank.
    QString getExtraInfoText(int rank) const override;

    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override;
    void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) override;
    // What "Load groups..." does with the chosen file: its groups are made
    // over several turns of the event loop; isLoading() holds until then.
    void loadGroupFile(const QString &path);
    bool isLoading() const;
    // While set, loadFromXml loads a few groups at once as ever, but of
    // more only begins the load, as a file's load: the session's start then
    // runs it on over several turns with continueLoadFor.
    void setLoadsInSteps(bool on) { mLoadsInSteps = on; }
    // Runs the load under way for about the given time; true once none is.
    bool continueLoadFor(qint64 budgetMs);

    // Holds the view's layout back while a change of many rows runs, and
    // lays it out once at the end (nested holds end with the outermost).
    // A hold may outlive the panel.
    class LayoutHold
    {
    public:
        explicit LayoutHold(KIVProcessGroupWidget *panel);
        ~LayoutHold();
        LayoutHold(const LayoutHold &) = delete;
        LayoutHold &operator=(const LayoutHold &) = delete;

    private:
        QPointer<KIVProcessGroupWidget> mPanel;
    };

signals:
    void groupAdded();
    void groupDeleted();
    void groupRenamed();
    void groupAdded(VProcessGroup *group);
    void processAdded();
    void processRemoved();
    void processSelected(QString group, ProcessIndex index);
    void jumpToCode();
    // Posted through the event loop when the panel's full height changed.
    void sizesChanged();
    void launchAssistant(QString page);

public slots:
    void doUpdate();
    void reset();
    // The name as given; the row takes the next palette colour.
    void addGroup(const QString &name, bool readOnly = false, bool autoAdded = false);
    // The name made unique first.
    void addGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded = false);
    void addGroupAndSetCurrent(const QString &name, const ProcessRankSet &ranks);
    void addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks,
                           bool autoAdded = false);
    // One group per rank-set text, of the session's ranks it names.
    void addGroups(const QStringList &groups);
    // One group per compared value, named after the value.
    void addGroups(const QList<CPCVariableData> &groups);
    // By position in the session's process table; nothing for an empty or
    // missing entry.
    void addProcess(const QString &name, int index);
    void removeProcess(const QString &name, int index);
    void addProcesses(const QString &name, const ProcessRankSet &ranks);
    void processStopped(int index);
    void processPlayed(int index);
    void processFinished(int index);
    void processesStopped(const ProcessRankSet &ranks);
    void processesPlayed(const ProcessRankSet &ranks);
    void processesFinished(const ProcessRankSet &ranks);
    void setHighlight(const QString &name);
    // Selects the process in the row without announcing the selection.
    void select(const QString &name, int index);
    void setMinimalView(bool on);
    bool isMinimalView() const;
    void menuAddGroup();
    void setSizes(bool refresh = false) override;
    bool isRanksChanged() const { return mRanksChanged; }
    QString manualRanksExpression() const { return mManualRanksExpression; }
    void setRanksChanged(bool changed, const QString &expression);
    void displayMenu(PListRow *row, int processClicked, QPoint position) override;
    void doubleClick(PListRow *row) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void addedGroup(const QString &name);
    void removedGroup(const QString &name);
    void renamedGroup(const QString &oldName, const QString &newName);
    void addedProcess(const QString &name, int rank);
    void addedProcesses(const QString &name, const ProcessSet &ranks);
    void removedProcess(const QString &name, int rank);
    void removedProcesses(const QString &name, const ProcessSet &ranks);
    void singleItemSelected(const QString &name, int rank);
    void nomenclatureChanged();

    void menuJumpToCode();
    void menuDeleteFromGroup();
    void menuCloneGroup();
    void menuCreateWithState(QAction *action);
    void menuAddComplement(QAction *action);
    void menuEditGroup();
    void menuRenameGroup();
    void menuDeleteGroup();
    void menuChangeGroupColour();
    void menuSaveGroups();
    void menuLoadGroups();
    void continueLoad();

private:
    // The steps of a load, in order: the breakpoints are taken off and every
    // row but the first removed; each child of the element is read; rows
    // left empty go, the counts, the view mode and the selection are set and
    // the breakpoints set again.
    struct GroupLoad
    {
        QDomDocument document; // holds the element of a load from a file
        QDomElement next;
        ProcessSet all;
        int processCount = 0;
        bool withGroups = false;
        bool removing = false; // the rows of before are still going
        QPointer<BreakpointModel> breakpoints;
        QString breakpointText;
        int count = 1;
        QString view;
    };

    // A new row of the name and ranks, selected, with one processAdded.
    void makeGroup(const QString &name, const ProcessRankSet &ranks);
    void setProcessState(int index, int state);
    // The row's colours (and its session group's) from a normal colour.
    void applyGroupColour(const QString &name, const QColor &color);
    void buildGroupEntries(QMenu *menu, bool noGroup, bool readOnly);
    bool isNoGroup() const;
    // The modal group dialog over a new group or (with a row) an edit of it;
    // false when it was rejected or the panel went meanwhile.
    bool runGroupDialog(const QString &name, PListRow *editedRow, PListRow *fromRow,
                        QString *chosenName, ProcessRankSet *chosenRanks);
    void readGroup(const QDomElement &group, const ProcessSet &all, int processCount);
    void beginLoad(const QDomElement &element);
    bool runLoad(qint64 budgetMs);
    void finishLoad();
    void abandonLoad();
    void releaseLayoutHold();
    // The session group of the name, the last one asked for kept at hand.
    VProcessGroup *sessionGroup(const QString &name);

    bool mUpdating = false;
    QMenu *mContextMenu = nullptr;
    QMenu *mComplementMenu = nullptr;
    QMenu *mStateMenu = nullptr;
    QString mMenuGroupName;
    QString mManualRanksExpression;
    int mMenuItem = -1;
    int lastMaximumHeight = -1;
    bool mRanksChanged = false;
    int mLayoutHolds = 0;
    bool mLayoutDue = false;
    bool mRepaintDue = false;
    int mResets = 0;
    std::unique_ptr<GroupLoad> mLoad;
    bool mLoadsInSteps = false;
    QPointer<VProcessGroup> mLastGroup;

    // Shared by every panel; GUI thread only.
    static int groupColorCount;
    static int userGroupCount;
};
