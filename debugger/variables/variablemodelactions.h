#pragma once

#include "common/widgets/modelaction.h"
#include "debugger/variables/viewmode.h"

#include <QPointer>

class VariableModel;

// Menu actions of the variable panes that enable themselves from the row
// under the view's current index. A row whose model is not a variable model
// is one they do not apply to.

// Applies to a row with a value.
class ValueAction : public ModelAction
{
    Q_OBJECT

public:
    ValueAction(QItemSelectionModel *selectionModel, QObject *parent);
    ValueAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    ValueAction(QItemSelectionModel *selectionModel, const QIcon &icon, const QString &text,
                QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;
};

// Applies to a row whose cell in the given column may be edited and whose
// value the debugger can set: a plain number, character or address, or any
// Python value.
class EditableItemAction : public ModelAction
{
    Q_OBJECT

public:
    EditableItemAction(int column, QItemSelectionModel *selectionModel, QObject *parent);
    EditableItemAction(int column, QItemSelectionModel *selectionModel, const QString &text,
                       QObject *parent);
    EditableItemAction(int column, QItemSelectionModel *selectionModel, const QIcon &icon,
                       const QString &text, QObject *parent);

    int column() const { return mColumn; }
    bool isApplicable(const QModelIndex &index) const override;

private:
    int mColumn;
};

// Applies to any row but a Python one, whose type cannot be changed.
class EditableTypeItemAction : public ModelAction
{
    Q_OBJECT

public:
    EditableTypeItemAction(QItemSelectionModel *selectionModel, QObject *parent);
    EditableTypeItemAction(QItemSelectionModel *selectionModel, const QString &text,
                           QObject *parent);
    EditableTypeItemAction(QItemSelectionModel *selectionModel, const QIcon &icon,
                           const QString &text, QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;
};

// Applies to a row with a scalar value, not of Python.
class ScalarValueAction : public ModelAction
{
    Q_OBJECT

public:
    ScalarValueAction(QItemSelectionModel *selectionModel, QObject *parent);
    ScalarValueAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    ScalarValueAction(QItemSelectionModel *selectionModel, const QIcon &icon, const QString &text,
                      QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;
};

// Shows a scalar in one print format; checked while the current row is
// shown in it (the default format without a current row).
class ViewAsModeAction : public ScalarValueAction
{
    Q_OBJECT

public:
    ViewAsModeAction(ViewMode mode, QItemSelectionModel *selectionModel, QObject *parent);
    ViewAsModeAction(ViewMode mode, QItemSelectionModel *selectionModel, const QString &text,
                     QObject *parent);
    ViewAsModeAction(ViewMode mode, QItemSelectionModel *selectionModel, const QIcon &icon,
                     const QString &text, QObject *parent);

    ViewMode mode() const { return mMode; }

protected slots:
    void onSelectionChanged() override;

private:
    ViewMode mMode;
};

// Shows a C or C++ pointer as a vector of elements; checked while the
// current row has a vector length, also right after a length was set.
class ViewAsVectorAction : public ValueAction
{
    Q_OBJECT

public:
    ViewAsVectorAction(VariableModel *model, QItemSelectionModel *selectionModel, QObject *parent);
    ViewAsVectorAction(VariableModel *model, QItemSelectionModel *selectionModel,
                       const QString &text, QObject *parent);
    ViewAsVectorAction(VariableModel *model, QItemSelectionModel *selectionModel, const QIcon &icon,
                       const QString &text, QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;

public slots:
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

protected slots:
    void onSelectionChanged() override;

private:
    void init(VariableModel *model);
    void checkFromCurrentItem();
};

// The entry of a submenu: applies while any entry of the submenu does. It
// must be made after the entries, so that it hears of a selection change
// after them, and told to look again once its submenu is set.
class ViewAsMenuAction : public ModelAction
{
    Q_OBJECT

public:
    using ModelAction::onSelectionChanged;

    ViewAsMenuAction(QItemSelectionModel *selectionModel, QObject *parent);
    ViewAsMenuAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    ViewAsMenuAction(QItemSelectionModel *selectionModel, const QIcon &icon, const QString &text,
                     QObject *parent);

    bool isApplicable(const QModelIndex &index) const override;
};
