#pragma once

#include "common/dialogs/sessiondialogforms.h"
#include "common/dialogs/sessionquestions.h"
#include "common/run/jobdata.h"
#include "common/utils/attachlist.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class BackgroundTaskProgress;
class JobDisplay;
class QTreeWidgetItem;

// Chooses running processes to attach to, on this host and on the checked
// hosts of the configuration. A scan of the hosts (a background task) fills
// two pages: the MPI jobs found, each with a rank-subset editor, and a tree
// of every process with a name filter and free selection. The attach button
// builds the chosen and the entire-job lists, stores the GPU choice, emits
// attachClicked() and closes. The main window keeps one for its life.
class AttachDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AttachDialog(QWidget *parent = nullptr, const char *name = nullptr,
                          bool modal = false, Qt::WindowFlags flags = {});
    ~AttachDialog() override;

    const AttachList &getAttachList() const { return mAttachList; }
    const AttachList &getEntireJobAttachList() const { return mEntireJobAttachList; }
    virtual QString getAppName();

    SessionQuestions &questions() { return mQuestions; }
    // The widget tree, for the owner's tests and the main window.
    const Ui::AttachDialog &form() const { return *ui; }
    const AttachList &processList() const { return mProcessList; }
    const QHash<QString, JobData> &jobs() const { return mJobs; }
    bool isScanning() const { return mScanProgress != nullptr; }
    BackgroundTaskProgress *scanProgress() const { return mScanProgress; }

public slots:
    virtual void setAppName(const QString &name);
    virtual void setFilter(const QString &path);
    virtual void startScan();
    virtual void applyFilter();
    virtual void removeSelected();
    virtual void chooseAppProcesses();
    virtual void clearSelection();
    virtual void invertSelection();
    virtual void setRunning(bool running);
    virtual void configChanged();
    virtual void updateProcessesPageAttachText();
    virtual void updateJobsPageAttachText();
    virtual void scanComplete(const QVariant &result, bool success);
    virtual void nodeComplete(const QVariant &result);

    void itemClicked(QTreeWidgetItem *item, int column);
    void itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_mChangeConfig_clicked();
    void on_mJobToolBox_currentChanged(int index);
    void on_mTabWidget_currentChanged(int index);
    void on_mAttachButton_clicked();
    void editHostsButtonClicked();
    void cancelScan();
    void rescan();
    void delayedRescan();
    void helpNodeTimeoutButtonClicked();
    void updateScanButtonStates();
    void on_helpPushButton_clicked();

signals:
    void showing();
    void hiding();
    void attachClicked();
    void showOptions();
    void launchAssistant(const QString &page);
    void scanCancelled();
    void scanCompleted();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Jobs page.
    void clearJobs();
    void showJobsSearching();
    void showJobsNothing();
    void updateJobsPage();
    void updateJobsSubsetEdit();
    void setAttachListFromJobsPage();
    // Processes page.
    void updateProcessesPage();
    void setAttachListFromProcessesPage();
    // Scan.
    // Ends a scan that could not start, saying why in the status line.
    void cannotScan(const QString &reason);
    void nodeTimeout(const QStringList &failed);
    void removeDuplicatesFromList();
    void buildJobsList();
    void endScanTiming();
    void restoreCursor();

    bool onScannablePage() const;
    const JobData *currentJob() const;

    QHash<QString, QTreeWidgetItem *> mItems;
    QHash<QString, JobData> mJobs;
    bool mRunning = false;
    AttachList mProcessList;
    AttachList mAttachList;
    AttachList mEntireJobAttachList;
    std::vector<JobDisplay *> mJobDisplays; // owned through the tool box pages
    BackgroundTaskProgress *mScanProgress = nullptr;
    std::unique_ptr<Ui::AttachDialog> ui;
    bool mAttachable = false;
    bool mBusyCursorSet = false;
    QSet<QString> mStalePages;
    bool mSwitchToProcessesIfNoJobs = true;
    bool mCheckHostsFile = true;
    bool mScanTimed = false;
    // Hosts the running or last scan was given.
    int mScannedHostCount = 0;
    QMetaObject::Connection mRescanConnection;
    // The scan's status texts shown below the tabs.
    QMetaObject::Connection mStatusConnection;
    // This machine's own name as the portal host reports it; "localhost"
    // and this name are one host.
    QString mLocalHostName;
    SessionQuestions mQuestions;
};
