#pragma once

#include "common/widgets/actions.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodelactions.h"

#include <QObject>
#include <QPointer>

class ConfigAction;
class KIVVariableController;
class KIVVariableUi;
class QModelIndex;
class VariableContextMenu;
class VariableModel;
class VariableView;

// Applies while the selection model has a selection, in group mode of a job
// of more than one process.
class CompareAcrossProcessesAction : public ModelAction
{
    Q_OBJECT

public:
    CompareAcrossProcessesAction(QItemSelectionModel *selectionModel, const QString &text,
                                 QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;
};

// Applies to a row with a value while memory debugging is on for the
// session; disabled until the first selection change.
class MemoryDebuggingAction : public ValueAction
{
    Q_OBJECT

public:
    MemoryDebuggingAction(QItemSelectionModel *selectionModel, QObject *parent);
    MemoryDebuggingAction(QItemSelectionModel *selectionModel, const QString &text,
                          QObject *parent);
    MemoryDebuggingAction(QItemSelectionModel *selectionModel, const QIcon &icon,
                          const QString &text, QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;

public slots:
    void onOptionChanged();

private:
    void listen();
};

// Applies to a row with a value whose language is not Python; looks again
// after every refresh of the model.
class ViewArrayAction : public ValueAction
{
    Q_OBJECT

public:
    ViewArrayAction(VariableModel *model, QItemSelectionModel *selectionModel, const QString &text,
                    QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;

public slots:
    void modelRefreshed();
};

// The debugger's entries of a variable pane's menu around the generic ones
// of its peer: add a watchpoint, view as an array, compare across processes
// or threads, pointer details, find in files, and the sort setting. Each
// entry hands the current row's expression to the pane's UI.
class KIVVariableContextMenu : public QObject
{
    Q_OBJECT

public:
    KIVVariableContextMenu(VariableContextMenu *peer, KIVVariableUi *ui,
                           KIVVariableController *controller, VariableView *view, QObject *parent);
    // Makes a generic VariableContextMenu peer.
    KIVVariableContextMenu(KIVVariableUi *ui, KIVVariableController *controller, VariableView *view,
                           QObject *parent);

    VariableContextMenu *peer() const { return mPeer; }
    KIVVariableUi *ui() const;
    KIVVariableController *controller() const;
    // Null until createActions.
    ConfigAction *getSortAction() const;

    // New actions on each call, owned by the view.
    virtual Actions createActions();

    // A pane's menu is its view's own actions, in the menu's order.
    static void addActionsTo(VariableView *view, const Actions &actions);
    // Adds the menu's actions to the view and ties a click on the header of
    // the name column to the sort entry.
    static void installOn(VariableView *view, KIVVariableContextMenu *menu);

public slots:
    void addWatchpoint(const QModelIndex &index);
    void viewArray(const QModelIndex &index);
    void compareAcrossProcesses(const QModelIndex &index);
    void compareAcrossThreads(const QModelIndex &index);
    void viewPointerDetails(const QModelIndex &index);
    void findVariableInFiles(const QModelIndex &index);

protected:
    // The expression options of the menu's entries.
    static constexpr int WithoutViewMode =
        VariableItem::IncludeItemSettings | VariableItem::ExcludeViewMode;
    static constexpr int ForArrays = WithoutViewMode | VariableItem::ParenthesiseLastCast;

    // The row's expression with the given options; null without a row.
    QString expressionAt(const QModelIndex &index, int options) const;
    VariableView *view() const { return mView; }

private:
    VariableContextMenu *mPeer;
    QPointer<KIVVariableUi> mUi;
    QPointer<KIVVariableController> mController;
    QPointer<VariableView> mView;
    QPointer<ConfigAction> mSortAction;
};
