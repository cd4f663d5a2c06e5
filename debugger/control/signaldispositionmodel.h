#pragma once

#include "common/utils/debuggersignal.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QStyledItemDelegate>
#include <QVector>

// The signals of the dispositions dialog, one row each: short name,
// description and the action the debugger takes. The table holds an entry
// ("ignore" or "stop") only for a signal whose action is not its default.
// SIGINT and SIGTRAP belong to the debugger and cannot be changed.
class SignalDispositionModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, DescriptionColumn = 1, ActionColumn = 2 };

    SignalDispositionModel(const QVector<Signal> &signalList, QObject *parent);

    void setDispositions(const QMap<QString, QString> &dispositions);
    const QMap<QString, QString> &dispositions() const { return mDispositions; }
    const Signal &signalAt(int row) const { return mSignals.at(row); }

    // "Ignore", "Stop" or "Default (<default disposition>)".
    QString actionText(int row) const;
    static QString defaultText(const Signal &signal);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Signal order for the names: named signals alphabetically, then the
    // numbered ones (SIG34, SIG40) by number. Rows of one action keep that
    // order when sorted by action.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    bool isValidRow(const QModelIndex &index) const;

    QVector<Signal> mSignals;
    QMap<QString, QString> mDispositions;
};

// The Action column's editor: a combo box of the default, "Ignore" and
// "Stop".
class SignalDispositionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SignalDispositionDelegate(QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
