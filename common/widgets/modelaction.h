#pragma once

#include <QAction>
#include <QModelIndex>

class QAbstractItemModel;
class QItemSelectionModel;

// An action that follows a view's selection: enabled while it applies to the
// current item, and reporting that item when triggered.
class ModelAction : public QAction
{
    Q_OBJECT

public:
    ModelAction(QItemSelectionModel *selectionModel, QObject *parent);
    ModelAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    ModelAction(QItemSelectionModel *selectionModel, const QIcon &icon, const QString &text,
                QObject *parent);

    QItemSelectionModel *selectionModel() const { return mSelectionModel; }
    // Applies while the selection model has a selection; the index is not
    // looked at here.
    virtual bool isApplicable(const QModelIndex &index) const;

signals:
    void triggered(const QModelIndex &index, bool checked = false);

protected slots:
    virtual void onSelectionChanged();

private slots:
    void onTriggered(bool checked = false);

private:
    void init();
    QModelIndex currentIndex() const;

    QItemSelectionModel *mSelectionModel;
};

// A model action for top-level items only.
class TopLevelModelAction : public ModelAction
{
public:
    using ModelAction::ModelAction;

    bool isApplicable(const QModelIndex &index) const override;
};

// An action enabled exactly while its model has rows.
class NonEmptyModelAction : public QAction
{
    Q_OBJECT

public:
    NonEmptyModelAction(QAbstractItemModel *model, QObject *parent);
    NonEmptyModelAction(QAbstractItemModel *model, const QString &text, QObject *parent);
    NonEmptyModelAction(QAbstractItemModel *model, const QIcon &icon, const QString &text,
                        QObject *parent);

    QAbstractItemModel *model() const { return mModel; }

private slots:
    void onModelChanged();

private:
    void init();

    QAbstractItemModel *mModel;
};
