#pragma once

#include <QMenu>

class KIVMainGUI;
class QAction;

// The controller of the debugger's "&File" menu (never shown itself): it
// fills the menu with the session entries, the code editor's file actions,
// the build actions, the version-control file actions, the options and
// Quit, and enables the session entries as sessions start and end and as
// the run dialog opens and closes.
//
// Enabling: the four "&New Session..." entries need a host that can run
// the debugger's back end, no session half-way through its start, no run
// dialog open, no run-once run and no Brisk Launch session.
class FileMenu : public QMenu
{
    Q_OBJECT

public:
    // Fills fileMenu; the session entries run the controller's slots.
    FileMenu(QMenu *fileMenu, KIVMainGUI *mainWindow, QWidget *parent);
    ~FileMenu() override;

    // Show or hide groups of entries (the documentation screenshots and
    // restricted runs use them).
    void setAllowSessionControls(bool allow);
    void setAllowSessionSaveLoad(bool allow);
    void setAllowOpenCoreFile(bool allow);
    // Closes the submenu when it is open.
    void setAllowNewSessionControls(bool allow);

    QMenu *newSessionMenu() const { return mNewMenu; }
    QAction *runAction() const { return mRunAction; }
    QAction *manualLaunchAction() const { return mManualLaunchAction; }
    QAction *attachAction() const { return mAttachAction; }
    QAction *openCoreAction() const { return mOpenCoreAction; }
    QAction *loadSessionAction() const { return mLoadSessionAction; }
    QAction *saveSessionAction() const { return mSaveSessionAction; }
    QAction *restartSessionAction() const { return mRestartSessionAction; }
    QAction *changeAttachedAction() const { return mChangeAttachedAction; }
    QAction *endSessionAction() const { return mEndSessionAction; }
    QAction *optionsAction() const { return mOptionsAction; }
    QAction *importConfigAction() const { return mImportConfigAction; }

public slots:
    virtual void sessionFinished();
    virtual void sessionStarted();
    virtual void sessionInitiating();
    virtual void runDialogShowing();
    virtual void runDialogHiding();
    void updateNewSessionMenuItems();

private:
    QList<QAction *> newSessionActions() const;

    QMenu *mNewMenu = nullptr;
    QAction *mRunAction = nullptr;
    QAction *mManualLaunchAction = nullptr;
    QAction *mAttachAction = nullptr;
    QAction *mOpenCoreAction = nullptr;
    QAction *mLoadSessionAction = nullptr;
    QAction *mSaveSessionAction = nullptr;
    QAction *mRestartSessionAction = nullptr;
    QAction *mChangeAttachedAction = nullptr;
    QAction *mEndSessionAction = nullptr;
    QAction *mOptionsAction = nullptr;
    QAction *mImportConfigAction = nullptr;
    bool mSessionInitiating = false;
    bool mSessionStarted = false;
    bool mRunDialogShowing = false;
};
