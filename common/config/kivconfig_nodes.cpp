// The node list (the cluster's hosts, each enabled or not, kept in a plain
// text file on the job's host) and the application-wide style and font.
#include "common/config/kivconfig.h"

#include "common/config/confighooks.h"
#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QSet>

namespace {

const QString localhost = QStringLiteral("localhost");
// Longer lines of a node list file are cut to this many characters.
constexpr int MaxNodeNameLength = 255;

bool isComment(const QStringRef &line)
{
    return line.startsWith(QLatin1Char('#'));
}

// Node list file: one host per line, lines separated by a line feed, empty
// lines skipped, a line that starts with "#" a comment, nothing trimmed.
QStringList nodeNames(const QString &text)
{
    QStringList names;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.reserve(lines.size());
    for (const QStringRef &line : lines) {
        if (!isComment(line))
            names.append(line.left(MaxNodeNameLength).toString());
    }
    return names;
}

QStringList commentLines(const QString &text)
{
    QStringList comments;
    for (const QStringRef &line : text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (isComment(line))
            comments.append(line.toString());
    }
    return comments;
}

QString defaultNodeListFile(const Portal &portal)
{
    return QStringLiteral("%1/nodes").arg(portal.info().configDir());
}

} // namespace

QString KIVConfig::disabledNodeListFile(const QString &nodeListFile)
{
    return nodeListFile + QLatin1String("-disabled");
}

bool KIVConfig::isOwnNodeListFile() const
{
    if (mNodeListFile.isEmpty())
        return true;
    Portal *portal = Portal::getInstance();
    return QDir::cleanPath(portal->expandVariables(mNodeListFile))
        == QDir::cleanPath(defaultNodeListFile(*portal));
}

void KIVConfig::setNodeDefaults()
{
    mNodeListFile.clear();
    mNodeListFileHosts.clear();
    nodeMap.clear();
    nodeMap.insert(localhost, true);
}

void KIVConfig::readNodeList()
{
    if (mNodeListFile.isEmpty())
        return;
    readNodeList(Portal::getInstance()->expandVariables(mNodeListFile));
}

void KIVConfig::readNodeList(const QString &fileName)
{
    Portal *portal = Portal::getInstance();
    nodeMap.clear();
    mNodeListFileHosts.clear();

    QString text;
    QStringList disabled;
    if (portal->readTextFile(disabledNodeListFile(fileName), text) == 0)
        disabled = nodeNames(text);
    const QSet<QString> off(disabled.begin(), disabled.end());
    if (portal->readTextFile(fileName, text) == 0) {
        for (const QString &name : nodeNames(text)) {
            nodeMap.insert(name, !off.contains(name));
            mNodeListFileHosts.insert(name);
        }
    } else {
        nodeMap.insert(localhost, !off.contains(localhost));
    }
    // The main file lists the enabled hosts only; a host the user disabled
    // stays listed, disabled, until the user removes it.
    for (const QString &name : qAsConst(disabled)) {
        if (!nodeMap.contains(name))
            nodeMap.insert(name, false);
    }
}

void KIVConfig::writeNodeList()
{
    Portal *portal = Portal::getInstance();
    if (mNodeListFile.isEmpty()) {
        // The default list needs no file.
        if (nodeMap.size() == 1 && nodeMap.value(localhost, false))
            return;
        mNodeListFile = defaultNodeListFile(*portal);
    }
    const QString fileName = portal->expandVariables(mNodeListFile);

    QStringList enabled;
    QStringList disabled;
    for (auto it = nodeMap.constBegin(); it != nodeMap.constEnd(); ++it)
        (it.value() ? enabled : disabled).append(it.key());

    // The disabled hosts first: a main file written without its companion
    // would enable them all on the next read.
    if (portal->writeTextFile(disabledNodeListFile(fileName), disabled.join(QLatin1Char('\n')))
        != 0)
        return;
    // A hosts file the user named is the user's: its hosts and comments stay
    // as the user wrote them, and the companion alone says which are off.
    if (!isOwnNodeListFile())
        return;
    QString previous;
    QStringList lines;
    if (portal->readTextFile(fileName, previous) == 0)
        lines = commentLines(previous);
    lines += enabled;
    portal->writeTextFile(fileName, lines.join(QLatin1Char('\n')));
}

void KIVConfig::setNodeListFile(const QString &fileName)
{
    QString name = fileName;
    if (!name.isEmpty()) {
        const RemoteFileInfo info = Portal::getInstance()->getFileInfo(name);
        if (info.exists)
            name = info.absoluteFilePath;
    }
    mNodeListFile = name;
    // No file named is the program's own list, not the hosts of the file
    // named before: those would be written into the program's own file.
    if (name.isEmpty())
        readNodeList(defaultNodeListFile(*Portal::getInstance()));
    else
        readNodeList();
    notifyOfChange();
}

QString KIVConfig::getNodeListFile(bool expand) const
{
    if (!expand || mNodeListFile.isEmpty())
        return mNodeListFile;
    return Portal::getInstance()->expandVariables(mNodeListFile);
}

void KIVConfig::setNodeMap(const HostInfoMap &nodes)
{
    nodeMap = nodes;
    writeNodeList();
    notifyOfChange();
}

void KIVConfig::nodeInfoAvailable(const QString &nodeOs, const QString &debuggerVersion)
{
    if (!nodeOs.isEmpty())
        mNodeOs = nodeOs;
    if (!debuggerVersion.isEmpty())
        mKIVDebuggerVersion = debuggerVersion;
}

int KIVConfig::enabledNodeCount() const
{
    int count = 0;
    for (const bool enabled : nodeMap)
        count += enabled ? 1 : 0;
    return count;
}

void KIVConfig::applyStyleSettings()
{
    const ConfigHooks::Styles &styles = ConfigHooks::styles();
    if (suiteEnvFlag("NO_STYLE") || !styles.apply)
        return;

    QString name = mStyle;
    if (name == QLatin1String("Default")) {
        // Style and font are applied once, at start-up, so without a recorded
        // platform style the current one is still the platform's.
        name = mPlatformStyle.isEmpty() && styles.currentName ? styles.currentName()
                                                              : mPlatformStyle;
    }
    // Qt 4 style class names ("QPlastique") stand for the style without the Q.
    if (!styles.apply(name) && !(name.startsWith(QLatin1Char('Q')) && styles.apply(name.mid(1))))
        qWarning("Warning: unrecognised style \"%s\"", qPrintable(name));
}

void KIVConfig::applyGlobalFontSettings()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (!mOverrideSystemFontSettings) {
        QGuiApplication::setFont(mApplicationFont);
        return;
    }
    // A size that is not a positive number keeps the font's default size.
    const int size = mGlobalFontSize > 0 ? mGlobalFontSize : -1;
    QGuiApplication::setFont(QFont(mGlobalFontName, size, QFont::Normal, false));
}
