#pragma once

#include "common/utils/compactset.h"

#include <QDialog>
#include <QPointer>

class Action;
class Command;
class MemoryStatisticsResponse;
class QLabel;
class QTableWidget;
class Response;

// The "Overall Memory Stats" window: heap statistics per process of the
// current group and their total, asked for by refreshData.
class MemoryStatistics : public QDialog
{
    Q_OBJECT

public:
    explicit MemoryStatistics(QWidget *parent);
    ~MemoryStatistics() override;

    const CompactSet<int> &requestedRanks() const { return mRequested; }

signals:
    void launchAssistant(QString page);

public slots:
    // Asks the current group's unfinished processes; an earlier request
    // still under way is dropped.
    void refreshData();
    // One row per process, then "Total"; null empties the table.
    void addData(const MemoryStatisticsResponse *statistics);

private slots:
    void statisticsReceived(Command *command, Response *response);

private:
    QTableWidget *mTable = nullptr;
    QLabel *mStatus = nullptr;
    QPointer<Action> mPending;
    CompactSet<int> mRequested;
};
