#include "persistentlaunchconfig.h"

#include "launchstream_p.h"

#include "common/utils/expandvars.h"
#include "common/utils/parseargs.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace launch::internal {

const QString pythonDebugMarker = QStringLiteral("%zorvane_python_debug%");

QString pythonDebugScriptPath()
{
    static const QString path = Singleton<ZorvaneGlobals>::instance()->installPath()
        + QStringLiteral("/share/python-debug/zorvane_kiv_trace.py");
    return path;
}

QString replacePythonDebugMarker(const QString &text)
{
    if (!text.contains(pythonDebugMarker))
        return text;
    QString result = text;
    return result.replace(pythonDebugMarker, pythonDebugScriptPath());
}

void readPersistentFields(QDataStream &in, PersistentLaunchConfig &c)
{
    using namespace launch::stream;
    in >> c.application >> c.arguments >> c.mpiEnabled >> c.mpiName >> c.overrideMpiRun
        >> c.mpiRun;
    readStringList(in, c.mpiArguments);
    in >> c.mpiCommWorld;
    readMap(in, c.nodeMap);
    in >> c.inputFileEnabled >> c.inputFile >> c.queueUsed >> c.queueTemplateFile;
    readMap(in, c.queueTemplateVariables);
    in >> c.queueSubmitCommand >> c.queueCancelCommand >> c.queueDisplayCommand
        >> c.queueJobRegExp >> c.specifyNumProcs >> c.specifyNumNodes >> c.specifyProcsPerNode
        >> c.procsPerNode >> c.submitScalar >> c.useSessionCookies >> c.sharedDirectory
        >> c.useFindArch >> c.useCudaSoftwarePreemption >> c.mpirunIsScript >> c.copyFiles;
}

} // namespace launch::internal

PersistentLaunchConfig::PersistentLaunchConfig()
{
    setDefaults();
}

PersistentLaunchConfig::PersistentLaunchConfig(const PersistentLaunchConfig &other)
{
    copyPersistentLaunchConfig(&other);
}

PersistentLaunchConfig::PersistentLaunchConfig(const PersistentLaunchConfig *other)
{
    copyPersistentLaunchConfig(other);
}

PersistentLaunchConfig &PersistentLaunchConfig::operator=(const PersistentLaunchConfig &other)
{
    copyPersistentLaunchConfig(&other);
    return *this;
}

PersistentLaunchConfig::~PersistentLaunchConfig() = default;

void PersistentLaunchConfig::setDefaults()
{
    application.clear();
    arguments.clear();
    mpiEnabled = false;
    mpiName = QStringLiteral("auto");
    overrideMpiRun = false;
    mpiRun.clear();
    mpiArguments.clear();
    mpiCommWorld.clear();
    nodeMap.clear();
    inputFile.clear();
    inputFileEnabled = false;
    queueUsed = false;
    queueTemplateFile.clear();
    queueTemplateVariables.clear();
    queueSubmitCommand.clear();
    queueCancelCommand.clear();
    queueDisplayCommand.clear();
    queueJobRegExp.clear();
    specifyNumProcs = true;
    specifyNumNodes = false;
    specifyProcsPerNode = false;
    procsPerNode = 1;
    submitScalar = false;
    useSessionCookies = true;
    sharedDirectory = QStringLiteral("~");
    useFindArch = false;
    useCudaSoftwarePreemption = false;
    mpirunIsScript = false;
    copyFiles = true;
}

void PersistentLaunchConfig::copyPersistentLaunchConfig(const PersistentLaunchConfig *other)
{
    if (!other) {
        setDefaults();
        return;
    }
    if (other == this)
        return;
    application = other->application;
    arguments = other->arguments;
    mpiEnabled = other->mpiEnabled;
    mpiName = other->mpiName;
    overrideMpiRun = other->overrideMpiRun;
    mpiRun = other->mpiRun;
    mpiArguments = other->mpiArguments;
    mpiCommWorld = other->mpiCommWorld;
    nodeMap = other->nodeMap;
    inputFile = other->inputFile;
    inputFileEnabled = other->inputFileEnabled;
    queueUsed = other->queueUsed;
    queueTemplateFile = other->queueTemplateFile;
    queueTemplateVariables = other->queueTemplateVariables;
    queueSubmitCommand = other->queueSubmitCommand;
    queueCancelCommand = other->queueCancelCommand;
    queueDisplayCommand = other->queueDisplayCommand;
    queueJobRegExp = other->queueJobRegExp;
    specifyNumProcs = other->specifyNumProcs;
    specifyNumNodes = other->specifyNumNodes;
    specifyProcsPerNode = other->specifyProcsPerNode;
    procsPerNode = other->procsPerNode;
    submitScalar = other->submitScalar;
    useSessionCookies = other->useSessionCookies;
    sharedDirectory = other->sharedDirectory;
    useFindArch = other->useFindArch;
    useCudaSoftwarePreemption = other->useCudaSoftwarePreemption;
    mpirunIsScript = other->mpirunIsScript;
    copyFiles = other->copyFiles;
}

