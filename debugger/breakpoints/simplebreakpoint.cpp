/*
 * Keeps the description of one breakpoint, watchpoint or tracepoint and makes it findable by
 * number. Every constructor ends in enter(), which draws the next id and puts the object into a
 * class-wide table, and the destructor takes it out again, so a lookup finds live objects only.
 * The counter and the table are shared by all descriptions and have no lock. The remaining methods
 * derive answers from the stored fields: whether a hit is conditional, whether a pin names one
 * place, and which text stands for the description in views and in the logbook.
 */
#include "simplebreakpoint.h"

#include "platform/kiv-util/pathstring.h"

#include <QtDebug>

// Ids are never given twice in one run, so an answer about a description
// that is gone cannot reach a newer one.
int SimpleBreakpoint::nextID = 1;
QMap<int, SimpleBreakpoint *> SimpleBreakpoint::simpleMap;

SimpleBreakpoint::SimpleBreakpoint(const QString &file, int line, const QString &function,
                                   const QString &condition, Type type)
    : file(file)
    , line(line)
    , function(function)
    , type(type)
    , condition(condition)
{
    enter();
}

SimpleBreakpoint::SimpleBreakpoint(const QString &file, int line, const QString &function,
                                   LanguageTag language, const QString &condition, bool pending)
    : file(file)
    , line(line)
    , function(function)
    , pending(pending)
    , language(language)
    , type(BREAKPOINT)
    , condition(condition)
{
    enter();
}

SimpleBreakpoint::SimpleBreakpoint(WatchpointType watchpointType, const QString &expression,
                                   const QString &scope, LanguageTag language)
    : function(scope)
    , language(language)
    , type(WATCHPOINT)
    , condition(expression)
    , watchpointType(watchpointType)
{
    enter();
}

SimpleBreakpoint::SimpleBreakpoint(const QString &file, int line, const QString &function,
                                   const QStringList &variables, LanguageTag language,
                                   const QString &condition)
    : file(file)
    , line(line)
    , function(function)
    , language(language)
    , type(TRACEPOINT)
    , variables(variables)
    , condition(condition)
{
    enter();
}

SimpleBreakpoint::SimpleBreakpoint(Type type, const QString &file, int line)
    : file(file)
    , line(line)
    , type(type)
{
    enter();
}

SimpleBreakpoint::~SimpleBreakpoint()
{
    simpleMap.remove(breakpointId);
}

void SimpleBreakpoint::enter()
{
    // The first description gets 1, so the field's initial 0 is not handed out as an id.
    breakpointId = nextID++;
    simpleMap.insert(breakpointId, this);
}

SimpleBreakpoint *SimpleBreakpoint::getById(int id)
{
    // value() leaves the table unchanged for an unknown id, where operator[] would insert a null
    // entry.
    return simpleMap.value(id, nullptr);
}

void SimpleBreakpoint::setHitCountLimit(int startAfter, int triggerEvery, int stopAfter)
{
    m_startAfter = startAfter;
    m_triggerEvery = triggerEvery;
    m_stopAfter = stopAfter;
}

bool SimpleBreakpoint::isHitCountLimited() const
{
    // Triggering on every hit is the neutral 1, not 0: the limits 0, 1, 0 are none, while 0, 3, 0
    // count as a limit.
    return m_startAfter > 0 || m_triggerEvery != 1 || m_stopAfter > 0;
}

bool SimpleBreakpoint::isConditional() const
{
    // A watchpoint keeps its expression in the condition field, so one with an expression counts
    // as conditional here.
    return !condition.isEmpty() || isHitCountLimited();
}

void SimpleBreakpoint::setPin(bool pin, const QString &address, const QString &pinTypeText)
{
    pinned = pin;
    pinAddress = address;
    pinType = pinTypeText;
}

bool SimpleBreakpoint::isPinnedInDebugger() const
{
    // "<multiple addresses>" and "<multiple types>" name no one place.
    return pinned && !pinAddress.isEmpty() && !pinType.isEmpty()
        && !pinAddress.startsWith(QLatin1Char('<')) && !pinType.startsWith(QLatin1Char('<'));
}

QString SimpleBreakpoint::getDisplayFunction() const
{
    return function;
}

QString SimpleBreakpoint::getDisplayText() const
{
    if (!name.isEmpty())
        return name;
    const QString displayFunction = getDisplayFunction();
    const QString fileName = PathString(file).fileName();
    if (!displayFunction.isEmpty() && !file.isEmpty())
        return QStringLiteral("%1 (%2:%3)").arg(displayFunction, fileName, QString::number(line));
    if (!displayFunction.isEmpty())
        return displayFunction;
    if (file.isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(fileName, QString::number(line));
}

QString SimpleBreakpoint::getLogbookText() const
{
    // The order differs from getDisplayText(): the function comes before the name. It is read from
    // the field, so an overridden getDisplayFunction() does not change logbook entries.
    if (!function.isEmpty())
        return function;
    if (!name.isEmpty())
        return name;
    if (file.isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(PathString(file).fileName(), QString::number(line));
}

namespace {

const char *yesNo(bool flag)
{
    return flag ? "yes" : "no";
}

const char *watchpointTypeText(SimpleBreakpoint::WatchpointType type)
{
    // READ_WRITE leaves the switch for the shared return below. Without a default label, compilers
    // can warn when a new type has no case.
    switch (type) {
    case SimpleBreakpoint::READ_ONLY:
        return "r";
    case SimpleBreakpoint::WRITE_ONLY:
        return "w";
    case SimpleBreakpoint::READ_WRITE:
        break;
    }
    return "rw";
}

} // namespace

// The watchpoint lines are printed for every kind; on a breakpoint they show the field defaults
// unless something set them.
void SimpleBreakpoint::dump() const
{
    qDebug("file: %s", qPrintable(file));
    qDebug("line: %d", line);
    qDebug("function: %s", qPrintable(function));
    qDebug("front end id (breakpointId): %d", breakpointId);
    qDebug("pending: %s", yesNo(pending));
    qDebug("language: %s", qPrintable(Language::languageToInternalString(language)));
    qDebug("condition: %s", qPrintable(condition));
    qDebug("name: %s", qPrintable(name));
    qDebug("watchpoint type: %s", watchpointTypeText(watchpointType));
    qDebug("hardware watchpoint: %s", yesNo(hardwareWatchpoint));
}
