#pragma once

#include <QMenu>

class LUMMainGUI;
class QAction;

// The profiler's "&File" menu: the profile commands of the controller, the
// source editor's file actions, the build and version-control actions, the
// options, the CPU metric configuration and Quit. The profile entries follow
// the window's phase: save, export, close and restart only while a profile
// is explored; loading only without a session starting or running, a load
// under way, the run dialog open, or Brisk Launch mode; the metric
// configuration only before a session or a profile.
class LUMFileMenu : public QMenu
{
    Q_OBJECT

public:
    LUMFileMenu(LUMMainGUI *controller, bool briskLaunch, QWidget *parent);
    ~LUMFileMenu() override;

    void updateMenuItems();

    QAction *loadAction() const { return mLoadAction; }
    QAction *saveAction() const { return mSaveAction; }
    QAction *exportJsonAction() const { return mExportJsonAction; }
    QAction *closeAction() const { return mCloseAction; }
    QAction *restartAction() const { return mRestartAction; }
    QAction *optionsAction() const { return mOptionsAction; }
    QAction *cpuMetricsAction() const { return mCpuMetricsAction; }
    QAction *quitAction() const { return mQuitAction; }

public slots:
    void sessionInitiating();
    void sessionStarted();
    // Both session flags at once.
    void sessionFinished();
    void runDialogShowing();
    void runDialogHiding();
    void explorePhaseStarted();
    void explorePhaseFinished();
    void loadProfilePhaseStarted();
    void loadProfilePhaseFinished();

private:
    QAction *addEntry(const QString &text);

    QAction *mLoadAction = nullptr;
    QAction *mSaveAction = nullptr;
    QAction *mExportJsonAction = nullptr;
    QAction *mCloseAction = nullptr;
    QAction *mRestartAction = nullptr;
    QAction *mOptionsAction = nullptr;
    QAction *mCpuMetricsAction = nullptr;
    QAction *mQuitAction = nullptr;
    const bool mBriskLaunch;
    bool mSessionInitiating = false;
    bool mSessionStarted = false;
    bool mRunDialogShowing = false;
    bool mExploring = false;
    bool mLoadingProfile = false;
};
