#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QTreeView;

// Keeps a tree view's expanded items, current item and scroll position
// across a reset of its model. It saves on the model's "about to reset"
// signal and restores on its "reset done" signal (and, when the model has
// one, once more at an intermediate point).
//
// Items are known by the texts of column 0 on their path: "//main/x" is the
// child "x" of the top-level item "main". Equal siblings are told apart by
// their order, so they keep their own expansion while the order holds. Only
// top-level items and the children of expanded items are recorded.
class OpenMemory : public QObject
{
    Q_OBJECT

public:
    enum Action { Save = 0, Restore = 1 };

    explicit OpenMemory(QTreeView *view, QObject *parent = nullptr);

    // Signals in Qt's string form (SIGNAL()); the intermediate one may be
    // null.
    void setModel(QAbstractItemModel *model, const char *aboutToReset, const char *reset,
                  const char *intermediate = nullptr);
    QAbstractItemModel *model() const { return mModel; }

    // Set where the view opens no row by itself between a save and its
    // restore: a restore may then end once it has found every row to open
    // and the current row, so a large flat model costs no more than the rows
    // down to them. Off by default: a view that opens rows on its own needs
    // the whole walk to close them again.
    void setOnlyRestoreOpensRows(bool only) { mOnlyRestoreOpensRows = only; }

    // The walk behind saving and restoring, over the rows below `index`
    // whose key is `path`: with Save it records each row's expanded state in
    // `expanded` and the current row's key in `selected`; with Restore it
    // applies them. `seen` holds the keys already used, so that equal
    // siblings get keys of their own across calls too.
    void storedExpandedStatus(const QModelIndex &index, const QString &path,
                              QSet<QString> &seen, QMap<QString, bool> &expanded,
                              QString &selected, Action action);

public slots:
    // A second save before the restore keeps the first state.
    void saveDisplayState();
    // Restores once after a save; without a save it does nothing.
    void restoreDisplayState();
    // Restores and stays saved, so the final restore still runs.
    void interimRestoreDisplayState();

private:
    void restore();
    void walk(Action action);
    template<typename Map>
    void walkFrom(const QModelIndex &start, const QString &startKey, QSet<QString> *seen,
                  Map &expanded, QString &currentKey, Action action);

    QTreeView *mView;
    QPointer<QAbstractItemModel> mModel;
    QHash<QString, bool> mExpanded;
    QString mCurrentKey;
    int mHorizontalScroll = 0;
    int mVerticalScroll = 0;
    bool mSaved = false;
    bool mOnlyRestoreOpensRows = false;
};
