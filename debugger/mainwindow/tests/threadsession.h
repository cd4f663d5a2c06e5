#pragma once

// A session of four ranks on the scripted back end with the group "All"
// current and rank 3 its current process, for the threads panel and the
// stack frames list.

#include "common/config/nomenclature.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocessgroup.h"

#include <QColor>
#include <QtTest>

#include <memory>

using ScriptedThread = ScriptedBackend::ScriptedThread;

// The words of an MPI, an MPC or a UPC job.
class ParadigmWords : public Nomenclature::Session
{
public:
    explicit ParadigmWords(bool mpc, bool upc = false)
        : mMpc(mpc)
        , mUpc(upc)
    {
        Nomenclature::setSession(this);
    }
    ~ParadigmWords() override { Nomenclature::setSession(nullptr); }
    MPIVersionInfo getMPIVersionInfo() const override { return MPIVersionInfo(); }
    bool isNoMPI() const override { return false; }
    bool isUpc(bool) const override { return mUpc; }
    bool isMpcApplication() const override { return mMpc; }

private:
    bool mMpc;
    bool mUpc;
};

struct ThreadSession
{
    ThreadSession()
    {
        VProcess::setVProcessListener(&listener);
        fixture = std::make_unique<SessionFixture>(4);
        all = new VProcessGroup(QStringLiteral("All"), QColor());
        all->addProcesses(ranks("0-3"));
        VProcessGroup::setCurrent(all);
        all->setCurrentProcessByIndex(3);
    }
    ~ThreadSession()
    {
        Morphable::setFocusMode(FocusGroup);
        Morphable::setThreadsHidden(HideNone);
        VProcessGroup::destroy();
        VProcess::setVProcessListener(nullptr);
        fixture.reset();
        VProcess::destroy();
        VMaster::destroy();
        MainWindow::destroyWindow();
    }

    VProcess *process(int rank = 3) const { return VProcess::getVProcessByRank(rank); }

    // The back end answers "get threads" with these threads, and the
    // process asks for them.
    bool giveThreads(const QList<ScriptedThread> &threads, int active = 0, int hidden = 0,
                     int rank = 3)
    {
        fixture->backend.setThreads(threads, active, hidden);
        process(rank)->getThreads();
        return QTest::qWaitFor([&] { return process(rank)->peekThreads() != nullptr; }, 10000);
    }

    RecordingListener listener;
    std::unique_ptr<SessionFixture> fixture;
    VProcessGroup *all = nullptr;
};
