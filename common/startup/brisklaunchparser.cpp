/*
 * Splits the arguments left after the tool's options into a launcher command and the launcher's
 * arguments, then asks the launch service behind the current portal whether they form an MPI
 * launcher line. A profile file is recognised by its ending, without asking. Both fields are
 * filled before the first return, so they can be read after a failure too.
 */
#include "common/startup/brisklaunchparser.h"

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/sessionlaunch.h"
#include "common/portal/portal.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"

BriskLaunchArgParser::BriskLaunchArgParser(ArgParser *parent, Platform::Enum platform)
    : ModuleArgParser(parent, platform)
{
    setIgnoreUnrecognised(true);
}

BriskLaunchArgParser::~BriskLaunchArgParser() = default;

int BriskLaunchArgParser::continueParsingInModule(const QStringList &rest, QString &message)
{
    // value(0) yields an empty command for an empty list. For "mpirun -n 4 ./a" the command is
    // mpirun and mpiArgs holds -n, 4 and ./a.
    mpirunCommand = rest.value(0);
    mpiArgs = rest.mid(1);

    // A profile file opened from the command line needs no launch service.
    if (mpirunCommand.endsWith(QLatin1String(".lum")))
        return ProfileFile;

    Portal *portal = Portal::getInstance();
    SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr;
    if (!launch) {
        const QString line = mpirunCommand + QLatin1Char(' ') + mpiArgs.join(QLatin1Char(' '));
        // Where launching is supported, no service means that the back end
        // did not start: saying the system does not support it misleads.
        bool supported = platform() != Platform::MacOS;
#ifdef Q_OS_WIN
        supported = false;
#endif
        if (!supported)
            message = tr("Launching programs under Strix from the command line is not supported "
                         "on Windows and Mac OS/X: %1")
                          .arg(line);
        else
            message = tr("Strix could not launch this command line: the back-end service that "
                         "launches programs could not be started on %1:\n%2")
                          .arg(portal ? portal->hostInfo() : QStringLiteral("localhost"), line);
        return Failed;
    }

    // Tool and parent parser may both be null; empty names and false then go to the service.
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString mpiName = parentParser ? parentParser->getMPIName() : QString();
    const bool mpiexec = parentParser && parentParser->isMpiexec();
    const Maybe<BriskLaunchDetectionResult> answer = launch->detectBriskLaunch(
        mpiName, mpirunCommand, mpiexec, tool ? tool->getFriendlyName() : QString(),
        tool ? tool->getLauncherFileName() : QString(), mpiArgs);
    // An invalid answer means that the call itself failed. A Failure code below means that the
    // service did answer, so its own message is passed on.
    if (!answer.isValid()) {
        message = tr("detectBriskLaunch RPC call failed");
        return Failed;
    }
    switch (answer.value().code) {
    case BriskLaunchDetectionResult::BriskLaunchDetected:
        return MpiLauncherLine;
    case BriskLaunchDetectionResult::CompatibilityLaunch:
        return NotMpiLauncher;
    case BriskLaunchDetectionResult::Failure:
        message = answer.value().message;
        return Failed;
    }
    // Reached for a code outside the three cases; message stays as the caller passed it.
    return Failed;
}
