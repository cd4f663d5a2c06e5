#pragma once

#include "common/widgets/fixedheightdialog.h"

#include <QMessageBox>
#include <QPointer>

class OutputResponse;
class QGridLayout;
class QHBoxLayout;
class QLabel;

class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Viewer;

// Counts the processes of a starting job that connected and that are ready,
// shows the job's start-up output on request, and lets the user cancel (after
// a warning) or, in manual launch, read how to start the program by hand.
class StartupProgressDialogBase : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit StartupProgressDialogBase(QWidget *parent = nullptr);
    ~StartupProgressDialogBase() override;

    void updateProgress();

    int totalProcesses() const { return mTotal; }
    int connectedCount() const { return mConnected; }
    int readyCount() const { return mReady; }
    // The open cancel question or help box, null when none is open.
    QMessageBox *openBox() const { return mBox; }

signals:
    void cancel();
    void pause();

public slots:
    virtual void setTotalProcesses(int total);
    void processesConnected(int n);
    void processesReady(int n);
    void processesDisconnected(int n);
    void processesUnready(int n);
    // Asks whether to cancel; the answer comes later, from the box.
    virtual void cancelButton_pressed();
    // Deletes the dialog, or, while one of its boxes is open, once it closes.
    void safeDeleteLater();
    virtual void setDebugStarterProcess(bool b);
    virtual void setManualLaunch(bool b);
    virtual void helpButton_clicked();
    void setKIVDebuggerCommandLine(const QString &s);
    void showUserMessage(const QString &text);
    void setMpirunName(const QString &name);
    void appendOutput(OutputResponse *outputResponse);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void pauseButton_clicked();
    void outputButton_toggled(bool checked);
    void showMessage(const QString &text);

private:
    void setupUi();
    void retranslateUi();
    void cancelQuestionAnswered(int button);
    void helpBoxClosed();
    bool totalReached(int count) const { return mTotal >= 0 && count >= mTotal; }

protected:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *hboxLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *mStatusLabel = nullptr;
    QPushButton *helpButton = nullptr;
    QLabel *textLabel1 = nullptr;
    QLabel *connectedLabel = nullptr;
    QProgressBar *connectedProgress = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QLabel *textLabel2 = nullptr;
    QLabel *readyLabel = nullptr;
    QProgressBar *readyProgress = nullptr;
    QPushButton *outputButton = nullptr;
    Viewer *output = nullptr;

private:
    int mTotal = -1;
    int mConnected = 0;
    int mReady = 0;
    bool mDebugStarterProcess = false;
    bool mStarterConnectedSeen = false;
    bool mStarterReadySeen = false;
    bool mManualLaunch = false;
    bool mDeleteRequested = false;
    bool mCancelQuestionOpen = false;
    bool mHelpBoxOpen = false;
    bool mUserMessageShowing = false;
    QString mSavedStatus;
    QString mKIVDebuggerCommandLine;
    QString mMpirunName;
    QPointer<QMessageBox> mBox;
};

class StartupProgressDialog : public StartupProgressDialogBase
{
    Q_OBJECT

public:
    StartupProgressDialog(QWidget *parent, const QString &programName, int totalProcesses);

protected:
    // Escape asks the cancel question instead of closing the dialog.
    void keyPressEvent(QKeyEvent *event) override;
};
