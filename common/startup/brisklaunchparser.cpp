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
    mpirunCommand = rest.value(0);
    mpiArgs = rest.mid(1);

    // A profile file opened from the command line needs no launch service.
    if (mpirunCommand.endsWith(QLatin1String(".lum")))
        return ProfileFile;

    Portal *portal = Portal::getInstance();
    SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr;
    if (!launch) {
        message = tr("Launching programs under Strix from the command line is not supported on "
                     "Windows and Mac OS/X: %1 %2")
                      .arg(mpirunCommand, mpiArgs.join(QLatin1Char(' ')));
        return Failed;
    }

    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString mpiName = parentParser ? parentParser->getMPIName() : QString();
    const bool mpiexec = parentParser && parentParser->isMpiexec();
    const Maybe<BriskLaunchDetectionResult> answer = launch->detectBriskLaunch(
        mpiName, mpirunCommand, mpiexec, tool ? tool->getFriendlyName() : QString(),
        tool ? tool->getLauncherFileName() : QString(), mpiArgs);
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
    return Failed;
}
