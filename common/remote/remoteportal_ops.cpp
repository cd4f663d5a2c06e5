// The portal operations, each one message to the daemon and one answer.
//
//   word (RCMD_*)                     keys sent                       result from
//   "echo"                            param                           param
//   "probe application properties"    app, types                      whole answer
//   "rebuild index"                   target, filename, tagFiles,     return
//                                     localPaths
//   "get directory info"              param                           whole answer
//   "get file info"                   param                           whole answer
//   "file exists"                     param                           return
//   "helper exec"                     cmdline, showErr, ignoreErrors, return
//                                     inputFile
//   "test remote launch"              -                               return
//   "expand variables"                param                           return
//   "get environment variable"        param                           return
//   "get path checker"                param                           whole answer
//   "create object"                   param (class name)              return (id)
//   "destroy object"                  param (id)                      -
//   "invoke"                          id, impl class, slot, args,     return; r
//                                     async | ret
// A lost link gives the default result without traffic.

#include "common/portal/portalcommands.h"
#include "common/portal/portalobject.h"
#include "common/remote/remoteportal.h"
#include "common/utils/expandvars.h"

#include <QDataStream>

namespace {

const QString kReturn = QStringLiteral("return");

} // namespace

ClientMessage RemotePortal::request(const char *command, const QVariant &param)
{
    if (isConnectionLost())
        return ClientMessage();
    return sendSync(ClientMessage::command(QLatin1String(command), param), nullptr, -1);
}

QString RemotePortal::echo(const QString &msg)
{
    return request(RCMD_ECHO, msg).param().toString();
}

ApplicationProperties RemotePortal::probeApplicationProperties(const QString &app,
                                                               ApplicationProperties::Types types)
{
    if (isConnectionLost())
        return ApplicationProperties();
    ClientMessage m{QLatin1String(RCMD_PROBE_APPLICATION_PROPERTIES)};
    m.insert(QStringLiteral("app"), app);
    m.insert(QStringLiteral("types"), int(types));
    const ClientMessage answer = sendSync(m, nullptr, -1);
    return answer.isEmpty() ? ApplicationProperties() : ApplicationProperties(answer);
}

bool RemotePortal::rebuildIndex(const QString &target, const QString &tagsFilename,
                                const QStringList &tagFiles, const QStringList &localPaths)
{
    if (isConnectionLost())
        return false;
    ClientMessage m{QLatin1String(RCMD_REBUILD_INDEX)};
    m.insert(QStringLiteral("target"), target);
    m.insert(QStringLiteral("filename"), tagsFilename);
    m.insert(QStringLiteral("tagFiles"), tagFiles);
    m.insert(QStringLiteral("localPaths"), localPaths);
    return sendSync(m, nullptr, -1).value(kReturn).toBool();
}

RemoteDirectoryInfo RemotePortal::getDirectoryInfo(const QString &directory)
{
    const ClientMessage answer = request(RCMD_GET_DIRECTORY_INFO, directory);
    return answer.isEmpty() ? RemoteDirectoryInfo() : RemoteDirectoryInfo(answer);
}

RemoteFileInfo RemotePortal::getFileInfo(const QString &filename)
{
    const ClientMessage answer = request(RCMD_GET_FILEINFO, filename);
    return answer.isEmpty() ? RemoteFileInfo() : RemoteFileInfo(answer);
}

bool RemotePortal::fileExists(const QString &filename)
{
    return request(RCMD_FILE_EXISTS, filename).value(kReturn).toBool();
}

QStringList RemotePortal::helper_exec(const QString &cmdline, bool showErr, bool ignoreErrors,
                                      const QString &inputFile)
{
    if (isConnectionLost())
        return QStringList();
    ClientMessage m{QLatin1String(RCMD_HELPER_EXEC)};
    m.insert(QStringLiteral("cmdline"), cmdline);
    m.insert(QStringLiteral("showErr"), showErr);
    m.insert(QStringLiteral("ignoreErrors"), ignoreErrors);
    m.insert(QStringLiteral("inputFile"), inputFile);
    return sendSync(m, nullptr, -1).value(kReturn).toStringList();
}

QString RemotePortal::testRemoteLaunch()
{
    // A lost link answers nothing at once all the same.
    return sendSync(ClientMessage(QLatin1String(RCMD_TEST_REMOTE_LAUNCH)), nullptr, -1)
        .value(kReturn)
        .toString();
}

QString RemotePortal::expandVariables(const QString &s)
{
    if (isConnectionLost())
        return QString();
    if (!containsEnvVarOrTilde(s))
        return s;
    return request(RCMD_EXPAND_VARS, s).value(kReturn).toString();
}

QString RemotePortal::getEnvironmentVariable(const QString &s)
{
    return request(RCMD_GET_ENVIRONMENT_VARIABLE, s).value(kReturn).toString();
}

RemotePathChecker RemotePortal::getPathChecker(QString filename)
{
    const ClientMessage answer = request(RCMD_GET_PATH_CHECKER, filename);
    return answer.isEmpty() ? RemotePathChecker() : RemotePathChecker(answer);
}

bool RemotePortal::boolMessageNoArgs(const QString &commandName)
{
    if (isConnectionLost())
        return false;
    return sendSync(ClientMessage(commandName), nullptr, -1).value(kReturn).toBool();
}

int RemotePortal::createObject(const QString &className, PortalObject *proxy)
{
    const ClientMessage answer = request(RCMD_CREATE_OBJECT, className);
    if (answer.isEmpty())
        return RCConnectionLost;
    const int id = answer.value(kReturn).toInt();
    addPortalObject(proxy, id);
    return id;
}

void RemotePortal::destroyObject(int id)
{
    if (isConnectionLost())
        return;
    removePortalObject(id);
    request(RCMD_DESTROY_OBJECT, id);
}

void RemotePortal::objectEmit(QByteArray emission)
{
    dispatchEmit(emission);
}

bool RemotePortal::invokeSlot(int id, const QLatin1String &slot, bool async,
                              QGenericReturnArgument r, const QGenericArgument *args)
{
    if (isConnectionLost())
        return false;
    const PortalObject *proxy = portalObject(id);
    ClientMessage m{QLatin1String(RCMD_INVOKE)};
    m.insert(QLatin1String(RCMD_ATTR_ID), id);
    m.insert(QLatin1String(RCMD_ATTR_IMPL_CLASS), proxy ? proxy->implClassName() : QString());
    m.insert(QLatin1String(RCMD_ATTR_SLOT), QString(slot));
    m.insert(QStringLiteral("args"),
             ClientMessage::packArguments(args[0], args[1], args[2], args[3], args[4], args[5],
                                          args[6], args[7], args[8], args[9]));
    const bool wantsReturn = r.name() != nullptr;
    if (wantsReturn)
        m.insert(QStringLiteral("ret"), QString::fromLatin1(r.name()));
    else
        m.insert(QLatin1String(RCMD_ATTR_ASYNC), async);

    const ClientMessage answer = sendSync(m, nullptr, -1);
    if (!wantsReturn)
        return answer.value(kReturn).toBool();
    if (!answer.value(kReturn).toBool())
        return false;
    return ClientMessage::unpackReturn(answer.value(QStringLiteral("r")).toByteArray(), r);
}
