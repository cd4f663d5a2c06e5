#pragma once

#include <QItemSelectionModel>
#include <QTreeWidget>

// A selection model that ignores selection requests while read only; the
// current index still moves.
class ReadOnlySelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit ReadOnlySelectionModel(QAbstractItemModel *model, QObject *parent = nullptr);

    bool isReadOnly() const { return mReadOnly; }
    void setReadOnly(bool readOnly) { mReadOnly = readOnly; }

public slots:
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection,
                QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void reset() override;

private:
    bool mReadOnly = true;
};

// A tree whose selection the user's clicks cannot change. The program turns
// the freeze off, sets the current item and turns it on again.
class ReadOnlySelectionTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ReadOnlySelectionTreeWidget(QWidget *parent = nullptr);

    void setSelectionReadOnly(bool readOnly);
    bool isSelectionReadOnly() const;

private:
    ReadOnlySelectionModel *mSelectionModel;
};
