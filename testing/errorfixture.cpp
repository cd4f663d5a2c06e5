#include "testing/errorfixture.h"

#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"

namespace {

// A command line that only answers whether the run is interactive.
class FixtureArgParser : public ArgParser
{
public:
    explicit FixtureArgParser(bool interactive)
        : ArgParser(Platform::Other), m_interactive(interactive)
    {
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive;
};

// Keeps no values of its own: each answer is read from the fixture when asked for, so
// setToolName() also renames the tool already installed.
class FixtureTool : public ZorvaneTool
{
public:
    explicit FixtureTool(const ErrorFixture *fixture) : m_fixture(fixture) {}
    QString getFriendlyName() const override { return m_fixture->toolName(); }
    bool isDebugger() const override { return m_fixture->toolIsDebugger(); }
    bool requiresSampler() const override { return m_fixture->toolRequiresSampler(); }

private:
    const ErrorFixture *m_fixture;
};

} // namespace

// Hands the fixture's answers to a handler without handing it the fixture.
class ErrorFixture::Forwarder : public ErrorContext
{
public:
    // Does not own the fixture. A shared pointer to the fixture itself would try to delete an
    // object that a test may hold on its stack; in return, no handler may use its context after
    // the fixture has gone.
    explicit Forwarder(ErrorFixture *f) : f(f) {}
    QString toolName() const override { return f->toolName(); }
    bool toolIsDebugger() const override { return f->toolIsDebugger(); }
    bool toolRequiresSampler() const override { return f->toolRequiresSampler(); }
    QString targetProgram() const override { return f->targetProgram(); }
    MPIVersionInfo mpiVersionInfo() const override { return f->mpiVersionInfo(); }
    bool isOpenMPISession() const override { return f->isOpenMPISession(); }
    bool isBriskLaunch() const override { return f->isBriskLaunch(); }
    bool isMemoryDebuggingActive() const override { return f->isMemoryDebuggingActive(); }
    bool isMemoryDebuggingTemporarilyEnabled() const override
    {
        return f->isMemoryDebuggingTemporarilyEnabled();
    }
    bool isRunOnce() const override { return f->isRunOnce(); }
    bool isOfflineRun() const override { return f->isOfflineRun(); }
    bool isRemoteLaunch() const override { return f->isRemoteLaunch(); }
    bool isGroupMode() const override { return f->isGroupMode(); }
    QString paradigmName() const override { return f->paradigmName(); }
    QString qualifiedRankWord() const override { return f->qualifiedRankWord(); }
    QString hostName() const override { return f->hostName(); }
    QString mpiArguments() const override { return f->mpiArguments(); }
    std::optional<bool> isScript(const QString &path) const override { return f->isScript(path); }
    QString absoluteFilePath(const QString &program) const override
    {
        return f->absoluteFilePath(program);
    }
    QString findProgram(const QString &name) const override { return f->findProgram(name); }
    bool isExecutableFile(const QString &path) const override { return f->isExecutableFile(path); }
    std::optional<QString> commWorld() const override { return f->commWorld(); }
    QString jobRegexp() const override { return f->jobRegexp(); }
    bool isQueueSubmission() const override { return f->isQueueSubmission(); }
    bool startsNoProgram() const override { return f->startsNoProgram(); }
    void fatalShutdown(const QString &message) const override
    {
        f->fatalShutdown(message);
    }
    std::shared_ptr<ErrorSessionInfo> session() const override { return f->session(); }

private:
    ErrorFixture *f;
};

// The tool receives a fixture still under construction, which is fine as it only stores the
// pointer. The previous tool is read in the initialiser list, before the body replaces it.
ErrorFixture::ErrorFixture()
    : m_session(std::make_shared<Session>()),
      m_tool(std::make_unique<FixtureTool>(this)),
      m_previousTool(ZorvaneTool::currentTool())
{
    ZorvaneTool::setCurrentTool(m_tool.get());
    setOffline(false);
}

ErrorFixture::~ErrorFixture()
{
    // The parser is cleared, not put back to an earlier one, so a test that needs its own must set
    // it again afterwards. The tool is switched back here because m_tool is destroyed once this
    // body ends, and the current tool would then dangle.
    ArgParser::setCommandLineArgParser(nullptr);
    ZorvaneTool::setCurrentTool(m_previousTool);
}

std::shared_ptr<ErrorContext> ErrorFixture::context()
{
    return std::make_shared<Forwarder>(this);
}

// Changes only the command line's interactive flag; isOfflineRun() answers from the separate
// offlineRun field.
void ErrorFixture::setOffline(bool offline)
{
    ArgParser::setCommandLineArgParser(new FixtureArgParser(!offline));
}

void ErrorFixture::setToolName(const QString &name)
{
    m_toolName = name;
}

// Sets all three values on each call, so setSession(true) also resets the startup and manual flags
// to false. Removing the session only hides it: its MPI, target and process counts are kept and
// return with the next setSession(true).
void ErrorFixture::setSession(bool withSession, bool startupFinished, bool manual)
{
    m_hasSession = withSession;
    m_session->startupFinished = startupFinished;
    m_session->manual = manual;
}

// Makes the session visible but leaves its startup and manual flags alone. The Open MPI flag is
// taken as given, not derived from the name in the description.
void ErrorFixture::setSessionMpi(const MPIVersionInfo &info, bool openMpi)
{
    m_hasSession = true;
    m_session->mpi = info;
    m_session->openMpi = openMpi;
}

MPIVersionInfo ErrorFixture::mpiVersionInfo() const
{
    // A visible session with a valid MPI wins; without one, or before its MPI is set, the
    // configured MPI answers.
    if (m_hasSession && m_session->mpi.isValid())
        return m_session->mpi;
    return configuredMpi;
}

bool ErrorFixture::isOpenMPISession() const
{
    return m_hasSession && m_session->openMpi;
}

std::optional<bool> ErrorFixture::isScript(const QString &path) const
{
    // Three outcomes: true or false as the test set it, and no value for a path never set, which
    // stands for a host that does not answer.
    const auto it = m_scripts.constFind(path);
    if (it == m_scripts.constEnd())
        return std::nullopt;
    return it.value();
}

std::shared_ptr<ErrorSessionInfo> ErrorFixture::session() const
{
    // The live object, not a copy: a handler that keeps the pointer sees later changes to the
    // session, even after the fixture hides it.
    return m_hasSession ? m_session : nullptr;
}

MPIVersionInfo ErrorFixture::mpi(const QString &name, const QString &executable,
                                 const QString &defaultExecutable, const QString &displayName)
{
    // The name fills the first two arguments, and the display name too when none is given:
    // mpi("openmpi", path) is displayed as "openmpi".
    return MPIVersionInfo(name, name, displayName.isEmpty() ? name : displayName, executable,
                          defaultExecutable, {}, QString(), QString(), {}, {},
                          MPIVersionInfo::InputLocation(), true, false, false, false, false,
                          false, false, false, false, false, false, false, false, false, false,
                          false, false, false, false, false, false, QString());
}
