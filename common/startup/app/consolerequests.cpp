#include "common/startup/app/consolerequests.h"

#include "common/config/kivconfig.h"
#include "common/portal/messagepipe.h"
#include "common/portal/portal.h"
#include "common/remote/remoteportal.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/filename.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>

#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

namespace ConsoleRequests {

int automaticConfig(const ArgParser &parser, KIVConfig &config)
{
    int status = 0;
    if (!parser.getRemoteHost().isEmpty()) {
        auto *portal = new RemotePortal(parser.getRemoteHost(), parser.getRemoteDirectory(),
                                        QString(), parser.getRemoteScript(), QStringList());
        Portal::setRemote(portal, true);
        const QPair<RemotePortal::StartStatus, QString> started = portal->startSync();
        if (started.first != RemotePortal::StartOk) {
            qDebug() << "Start status : " << int(started.first);
            qDebug() << "Message : " << started.second;
            print(stderr,
                  QCoreApplication::translate("ConsoleRequests",
                                              "Could not start on the remote host %1: %2\n")
                      .arg(parser.getRemoteHost(), started.second));
            status = 1;
        }
        config.updateSystemConfigFilename();
    }
    if (!config.writeSettings())
        status = 1;
    return status;
}

int cleanConfig(KIVConfig &config)
{
    if (!config.readSystemSettings())
        print(stderr, QStringLiteral("Warning: failed to read system config.\n"));

    const QString nodeList = config.getNodeListFile(true);
    const QString ownConfigNodes
        = QLatin1Char('/') + QLatin1String(FileName::genericDotToolDir) + QStringLiteral("/nodes");
    bool notReadable = nodeList.endsWith(ownConfigNodes);
    if (!notReadable && !nodeList.isEmpty()) {
        const RemoteFileInfo info = Portal::getInstance()->getFileInfo(nodeList);
        notReadable = !(info.permissions & int(QFileDevice::ReadOther));
    }
    if (notReadable) {
        print(stderr,
              QStringLiteral("Warning: the node list file '%1' is not readable by all users.\n")
                  .arg(nodeList));
    }

    config.cleanForGlobalConfig();
    const bool written = config.writeSettings();
    const QString fileName = config.userConfigFileName();
    print(stdout, QStringLiteral("The clean configuration has been saved as: %1\n").arg(fileName));
    const QString installPath = Singleton<ZorvaneGlobals>::instance()->installPath();
    if (installPath != QFileInfo(fileName).path()) {
        print(stdout,
              QStringLiteral("To use this configuration file as a template for all %1 users copy "
                             "it to: %2/%3\n")
                  .arg(QLatin1String(Branding::SuiteName), installPath,
                       QLatin1String(FileName::systemConfigFile)));
    }
    return written ? 0 : 1;
}

FontRequest parseFontValue(const QString &value)
{
    QString text = value;
    if (text.startsWith(QLatin1Char('"')))
        text.remove(QLatin1Char('"'));
    const QStringList parts = text.split(QLatin1Char(','));
    FontRequest request;
    request.family = parts.value(0);
    if (parts.size() >= 2) {
        bool ok = false;
        const int size = parts.at(1).toInt(&ok, 10);
        if (ok && size != 0)
            request.size = size;
    }
    return request;
}

int fontOption(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument != QLatin1String("-font") && argument != QLatin1String("-fn"))
            continue;
        if (i + 1 >= arguments.size()) {
            printFontList();
            return 0;
        }
        const FontRequest request = parseFontValue(arguments.at(i + 1));
        QFontDatabase database;
        bool applied = false;
        for (const QString &family : database.families()) {
            if (family.compare(request.family, Qt::CaseInsensitive) != 0)
                continue;
            QApplication::setFont(database.font(family, QStringLiteral("Normal"), request.size));
            applied = true;
        }
        if (!applied) {
            printFontList();
            return 0;
        }
    }
    return -1;
}

void printFontList()
{
    QString text;
    for (const QString &family : QFontDatabase().families())
        text += family + QLatin1Char('\n');
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString launcher = tool ? tool->getLauncherFileName() : QString();
    text += QStringLiteral(
                "\nAvailable fonts are listed above. Specify a font name in full\n(optional: "
                "along with a comma followed by font size). If the font\nname contains spaces, "
                "the string should be enclosed in quotes i.e.\n\n%1 -font Serif\n%1 -font "
                "Serif,9\n%1 -font \"Sans Serif\"\n%1 -font \"Sans Serif,9\"\n")
                .arg(launcher);
    print(stdout, text);
}

bool needsFontconfigRestart(bool restartedWithoutFontconfig, int familyCount)
{
    return !restartedWithoutFontconfig && familyCount < 4;
}

} // namespace ConsoleRequests
