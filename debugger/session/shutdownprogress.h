#pragma once

#include <QObject>
#include <QString>

class LaunchContext;

// The session's report of a job shutdown for the main window's shutdown
// dialog: the launcher command being ended and the steps completed so far.
class ShutdownProgress : public QObject
{
    Q_OBJECT
public:
    // The context is not owned.
    ShutdownProgress(LaunchContext *context, const QString &mpiexecCommand, QObject *parent);

    QString mpiexecCommand() const { return mMpiexecCommand; }
    LaunchContext *context() const { return mContext; }
    int stepsCompletedCount() const { return mStepsCompleted; }
    void setStepsCompleted(int steps);
    void setDone();
    // Lets the launch system open the dialog and offer to terminate.
    void armDialogSignals();

signals:
    void done();
    void stepsCompleted(int steps);
    void shutdownDialogShow();
    void shutdownDialogEnableTerminate(bool enable);

private:
    LaunchContext *mContext;
    QString mMpiexecCommand;
    int mStepsCompleted = 0;
};
