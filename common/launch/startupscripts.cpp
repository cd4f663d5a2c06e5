// The scripts a scripted debugging session runs at start.
#include "portalutilsimpl.h"

#include "common/utils/fileutil.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace portal::internal {

namespace {

// A directory found by climbing from the script may hold someone else's
// scripts: only one of our own that others cannot write to is trusted.
bool isTrustedDirectory(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return info.st_uid == ::getuid() && (info.st_mode & S_IWOTH) == 0;
}

QString includeDirectory(const QString &dashDashScript)
{
    QString current = dashDashScript.isEmpty() ? QDir::currentPath()
                                               : QFileInfo(dashDashScript).absoluteFilePath();
    for (;;) {
        const QFileInfo here(current);
        const QString parent = here.absolutePath();
        if (parent == current || !QFileInfo(parent).isDir())
            break;
        current = parent;
        const QString include = current + QLatin1String("/include");
        if (QFileInfo(include + QLatin1String("/common.js")).exists()
            && isTrustedDirectory(current) && isTrustedDirectory(include))
            return include;
    }
    return Singleton<ZorvaneGlobals>::instance()->installPath()
        + QLatin1String("/test/kivscripts/include");
}

// The text as a single-quoted script string.
QString scriptString(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("\\'"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool appendScript(QStringList &scripts, const QString &name, const QString &path, bool warn)
{
    QString text;
    QString error;
    if (!FileUtil::readAll(path, text, &error)) {
        if (warn)
            qWarning("Could not execute script file: \"%s\" (%s)", path.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        return false;
    }
    scripts << name << text;
    return true;
}

} // namespace

QStringList PortalUtilsImpl::getStartupScripts(QString dashDashScript, QString commands)
{
    QStringList scripts;
    const QFileInfo script(dashDashScript);
    scripts.append(!dashDashScript.isEmpty() && script.exists() ? script.canonicalFilePath()
                                                                : QString(""));

    const QString include = includeDirectory(dashDashScript);
    const QString core = include + QLatin1String("/core.js");
    appendScript(scripts, core, core, true);
    const QString rc = QDir::homePath() + QLatin1String("/.kivscriptrc");
    appendScript(scripts, rc, rc, false);
    if (!commands.isEmpty()) {
        const QString common = include + QLatin1String("/common.js");
        QString text = commands;
        if (QFileInfo::exists(common))
            text.prepend(QStringLiteral("include(%1);").arg(scriptString(common)));
        scripts << QCoreApplication::translate("QObject", "<command-line>") << text;
    }
    if (!dashDashScript.isEmpty())
        appendScript(scripts, dashDashScript, dashDashScript, true);
    return scripts;
}

} // namespace portal::internal