QStringList PersistentLaunchConfig::getArgumentList() const
{
    return parseArgs(arguments);
}

bool PersistentLaunchConfig::getUseSessionCookies() const
{
    if (!useSessionCookies)
        return false;
    return !suiteEnvFlag("NO_SESSION_COOKIE");
}

void PersistentLaunchConfig::unsafeLocalExpandVariables()
{
    application = expandVars(application);
    arguments = expandVars(launch::internal::replacePythonDebugMarker(arguments));
    mpiRun = expandVars(mpiRun);
    for (QString &argument : mpiArguments)
        argument = expandVars(argument);
    inputFile = expandVars(inputFile);
    queueTemplateFile = expandVars(queueTemplateFile);
    queueSubmitCommand = expandVars(queueSubmitCommand);
    queueCancelCommand = expandVars(queueCancelCommand);
    queueDisplayCommand = expandVars(queueDisplayCommand);
    // queueJobRegExp stays as typed: a "$" there anchors the expression.
    for (auto it = queueTemplateVariables.begin(); it != queueTemplateVariables.end(); ++it)
        it.value() = expandVars(it.value());
    sharedDirectory = expandVars(sharedDirectory);
    const QString canonical = QFileInfo(sharedDirectory).canonicalFilePath();
    if (!canonical.isEmpty())
        sharedDirectory = canonical;
}

bool PersistentLaunchConfig::operator==(const PersistentLaunchConfig &o) const
{
    return application == o.application && arguments == o.arguments
        && mpiEnabled == o.mpiEnabled && mpiName == o.mpiName
        && overrideMpiRun == o.overrideMpiRun && mpiRun == o.mpiRun
        && mpiArguments == o.mpiArguments && mpiCommWorld == o.mpiCommWorld
        && nodeMap == o.nodeMap && inputFile == o.inputFile
        && inputFileEnabled == o.inputFileEnabled && queueUsed == o.queueUsed
        && queueTemplateFile == o.queueTemplateFile
        && queueTemplateVariables == o.queueTemplateVariables
        && queueSubmitCommand == o.queueSubmitCommand
        && queueCancelCommand == o.queueCancelCommand
        && queueDisplayCommand == o.queueDisplayCommand && queueJobRegExp == o.queueJobRegExp
        && specifyNumProcs == o.specifyNumProcs && specifyNumNodes == o.specifyNumNodes
        && specifyProcsPerNode == o.specifyProcsPerNode && procsPerNode == o.procsPerNode
        && submitScalar == o.submitScalar && useSessionCookies == o.useSessionCookies
        && sharedDirectory == o.sharedDirectory && useFindArch == o.useFindArch
        && useCudaSoftwarePreemption == o.useCudaSoftwarePreemption
        && mpirunIsScript == o.mpirunIsScript && copyFiles == o.copyFiles;
}

QDataStream &operator<<(QDataStream &out, const PersistentLaunchConfig &c)
{
    using namespace launch::stream;
    out << c.application << c.arguments << c.mpiEnabled << c.mpiName << c.overrideMpiRun
        << c.mpiRun << c.mpiArguments << c.mpiCommWorld;
    writeMap(out, c.nodeMap);
    out << c.inputFileEnabled << c.inputFile << c.queueUsed << c.queueTemplateFile;
    writeMap(out, c.queueTemplateVariables);
    out << c.queueSubmitCommand << c.queueCancelCommand << c.queueDisplayCommand
        << c.queueJobRegExp << c.specifyNumProcs << c.specifyNumNodes << c.specifyProcsPerNode
        << c.procsPerNode << c.submitScalar << c.useSessionCookies << c.sharedDirectory
        << c.useFindArch << c.useCudaSoftwarePreemption << c.mpirunIsScript << c.copyFiles;
    return out;
}

QDataStream &operator>>(QDataStream &in, PersistentLaunchConfig &config)
{
    PersistentLaunchConfig read(config);
    launch::internal::readPersistentFields(in, read);
    if (launch::stream::ok(in))
        config = read;
    return in;
}
