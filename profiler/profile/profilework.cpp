#include "profiler/profile/profilework.h"

#include "profiler/profile/profilerdata.h"

#include <utility>

ProfileWork::ProfileWork(Run run, Done done, QObject *parent)
    : QObject(parent)
    , mRun(std::move(run))
    , mDone(std::move(done))
{
}

ProfileWork::~ProfileWork()
{
    // A work that has ended is not cancelled: its hook may name what went
    // with its result.
    if (mThread.joinable()) {
        cancel();
        mThread.join();
    }
    letGoOfProfiles();
}

void ProfileWork::readsProfile(ProfilerData *profile)
{
    if (!profile || mStarted)
        return;
    mProfiles.append(profile);
    profile->addReader(this);
}

void ProfileWork::start()
{
    if (mStarted)
        return;
    mStarted = true;
    // The queued call is dropped with this object, which joins the thread
    // before it goes: the call is always posted to a living object.
    mThread = std::thread([this] {
        mRun();
        QMetaObject::invokeMethod(this, &ProfileWork::finish, Qt::QueuedConnection);
    });
}

void ProfileWork::cancel()
{
    if (mCancelled.exchange(true))
        return;
    if (mCancelHook)
        mCancelHook();
}

void ProfileWork::abandon()
{
    cancel();
    if (mThread.joinable())
        mThread.join();
    mDoneCalled = true;
    mDone = nullptr;
    letGoOfProfiles();
}

void ProfileWork::finish()
{
    if (!mStarted || mDoneCalled)
        return;
    if (mThread.joinable())
        mThread.join();
    mDoneCalled = true;
    letGoOfProfiles();
    if (mDone) {
        // done may delete this object.
        const Done done = std::move(mDone);
        done();
    }
}

void ProfileWork::finishReading()
{
    cancel();
    // finish lets go of the profiles before done, which may delete this.
    if (!mStarted)
        letGoOfProfiles();
    else
        finish();
}

void ProfileWork::letGoOfProfiles()
{
    const QList<QPointer<ProfilerData>> profiles = std::exchange(mProfiles, {});
    for (const QPointer<ProfilerData> &profile : profiles) {
        if (profile)
            profile->removeReader(this);
    }
}
