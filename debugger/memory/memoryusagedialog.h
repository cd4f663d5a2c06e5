#pragma once

#include "common/utils/compactset.h"

#include <QDialog>
#include <QPointer>

class Action;
class Command;
class MemoryUsageResponse;
class QLabel;
class QTreeWidget;
class Response;

// The "Current Memory Usage" window: the heap memory the processes of the
// current group hold now, one row per process with its allocation sites
// beneath. It asks the processes itself (refreshData) and shows the merged
// answer when every asked rank has answered.
class MemoryUsageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MemoryUsageDialog(QWidget *parent);
    ~MemoryUsageDialog() override;

    // The ranks the last request went to.
    const CompactSet<int> &requestedRanks() const { return mRequested; }

signals:
    void jump(QString file, int line);
    void launchAssistant(QString page);
    void sendExpressionToCTC(const QString &expression);
    void sendExpressionToCPC(const QString &expression);

public slots:
    // Asks the current group's unfinished processes for their memory usage;
    // an earlier request still under way is dropped.
    void refreshData();
    // Fills the table from the answer; null empties it.
    void memoryUsageResult(const MemoryUsageResponse *usage);

private slots:
    void usageReceived(Command *command, Response *response);

private:
    QTreeWidget *mAllocationsList = nullptr;
    QLabel *mStatus = nullptr;
    QPointer<Action> mPending;
    CompactSet<int> mRequested;
};
