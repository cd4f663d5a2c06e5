/*
 * Answers command-line requests on the console before a window is needed, mostly by handing an int
 * back to start-up: -1 lets the run go on, another value is the exit status. The metric path loads
 * a catalogue from one or two directories, then either formats it as a list or checks the given
 * names against it. The two configuration requests change the KIVConfig they are given and then
 * write it out, so the order of their steps matters. The font path turns a raw argument into a
 * family and size and applies it to the application, or prints the families that exist. Text goes
 * to stdout for results and to stderr for warnings.
 */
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
#include "profiler/metrics/metricdefinitions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    // The byte count of the encoded text can differ from the QString's length, so the size passed
    // to fwrite comes from the converted array. The flush after it keeps stdout and stderr text in
    // call order, even when stdout is a pipe or file.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString translated(const char *text)
{
    return QCoreApplication::translate("ConsoleRequests", text);
}

} // namespace

namespace ConsoleRequests {

int metricRequests(const ArgParser &parser, ZorvaneTool &tool)
{
    // Declared by the profiler's parser; absent from the others.
    const QString enableOption = QStringLiteral("enable-metrics");
    const QString disableOption = QStringLiteral("disable-metrics");
    // Without one of these options the catalogue is never loaded, so a plain run does not depend
    // on the metric files being there.
    if (!parser.hasArg(enableOption) && !parser.hasArg(disableOption)
        && !parser.shouldListMetrics())
        return -1;

    const QString systemDirectory = Singleton<ZorvaneGlobals>::instance()->metricsPath();
    QString userDirectory;
    // With no portal the user directory stays empty, which loadMetricCatalogue takes as having
    // only the installation's metrics.
    if (Portal *portal = Portal::getInstance())
        userDirectory = QDir(portal->info().configDir()).filePath(QStringLiteral("lum/metrics"));
    MetricDefinitions definitions;
    QString message;
    // The text goes through "%s" because it may hold paths or parser errors with a percent sign in
    // them. qFatal does not return, so the code below can rely on a loaded catalogue.
    if (!loadMetricCatalogue(systemDirectory, userDirectory, &definitions, &message))
        qFatal("%s", qPrintable(message));

    // Listing comes before the name check: when both are asked for, the list is printed, the
    // status is 0 and the enable and disable names are not looked at.
    if (parser.shouldListMetrics()) {
        print(stdout, metricListText(definitions));
        return 0;
    }
    const QStringList unknown
        = unknownMetrics(definitions, parser.getCommaCombinedParsedArgument(enableOption),
                         parser.getCommaCombinedParsedArgument(disableOption));
    if (unknown.isEmpty())
        return -1;
    tool.printCmdLineArgError(
        translated("Unrecognised metrics were specified: %1.").arg(unknown.join(QLatin1Char(','))));
    return 1;
}

bool loadMetricCatalogue(const QString &systemDirectory, const QString &userDirectory,
                         MetricDefinitions *definitions, QString *message)
{
    const QString suite = QLatin1String(Branding::SuiteName);
    if (systemDirectory.isEmpty() || !QFileInfo(systemDirectory).isDir()) {
        *message = translated("%1 failed to locate the metric definition XML files.\nThe "
                              "expected directory does not exist:\n%2\nYou may have a corrupt "
                              "installation, please try reinstalling %1.\nIf this problem "
                              "persists after reinstalling then please report this issue to\n"
                              "support via %3")
                       .arg(suite, systemDirectory, QLatin1String(Branding::SupportFormURL));
        return false;
    }
    // The installation's directory is loaded first and is required, while a user directory that
    // does not exist is skipped silently. One that exists but fails to load fails the whole call,
    // and by then the definitions may already hold the installation's metrics, so use them only
    // after true.
    QStringList directories {systemDirectory};
    if (!userDirectory.isEmpty() && QFileInfo(userDirectory).isDir())
        directories << userDirectory;
    for (const QString &directory : directories) {
        QString error;
        if (!definitions->loadMetricDefinitionsDirectory(directory, &error)) {
            *message
                = translated("%1 failed to load metric definition XML files: %2").arg(suite, error);
            return false;
        }
    }
    return true;
}

QString metricListText(const MetricDefinitions &definitions)
{
    QStringList always;
    QStringList never;
    QStringList optional;
    // The map is walked in key order and entries are appended, so each of the three lists keeps
    // that order without a sort.
    for (const Metric &metric : definitions.getAllMetrics()) {
        if (metric.isAlwaysEnabled() || metric.isNeverEnabled()) {
            // The three-argument form of arg() fills the places in one pass, so a "%1" inside a
            // metric's description is left as it is.
            const QString entry
                = QStringLiteral("%1\n%2 - %3\n")
                      .arg(metric.getId(), metric.getDisplayName(), metric.getDescription());
            (metric.isAlwaysEnabled() ? always : never) << entry;
        } else {
            QString description = metric.getDescription();
            description.replace(QLatin1String("<br>"), QLatin1String("\n"));
            optional << QStringLiteral("%1 %2\n%3 - %4\n")
                            .arg(metric.getId(),
                                 metric.isEnabled() ? QStringLiteral("(enabled by default)")
                                                    : QStringLiteral("(disabled by default)"),
                                 metric.getDisplayName(), description);
        }
    }
    return metricGroupText(always, translated("The following metrics cannot be disabled"))
        + metricGroupText(never, translated("The following metrics cannot be enabled"))
        + metricGroupText(optional, translated("The following metrics can be enabled or disabled"));
}

QString metricGroupText(const QStringList &entries, const QString &title)
{
    if (entries.isEmpty())
        return QString();
    // The underline is as long as the translated title: "abc" gives "abc", then "---", then a
    // blank line. Entries already end in a newline, so the one added per entry leaves a blank line
    // between them, and the last one sets groups further apart.
    QString text = title + QLatin1Char('\n') + QString(title.size(), QLatin1Char('-'))
        + QStringLiteral("\n\n");
    for (const QString &entry : entries)
        text += entry + QLatin1Char('\n');
    return text + QLatin1Char('\n');
}

void printMetricGroup(const QStringList &entries, const QString &title)
{
    print(stdout, metricGroupText(entries, title));
}

QStringList unknownMetrics(const MetricDefinitions &definitions, const QString &enabled,
                           const QString &disabled)
{
    const QMap<QString, Metric> known = definitions.getAllMetrics();
    QStringList unknown;
    // Names are compared exactly, with case and spaces counting. With only "a" known, "a,,b"
    // enabled and "b,c" disabled give "b" and "c": the empty part is dropped and "b" is listed
    // once.
    for (const QString &value : {enabled, disabled}) {
        for (const QString &name : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!known.contains(name) && !unknown.contains(name))
                unknown << name;
        }
    }
    unknown.sort();
    return unknown;
}

