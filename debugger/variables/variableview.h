#pragma once

#include <QPointer>
#include <QTreeView>

class ConfigAction;
class OpenMemory;
class VariableModel;
class VariableUi;

// The tree of a variable pane: names in column 0, values in column 1. It
// keeps expanded rows and scroll positions across the model's refreshes,
// refreshes only while it is shown (a refresh asked for while hidden waits
// for the next show), hands double-clicked rows to its pane instead of
// editing cells, and lets a click on the name header flip the pane's sort
// setting. Each pane says, through ui(), what its edits do.
class VariableView : public QTreeView
{
    Q_OBJECT

public:
    explicit VariableView(QWidget *parent = nullptr);
    ~VariableView() override;

    void setModel(VariableModel *model);
    // A model that is not a VariableModel is shown, but nothing is kept
    // across its resets.
    void setModel(QAbstractItemModel *model) override;
    VariableModel *model() const;

    virtual VariableUi *ui() const = 0;

    // Null without a current row.
    QString currentVariableName() const;
    QString currentExpression() const;

    // -1 gives the name column 60 % of the view's width; other negative
    // widths change nothing.
    void resizeVariableNameColumn(int width);
    int variablesNameColumnWidth() const;

    // The tree then sorts nothing itself: a click on the name header flips
    // the setting behind the action, and the model sorts from it.
    void connectHeaderToSortAction(ConfigAction *action);

    using QTreeView::edit;

public slots:
    void refresh();
    // Fetches the busy rows again, or refreshes in full when a refresh is
    // still waiting for the view to be shown.
    void refreshBusy();
    void headerClicked(int column);

protected:
    bool event(QEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    OpenMemory *mOpenMemory;
    bool mRefreshPending = true;
    QPointer<ConfigAction> mSortAction;
    // A show, a hide and a show again before the event loop runs would
    // otherwise queue two refreshes.
    bool mRefreshQueued = false;
};
