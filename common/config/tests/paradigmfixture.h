/*
 * Builds implementation descriptions from a few flags and serves them from the two places a test
 * can put them: a remote portal and a Nomenclature session. Configured makes its own host and
 * store and asks for the description while it is constructed, so the answer is registered first.
 * The host and the session each hand a pointer to themselves to a static setter and put null back
 * when destroyed, so a second one alive at the same time would take the place of the first.
 */
#pragma once

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/config/nomenclature.h"
#include "testing/fakeportal.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Implementation descriptions with chosen paradigm flags, and a session
// that answers what a test sets, registered while it lives.
struct JobSizeFlags
{
    bool canProcs = true;
    bool canNodes = true;
    bool canPerNode = true;
    bool mustProcs = false;
    bool mustNodes = false;
    bool mustPerNode = false;
};

// An empty displayName is replaced by the name with " display" added, so "abc" is shown as "abc
// display".
inline MPIVersionInfo paradigmInfo(const QString &name, bool mpi, bool upc, bool caf,
                                   bool mpcTasks = false, const JobSizeFlags &size = {},
                                   const QString &displayName = QString(),
                                   const QString &launcher = QStringLiteral("mpirun"))
{
    return MPIVersionInfo(
        name, name, displayName.isEmpty() ? name + QStringLiteral(" display") : displayName,
        launcher, launcher, QStringList(), QString(), QString(),
        QStringList {QStringLiteral("-np")}, QStringList(), MPIVersionInfo::SendToProcesses, mpi,
        upc, caf, false, false, true, false, false, false, false, false, size.canProcs,
        size.canNodes, size.canPerNode, size.mustProcs, size.mustNodes, size.mustPerNode, false,
        false, mpcTasks, false, QString());
}

// The host whose launcher describes the implementation the test chooses.
class ParadigmHost : public FakePortal
{
public:
    ParadigmHost()
    {
        initObjects();
        Portal::setRemote(this, false);
    }
    ~ParadigmHost() override
    {
        // Withdrawn before the objects are cleaned up, the reverse of the constructor, so that
        // Portal does not hand out a host half torn down.
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }
};

// A configuration store whose implementation is the given description.
struct Configured
{
    explicit Configured(const MPIVersionInfo &info)
    {
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        config->setMPIName(info.getName());
        // The answer has to be in place before the next line asks for it.
        host.answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(info));
        config->getMPIVersionInfo();
        config->setMPIEnabled(info.getName() != MPIVersionInfo::NO_MPI_NAME);
    }

    // Members are destroyed in reverse order, so the store goes first, while its directory and the
    // host still exist.
    ParadigmHost host;
    QTemporaryDir dir;
    std::unique_ptr<KIVConfig> config;
};

class ParadigmSession : public Nomenclature::Session
{
public:
    ParadigmSession() { Nomenclature::setSession(this); }
    ~ParadigmSession() override { Nomenclature::setSession(nullptr); }

    MPIVersionInfo getMPIVersionInfo() const override { return info; }
    bool isNoMPI() const override { return noMpi; }
    bool isUpc(bool) const override { return upc; }
    bool isMpcApplication() const override { return mpc; }

    MPIVersionInfo info;
    bool noMpi = false;
    bool upc = false;
    bool mpc = false;
};
