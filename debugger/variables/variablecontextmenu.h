#pragma once

#include "common/widgets/actions.h"

#include <QObject>
#include <QPointer>
#include <QString>

class LocalsController;
class LocalsUi;
class QModelIndex;
class VariableController;
class VariableUi;
class VariableView;

// The context menu entries that every variable pane starts from: edit the
// value, edit the type and language, copy the expression or the value, and
// view a row as a vector or in another print format. A pane's own menu adds
// its entries before or after these, found by their keys.
class VariableContextMenu : public QObject
{
    Q_OBJECT

public:
    static const QString EditValue; // "EditValue"
    static const QString EditType; // "EditType"
    static const QString CopyExpression; // "CopyExpression"
    static const QString CopyValue; // "CopyValue"
    static const QString ViewAs; // "ViewAs"

    VariableContextMenu(VariableUi *ui, VariableController *controller, VariableView *view,
                        QObject *parent = nullptr);

    // Null once they have gone.
    VariableController *controller() const;
    VariableView *view() const;
    VariableUi *ui() const { return mUi; }

    // New actions on each call, owned by the view and following its
    // selection.
    virtual Actions createActions() const;

public slots:
    void editValue(const QModelIndex &index);
    void editType(const QModelIndex &index);
    void viewAsVector(const QModelIndex &index);
    void copyExpression(const QModelIndex &index);
    void copyValue(const QModelIndex &index);
    // Sent by a ViewAsModeAction: shows the row in that action's mode.
    void viewAs(const QModelIndex &index);

private:
    VariableUi *mUi;
    QPointer<VariableController> mController;
    QPointer<VariableView> mView;
};

// The Locals pane's menu: the shared entries.
class LocalsContextMenu : public VariableContextMenu
{
    Q_OBJECT

public:
    LocalsContextMenu(LocalsUi *ui, LocalsController *controller, VariableView *view,
                      QObject *parent = nullptr);

    LocalsUi *ui() const;
    LocalsController *controller() const;
};
