#pragma once

#include "common/protocol/typesafeindex.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
class ReadOnlySelectionTreeWidget;

// One thread of a process whose threads are stepped one at a time.
struct ExecuteThreadsInfo
{
    enum ExecuteThreadsState : int { Playing = 0, Done = 1, Skipped = 2 };

    TypesafeIndex<ThreadUniqueIdTag> uniqueId = TypesafeIndex<ThreadUniqueIdTag>::INVALID;
    TypesafeIndex<ThreadDisplayIdTag> displayId = TypesafeIndex<ThreadDisplayIdTag>::INVALID;
    ExecuteThreadsState status = Playing;
    // How often the try-later timer acted on this thread.
    int retries = 0;
    // The thread's row, owned by the list; null until the row exists.
    QTreeWidgetItem *item = nullptr;
};

// The form of the thread stepping dialog and its rows, one per thread, kept
// by unique id. The buttons are left to the procedure that drives them.
class ExecuteThreadsDialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit ExecuteThreadsDialogBase(QWidget *parent = nullptr);
    ~ExecuteThreadsDialogBase() override;

    // Stores the threads not yet known and gives a row to each stored thread
    // without one; the first handed thread becomes current when no row is.
    virtual void updateThreadListWidget(const QList<ExecuteThreadsInfo> &threads);
    virtual void setThreadDone(TypesafeIndex<ThreadUniqueIdTag> uniqueId);
    virtual void setThreadSkipped(TypesafeIndex<ThreadUniqueIdTag> uniqueId);
    // The row goes to the bottom, "waiting" again; the info stays.
    virtual void moveThreadToEnd(TypesafeIndex<ThreadUniqueIdTag> uniqueId);
    // The thread plays: its row is selected and the label names it.
    virtual void setCurrentThread(TypesafeIndex<ThreadUniqueIdTag> uniqueId);

    // Null for a thread never stored.
    ExecuteThreadsInfo *getThreadInfo(TypesafeIndex<ThreadUniqueIdTag> uniqueId);

signals:
    void launchAssistant(const QString &page);

protected slots:
    virtual void skipClicked() = 0;
    virtual void tryLaterClicked() = 0;
    virtual void skipAllClicked() = 0;

protected:
    void setThreadStatus(TypesafeIndex<ThreadUniqueIdTag> uniqueId,
                         ExecuteThreadsInfo::ExecuteThreadsState status, const QString &text);
    const QMap<TypesafeIndex<ThreadUniqueIdTag>, ExecuteThreadsInfo> &threadInfos() const
    {
        return mThreadInfos;
    }

    QLabel *mVerboseLabel = nullptr;
    ReadOnlySelectionTreeWidget *mTreeWidget = nullptr;
    QPushButton *mHelpButton = nullptr;
    QPushButton *mSkipButton = nullptr;
    QPushButton *mTryLaterButton = nullptr;
    QPushButton *mSkipAllButton = nullptr;
    // The label as the form sets it; "X" stands for the thread's number.
    QString statusTemplate;

private:
    QTreeWidgetItem *appendRow(const ExecuteThreadsInfo &info, const QString &status);
    QString threadText(const ExecuteThreadsInfo &info) const;
    // The paradigm's word for a thread may change with the session.
    void retitleRows();

    QMap<TypesafeIndex<ThreadUniqueIdTag>, ExecuteThreadsInfo> mThreadInfos;
};
