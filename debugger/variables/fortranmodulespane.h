#pragma once

#include "debugger/session/actorbase.h"

#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class FortranModule;
class FortranModulesPane;
class Action;
class KIVMainGUI;
class QEventLoop;
class QLabel;
class QMenu;
class VProcess;
struct VNodeVariables;

// Whether the user may ask for the module list again: only once a list was
// accepted, and while the current process of the current group is stopped.
class RescanControl
{
public:
    explicit RescanControl(bool rescanAllowed)
        : mRescanAllowed(rescanAllowed)
    {
    }
    virtual ~RescanControl() = default;

    void enableRescan(bool enable) { mRescanAllowed = enable; }
    bool isRescanAllowed() const;

private:
    bool mRescanAllowed;
};

// The tree of the modules pane, with the context menu that hands a module
// variable (by its evaluation name) to the other tools of the window.
class FortranModulesTree : public QTreeWidget, public RescanControl
{
    Q_OBJECT

public:
    explicit FortranModulesTree(FortranModulesPane *pane);

    QTreeWidgetItem *contextItem() const { return mContextItem; }

signals:
    void addToEvaluate(const QString &expression);
    void viewInMDA(QString expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);

public slots:
    void displayContextMenu(const QPoint &point);
    void onItemExpanded(QTreeWidgetItem *item);
    void addVarToEvaluate();
    void viewVarInMDA();
    void viewVarInCPC();
    void viewVarInCTC();

private:
    // Empty when the context item is not a variable.
    QString contextEvalName() const;

    FortranModulesPane *mPane;
    QTreeWidgetItem *mContextItem = nullptr;
    QMenu *mContextMenu;
};

// The "Fortran Modules" pane: the modules of the program as one process's
// debugger lists them, each opening (when first expanded) into its
// procedures and its module variables with their current values. Every
// request carries the pane's generation, which a rescan raises, and answers
// of an older generation are dropped. The pane starts hidden.
class FortranModulesPane : public QWidget, public ActorBase
{
    Q_OBJECT

public:
    // The host's handling of the answers: the window checks its session and
    // shows the pane's dock before it hands them to setModules and
    // addModuleEntries. Without one, the answers go to them directly.
    using ModulesReceiver
        = std::function<void(const QStringList &modules, unsigned int generation)>;
    using ModuleEntriesReceiver
        = std::function<void(const QString &module, const QStringList &procedures,
                             const QStringList &variables, unsigned int generation)>;

    // A null host accepts no module list unless receivers are set.
    FortranModulesPane(QWidget *parent, KIVMainGUI *controller);

    void setReceivers(ModulesReceiver modules, ModuleEntriesReceiver entries);

    unsigned int getCurrentGeneration() const { return mGeneration; }
    // A list of another generation is dropped; the list replaces the tree.
    void setModules(const QStringList &modules, unsigned int generation);
    void addModule(QTreeWidgetItem *parent, const QString &name);
    // For a module not in the tree, or of another generation, nothing.
    void addModuleEntries(const QString &module, const QStringList &procedures,
                          const QStringList &variables, unsigned int generation);
    void getModuleInfo(const QString &module, FortranModule *item);
    void processEvaluateList(const QStringList &names);

    // A JSON text of the module's rows: "variables" maps each variable's name
    // to its value, "procedures" lists the procedures' names. A collapsed
    // module is expanded first and its fetches waited for, at most
    // SnapshotWaitMs. Null when the tree has no such module (or loses it, or
    // the pane goes, during the wait).
    QString getFortranModulesSmoketest(const QString &module);
    static constexpr int SnapshotWaitMs = 5000;

    FortranModulesTree *tree() const { return mTree; }
    QString typeText() const;
    // The 16 by 16 picture of the root row, from the process-wide cache
    // (drawn again when the cache lost it).
    static QPixmap moduleIcon();

signals:
    void moduleFileClicked(const QString &fullPath);
    void moduleJumpToLine(int line);
    void addToEvaluate(const QString &expression);
    void viewInMDA(QString expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);
    void launchAssistant(QString helpPage);
    void updatedFortranModules();

public slots:
    void getModules(VProcess *process);
    void rescanModules();
    void updateValueWatcher();
    void setValue(VNodeVariables *record);
    void setType(QString type);
    void clear();
    void itemClicked(QTreeWidgetItem *item, int column);
    void triggerItemClicked();

private:
    friend class ModulesAction;
    friend class ModuleInfoAction;
    void receiveModules(const QStringList &modules, unsigned int generation);
    void receiveModuleEntries(const QString &module, const QStringList &procedures,
                              const QStringList &variables, unsigned int generation);
    // While a snapshot waits, the requests made since it began are kept
    // until their actions go; once none is left nothing more can come, and
    // the wait ends.
    void trackRequest(Action *action);
    void requestEnded(QObject *action);

    FortranModulesTree *mTree;
    QLabel *mTypeLabel;
    unsigned int mGeneration = 0;
    KIVMainGUI *mHost;
    ModulesReceiver mModulesReceiver;
    ModuleEntriesReceiver mEntriesReceiver;
    QObject mRequestTracker;
    QSet<QObject *> mWaitedRequests;
    QVector<QEventLoop *> mSnapshotWaits;
};