int automaticConfig(const ArgParser &parser, KIVConfig &config)
{
    int status = 0;
    if (!parser.getRemoteHost().isEmpty()) {
        auto *portal = new RemotePortal(parser.getRemoteHost(), parser.getRemoteDirectory(),
                                        QString(), parser.getRemoteScript(), QStringList());
        // The remote portal is installed as the current one before it is started, and it stays
        // installed when the start fails.
        Portal::setRemote(portal, true);
        const QPair<RemotePortal::StartStatus, QString> started = portal->startSync();
        if (started.first != RemotePortal::StartOk) {
            qDebug() << "Start status : " << int(started.first);
            qDebug() << "Message : " << started.second;
            print(stderr,
                  QCoreApplication::translate("ConsoleRequests",
                                              "Could not start on the remote host %1: %2\n")
                      .arg(parser.getRemoteHost(), started.second));
            // A failed start does not return here: the configuration is still written below, and
            // the status of 1 is kept even if that write succeeds.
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
    // Failing to read the system settings is only a warning; the cleaning goes on with what the
    // configuration already holds.
    if (!config.readSystemSettings())
        print(stderr, QStringLiteral("Warning: failed to read system config.\n"));

    // The node list is fetched before cleanForGlobalConfig runs, so the check sees the path as it
    // was configured.
    const QString nodeList = config.getNodeListFile(true);
    const QString ownConfigNodes
        = QLatin1Char('/') + QLatin1String(FileName::genericDotToolDir) + QStringLiteral("/nodes");
    // A list kept in a tool's own dot directory counts as unreadable from its path alone, without
    // asking for its permissions. For another path the read bit for others decides: a file that
    // only owner and group can read brings the warning. An empty path brings none.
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
    // The copying hint is left out when the file already lies in the installation directory.
    if (installPath != QFileInfo(fileName).path()) {
        print(stdout,
              QStringLiteral("To use this configuration file as a template for all %1 users copy "
                             "it to: %2/%3\n")
                  .arg(QLatin1String(Branding::SuiteName), installPath,
                       QLatin1String(FileName::systemConfigFile)));
    }
    // The status depends on the write alone; the warnings above do not change it.
    return written ? 0 : 1;
}

FontRequest parseFontValue(const QString &value)
{
    QString text = value;
    // A leading quote removes every quote, so "Sans Serif,9" in quotes becomes family Sans Serif
    // and size 9. A value that does not start with one keeps its quotes.
    if (text.startsWith(QLatin1Char('"')))
        text.remove(QLatin1Char('"'));
    const QStringList parts = text.split(QLatin1Char(','));
    FontRequest request;
    request.family = parts.value(0);
    if (parts.size() >= 2) {
        bool ok = false;
        const int size = parts.at(1).toInt(&ok, 10);
        // "Serif,x" and "Serif,0" both keep the default of 12, and parts after the second are
        // ignored.
        if (ok && size != 0)
            request.size = size;
    }
    return request;
}

// Needs the application object to exist already, since it queries the font database and sets the
// application's font.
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
        // The match ignores case but needs the full family name, and the database's own spelling
        // is what gets applied. An unknown family leaves the font alone and ends the run with the
        // list.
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
    // With 3 families the first run gives true and the restarted one false, so a system that
    // really has few fonts cannot restart forever; 4 families give false either way.
    return !restartedWithoutFontconfig && familyCount < 4;
}

} // namespace ConsoleRequests
