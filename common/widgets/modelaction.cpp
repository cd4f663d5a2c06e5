/*
 * Keeps actions enabled or disabled in step with a model. ModelAction asks isApplicable about the
 * current index after each selection change and sends that index along when triggered; a subclass
 * narrows the rule by overriding isApplicable. NonEmptyModelAction instead follows row insertion,
 * removal and reset. Both keep plain pointers to models they do not own, and init comes after the
 * members are set because it uses them.
 */
#include "common/widgets/modelaction.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QMenu>

ModelAction::ModelAction(QItemSelectionModel *selectionModel, QObject *parent)
    : QAction(parent)
    , mSelectionModel(selectionModel)
{
    init();
}

ModelAction::ModelAction(QItemSelectionModel *selectionModel, const QString &text,
                         QObject *parent)
    : QAction(text, parent)
    , mSelectionModel(selectionModel)
{
    init();
}

ModelAction::ModelAction(QItemSelectionModel *selectionModel, const QIcon &icon,
                         const QString &text, QObject *parent)
    : QAction(icon, text, parent)
    , mSelectionModel(selectionModel)
{
    init();
}

void ModelAction::init()
{
    // The qualified name picks the base class signal; onTriggered then emits this class's signal
    // of the same name, with the index added.
    connect(this, &QAction::triggered, this, &ModelAction::onTriggered);
    // Without a selection model nothing is connected, and the base rule leaves the action
    // disabled.
    if (mSelectionModel)
        connect(mSelectionModel, &QItemSelectionModel::selectionChanged, this,
                &ModelAction::onSelectionChanged);
    // Called from the constructor: a subclass's rule applies from the first
    // selection change on.
    onSelectionChanged();
}

QModelIndex ModelAction::currentIndex() const
{
    return mSelectionModel ? mSelectionModel->currentIndex() : QModelIndex();
}

bool ModelAction::isApplicable(const QModelIndex &) const
{
    return mSelectionModel && mSelectionModel->hasSelection();
}

void ModelAction::onSelectionChanged()
{
    const bool applicable = isApplicable(currentIndex());
    setEnabled(applicable);
    // A menu attached later is not touched until the next selection change.
    if (QMenu *submenu = menu())
        submenu->setEnabled(applicable);
}

void ModelAction::onTriggered(bool checked)
{
    emit triggered(currentIndex(), checked);
}

bool TopLevelModelAction::isApplicable(const QModelIndex &index) const
{
    // There can be a selection without a valid current index, and an invalid index has no valid
    // parent either, so validity is tested on its own.
    return ModelAction::isApplicable(index) && index.isValid() && !index.parent().isValid();
}

NonEmptyModelAction::NonEmptyModelAction(QAbstractItemModel *model, QObject *parent)
    : QAction(parent)
    , mModel(model)
{
    init();
}

NonEmptyModelAction::NonEmptyModelAction(QAbstractItemModel *model, const QString &text,
                                         QObject *parent)
    : QAction(text, parent)
    , mModel(model)
{
    init();
}

NonEmptyModelAction::NonEmptyModelAction(QAbstractItemModel *model, const QIcon &icon,
                                         const QString &text, QObject *parent)
    : QAction(icon, text, parent)
    , mModel(model)
{
    init();
}

void NonEmptyModelAction::init()
{
    // The model must not be null: it is used here and in onModelChanged without a test.
    connect(mModel, &QAbstractItemModel::rowsInserted, this, &NonEmptyModelAction::onModelChanged);
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, &NonEmptyModelAction::onModelChanged);
    connect(mModel, &QAbstractItemModel::modelReset, this, &NonEmptyModelAction::onModelChanged);
    onModelChanged();
}

void NonEmptyModelAction::onModelChanged()
{
    // Called without a parent index, rowCount counts top-level rows.
    setEnabled(mModel->rowCount() > 0);
}
