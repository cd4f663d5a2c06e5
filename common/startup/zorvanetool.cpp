/*
 * Supplies the neutral answers a tool gives unless it overrides them, and keeps the process-wide
 * registry of tools with the current one. Start-up code registers tools and sets the current one;
 * lookups then walk the list in registration order and ask each tool through its virtual methods.
 * A tool removes itself from both places when it is destroyed. Nothing here locks, so the registry
 * belongs to one thread.
 */
#include "common/startup/zorvanetool.h"

#include "common/startup/branding.h"
#include "common/utils/syscalls.h"

#include <QCoreApplication>

namespace {

// Holds plain pointers and owns none of the tools.
struct Registry
{
    QList<ZorvaneTool *> tools;
    ZorvaneTool *current = nullptr;
};

// Filled once at start-up on the GUI thread. Never destroyed, so that a tool
// object destroyed late at exit still finds it.
Registry &registry()
{
    static Registry *const instance = new Registry;
    return *instance;
}

} // namespace

// Takes out each entry for this tool, since it may have been registered twice, and clears the
// current pointer so that currentTool() cannot return a dead object. For a tool that was never
// registered this does nothing.
ZorvaneTool::~ZorvaneTool()
{
    Registry &r = registry();
    r.tools.removeAll(this);
    if (r.current == this)
        r.current = nullptr;
}

bool ZorvaneTool::isNamed(const QString &name) const
{
    // The default canonical name is a null string, which Qt compares equal to an empty one.
    // Without the first test a nameless tool would answer to an empty name.
    return !name.isEmpty() && name == getCanonicalName();
}

void ZorvaneTool::printCmdLineArgError(const QString &message)
{
    // The message goes in as an argument, so a percent sign in it is printed and not read as a
    // format.
    qCritical("%s", qPrintable(message));
}

void ZorvaneTool::printVersion() { }

void ZorvaneTool::printHelp() { }

bool ZorvaneTool::isLogicInitialised() const
{
    return false;
}

void ZorvaneTool::switchToTool(ZorvaneTool *) { }

QString ZorvaneTool::setGlobalArgParser(const QStringList &, Platform::Enum)
{
    return QString();
}

bool ZorvaneTool::isOfflineOnly() const
{
    return false;
}

QString ZorvaneTool::getCanonicalName() const
{
    return QString();
}

QString ZorvaneTool::getFriendlyName() const
{
    return QString();
}

QString ZorvaneTool::getShortFriendlyName() const
{
    return getFriendlyName();
}

QString ZorvaneTool::getHelpCollectionFile() const
{
    return QString();
}

QString ZorvaneTool::getLauncherFileName() const
{
    return getCanonicalName();
}

QString ZorvaneTool::getCmdLineHeader() const
{
    // One arg() call fills the three places together, so a "%3" inside the version would stay as
    // text.
    return QCoreApplication::translate("ZorvaneTool", "%1 %2 - %3\n")
        .arg(QLatin1String(Branding::SuiteName), sc_version(), getFriendlyName());
}

QIcon ZorvaneTool::getIcon() const
{
    return QIcon();
}

QPixmap ZorvaneTool::getAboutPixmap() const
{
    return QPixmap();
}

QString ZorvaneTool::getRunHelpPage() const
{
    return QString();
}

QString ZorvaneTool::getUsageVerb() const
{
    return QString();
}

QString ZorvaneTool::getUsageAdjective(bool) const
{
    return QString();
}

QString ZorvaneTool::verboseArgumentDocString() const
{
    return QString();
}

bool ZorvaneTool::isDebugger() const
{
    return false;
}

bool ZorvaneTool::requiresSampler() const
{
    return false;
}

QColor ZorvaneTool::toolAccentColour() const
{
    return QColor();
}

bool ZorvaneTool::isViewingLum() const
{
    return false;
}

void ZorvaneTool::setViewingLum(bool) { }

void ZorvaneTool::registerTool(ZorvaneTool *tool)
{
    registry().tools.append(tool);
}

QList<ZorvaneTool *> ZorvaneTool::registeredTools()
{
    // Returns a list of its own: tools registered later do not show up in it.
    return registry().tools;
}

QStringList ZorvaneTool::getRegisteredCanonicalNames()
{
    QStringList names;
    // The const view keeps the loop from detaching a list that is shared with a caller.
    for (const ZorvaneTool *tool : qAsConst(registry().tools))
        names.append(tool->getCanonicalName());
    return names;
}

ZorvaneTool *ZorvaneTool::forName(const QString &name)
{
    for (ZorvaneTool *tool : qAsConst(registry().tools)) {
        if (tool->isNamed(name))
            return tool;
    }
    return nullptr;
}

ZorvaneTool *ZorvaneTool::currentTool()
{
    return registry().current;
}

void ZorvaneTool::setInitialTool(ZorvaneTool *tool)
{
    registry().current = tool;
}

void ZorvaneTool::setToolFromDelayedSwitch(ZorvaneTool *tool)
{
    registry().current = tool;
}

void ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(ZorvaneTool *tool)
{
    registry().current = tool;
}

void ZorvaneTool::setCurrentTool(ZorvaneTool *tool)
{
    registry().current = tool;
}

bool ZorvaneTool::operator==(const ZorvaneTool &other) const
{
    // Not symmetric, as each side may answer to different names. With the defaults, a tool without
    // a canonical name is not even equal to itself, because isNamed() turns the empty name down.
    return other.isNamed(getCanonicalName());
}
