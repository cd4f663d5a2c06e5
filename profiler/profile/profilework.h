#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <thread>

class ProfilerData;

// Whatever reads a profile beyond the call that started it (a worker, a
// hand-over spread over turns of the event loop) registers with the profile
// (ProfilerData::addReader), which has it finish before the profile goes.
class ProfileReader
{
public:
    // On the profile's thread: ends the reading now, its result taken or
    // dropped, and lets go of the profile (removeReader).
    virtual void finishReading() = 0;

protected:
    ~ProfileReader() = default;
};

// Work on a thread of its own that reads profiles living on the GUI thread
// (a merged tree, a summary report). The profiles it reads hold it: before
// one goes, the work is cancelled, waited for and its result taken, so that
// no worker reads a freed profile and no late result arrives for one. The
// work polls isCancelled; once it has returned, done runs once on this
// object's thread: queued in the normal course, at once from finish.
class ProfileWork : public QObject, public ProfileReader
{
    Q_OBJECT

public:
    using Run = std::function<void()>;
    using Done = std::function<void()>;

    // Deleting it cancels the work and waits for it; done is not called.
    ProfileWork(Run run, Done done, QObject *parent = nullptr);
    ~ProfileWork() override;

    ProfileWork(const ProfileWork &) = delete;
    ProfileWork &operator=(const ProfileWork &) = delete;

    // Before start: a profile the work reads (null is ignored).
    void readsProfile(ProfilerData *profile);
    // Before start: what a cancel also does, on the cancelling thread (say,
    // cancelling the progress object the work polls).
    void setCancelHook(std::function<void()> hook) { mCancelHook = std::move(hook); }
    void start();
    // Any thread, any number of times; done still comes.
    void cancel();
    // Cancels, waits for the thread and never calls done: for an owner
    // that ends before the work does.
    void abandon();
    bool isCancelled() const { return mCancelled.load(std::memory_order_relaxed); }
    // Started and done not yet called.
    bool isRunning() const { return mStarted && !mDoneCalled; }
    // Waits for the work (cancel it first for a quick end) and calls done
    // now, unless it has been called; the queued call then does nothing.
    void finish();
    // Cancels and finishes.
    void finishReading() override;

private:
    void letGoOfProfiles();

    Run mRun;
    Done mDone;
    std::function<void()> mCancelHook;
    std::thread mThread;
    std::atomic<bool> mCancelled {false};
    bool mStarted = false;
    bool mDoneCalled = false;
    QList<QPointer<ProfilerData>> mProfiles;
};
