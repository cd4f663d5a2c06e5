// The XML of the breakpoints: the element "breakpoints" of session files and
// breakpoint files (".kbf").
//
// Session form: every kind, the kind in "type":
//   <breakpoints>
//     <breakpoint type="breakpoint|watchpoint|tracepoint" enabled="yes|no"
//                 appliesto="..." condition="..." language="auto|c|..." .../>
//   </breakpoints>
// File form: one kind, each element named after it ("breakpoint",
// "watchpoint", "tracepoint"), no "type".
// After "language" a watchpoint has "scope" and "watchpoint_type" ("read",
// "acc" write only, "hw" read and write) and nothing more; breakpoints and
// tracepoints have "filename", "line", "function", "fullpath", "pending",
// "startafter" "triggerevery" "stopafter" when the hit count is limited, and
// tracepoints "variables" and "displayname". "group" is read as the older
// name of "appliesto"; "filename" and "pending" are never read. A document
// that is no XML, or whose values read hold a character XML cannot carry
// (which a save would leave out), is refused and changes nothing.

#include "breakpointmodel.h"

#include "common/config/kivconfig.h"
#include "common/startup/argparser.h"
#include "common/utils/language.h"
#include "platform/kiv-util/pathstring.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

const QString kBreakpoint = QStringLiteral("breakpoint");
const QString kWatchpoint = QStringLiteral("watchpoint");
const QString kTracepoint = QStringLiteral("tracepoint");

QString kindWord(SimpleBreakpoint::Type type)
{
    switch (type) {
    case SimpleBreakpoint::BREAKPOINT:
        return kBreakpoint;
    case SimpleBreakpoint::WATCHPOINT:
        return kWatchpoint;
    case SimpleBreakpoint::TRACEPOINT:
        return kTracepoint;
    default:
        return QString();
    }
}

// Not a number reads as 0.
int toNumber(const QString &text)
{
    return text.toInt();
}

// Whether every text the reader takes from the element could be saved as
// it is: a character XML has no form for would be left out of the saved
// condition, path or name.
bool savesAsRead(const QDomElement &element)
{
    static const char *const texts[] = {"group", "appliesto", "condition", "fullpath",
                                        "function", "language", "scope", "type",
                                        "variables", "displayname", "watchpoint_type"};
    for (const char *name : texts) {
        if (!Saveable::isXmlText(element.attribute(QLatin1String(name))))
            return false;
    }
    return true;
}

} // namespace

QStringList BreakpointModel::extractVariablesList(const QString &text)
{
    const QString trimmed = text.trimmed();
    QStringList variables;
    QString expression;
    int depth = 0;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('(')) {
            ++depth;
            expression += c;
        } else if (c == QLatin1Char(')')) {
            depth = qMax(0, depth - 1);
            expression += c;
        } else if (depth > 0) {
            expression += c;
        } else if (c == QLatin1Char(' ') && expression.isEmpty()) {
            continue;
        } else if (c == QLatin1Char(',')) {
            if (!expression.isEmpty())
                variables.append(expression);
            expression.clear();
        } else {
            expression += c;
        }
    }
    if (!expression.isEmpty())
        variables.append(expression);
    return variables;
}

SimpleBreakpoint::WatchpointType BreakpointModel::stringToWatchpointType(const QString &word) const
{
    if (word == QLatin1String("read"))
        return SimpleBreakpoint::READ_ONLY;
    if (word == QLatin1String("acc"))
        return SimpleBreakpoint::WRITE_ONLY;
    return SimpleBreakpoint::READ_WRITE;
}

QString BreakpointModel::watchpointTypeToString(SimpleBreakpoint::WatchpointType type) const
{
    switch (type) {
    case SimpleBreakpoint::READ_ONLY:
        return QStringLiteral("read");
    case SimpleBreakpoint::WRITE_ONLY:
        return QStringLiteral("acc");
    case SimpleBreakpoint::READ_WRITE:
        return QStringLiteral("hw");
    }
    return QString();
}

QString BreakpointModel::save(SaveMode mode, SimpleBreakpoint::Type type)
{
    saveMode = mode;
    saveType = type;
    const QString text = Saveable::save();
    saveMode = SESSION;
    saveType = SimpleBreakpoint::BREAKPOINT;
    return text;
}

bool BreakpointModel::loadWithoutCheckingKey(const QString &text, SaveMode mode,
                                             SimpleBreakpoint::Type type)
{
    saveMode = mode;
    saveType = type;
    const bool loaded = Saveable::loadWithoutCheckingKey(text);
    saveMode = SESSION;
    saveType = SimpleBreakpoint::BREAKPOINT;
    return loaded;
}

void BreakpointModel::saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave)
{
    Q_UNUSED(onlyAutoSave);
    for (const Breakpoint *breakpoint : qAsConst(breakpoints)) {
        if (saveMode == FILE && breakpoint->getType() != saveType)
            continue;
        writeElement(writer, breakpoint);
    }
}

void BreakpointModel::writeElement(QXmlStreamWriter &writer, const Breakpoint *breakpoint) const
{
    const SimpleBreakpoint::Type type = breakpoint->getType();
    writer.writeStartElement(saveMode == SESSION ? kBreakpoint : kindWord(type));
    if (saveMode == SESSION)
        writer.writeAttribute(QStringLiteral("type"), kindWord(type));
    writer.writeAttribute(QStringLiteral("enabled"), boolToStr(breakpoint->isEnabled()));
    writer.writeAttribute(QStringLiteral("appliesto"), breakpoint->getAppliesToText(false));
    writer.writeAttribute(QStringLiteral("condition"), breakpoint->getCondition());
    writer.writeAttribute(QStringLiteral("language"),
                          Language::languageToInternalString(breakpoint->getLanguage()));
    if (type == SimpleBreakpoint::WATCHPOINT) {
        writer.writeAttribute(QStringLiteral("scope"), breakpoint->getScope());
        writer.writeAttribute(QStringLiteral("watchpoint_type"),
                              watchpointTypeToString(breakpoint->getWatchpointType()));
        writer.writeEndElement();
        return;
    }
    const int savedLine = breakpoint->getSavedSourceLine();
    writer.writeAttribute(QStringLiteral("filename"), PathString(breakpoint->getFile()).fileName());
    writer.writeAttribute(QStringLiteral("line"),
                          QString::number(savedLine > 0 ? savedLine : breakpoint->getLine()));
    writer.writeAttribute(QStringLiteral("function"), breakpoint->getFunction());
    writer.writeAttribute(QStringLiteral("fullpath"), breakpoint->getFile());
    writer.writeAttribute(QStringLiteral("pending"), boolToStr(breakpoint->isPending()));
    if (breakpoint->isHitCountLimited()) {
        writer.writeAttribute(QStringLiteral("startafter"),
                              QString::number(breakpoint->startAfter()));
        writer.writeAttribute(QStringLiteral("triggerevery"),
                              QString::number(breakpoint->triggerEvery()));
        writer.writeAttribute(QStringLiteral("stopafter"), QString::number(breakpoint->stopAfter()));
    }
    if (type == SimpleBreakpoint::TRACEPOINT) {
        writer.writeAttribute(QStringLiteral("variables"),
                              breakpoint->getVariables().join(QLatin1String(", ")));
        writer.writeAttribute(QStringLiteral("displayname"), breakpoint->getBreakpointName());
    }
    writer.writeEndElement();
}

bool BreakpointModel::loadFromXml(const QDomElement &parent, bool fromLastSession)
{
    if (fromLastSession) {
        const KIVConfig *config = KIVConfig::getInstance();
        const ArgParser *commandLine = ArgParser::commandLine;
        if ((config && config->hasBreakpoints())
            || (commandLine && commandLine->shouldIgnoreBreakpointsFromLastSession()))
            return false;
    }
    // No document at all (the text was no XML, or was cut short): refused
    // before the breakpoints it would replace are gone.
    if (parent.isNull())
        return false;

    const QString name = saveMode == SESSION ? kBreakpoint : kindWord(saveType);
    // A value that could not be saved as it was read refuses the document,
    // before the breakpoints it would replace are gone.
    for (QDomElement element = parent.firstChildElement(); !name.isEmpty() && !element.isNull();
         element = element.nextSiblingElement()) {
        if (element.tagName().toLower() == name && !savesAsRead(element)) {
            qWarning("Unable to read the breakpoints: a value holds a character that XML cannot"
                     " carry");
            return false;
        }
    }

    clear(true, true, saveType);

    if (name.isEmpty())
        return true;
    for (QDomElement element = parent.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        if (element.tagName().toLower() != name)
            continue;
        Breakpoint *breakpoint = readElement(element);
        if (!breakpoint->isValid()) {
            breakpoint->deleteMe();
            continue;
        }
        if (Breakpoint *match = findMatchingBreakpoint(breakpoint)) {
            breakpoint->deleteMe();
            match->setEnabled(true);
            continue;
        }
        // Set before it is sent: the pause question may run the event loop
        // inside addBreakpoint, and answers that arrive then already see it.
        breakpoint->setFailSilently(fromLastSession);
        addBreakpoint(breakpoint, true);
    }
    return true;
}

// A new breakpoint, not yet checked, from one element; counted by kind.
Breakpoint *BreakpointModel::readElement(const QDomElement &element)
{
    const QString enabledText = element.attribute(QStringLiteral("enabled"));
    const bool enabled =
        !element.hasAttribute(QStringLiteral("enabled")) || strToBool(enabledText);
    const QString scopeText = element.hasAttribute(QStringLiteral("group"))
        ? element.attribute(QStringLiteral("group"))
        : element.attribute(QStringLiteral("appliesto"));
    int line = toNumber(element.attribute(QStringLiteral("line")));
    const QString condition = element.attribute(QStringLiteral("condition"));
    QString file = element.attribute(QStringLiteral("fullpath"));
    QString function = element.attribute(QStringLiteral("function")).trimmed();
    if (function == QLatin1String("null")) {
        function.clear();
    } else if (!function.isEmpty()) {
        file.clear();
        line = 0;
    }
    const LanguageTag language =
        Language::internalStringToLanguage(element.attribute(QStringLiteral("language")));
    const QString scope = element.attribute(QStringLiteral("scope"));

    SimpleBreakpoint::Type type = saveMode == SESSION ? SimpleBreakpoint::BREAKPOINT : saveType;
    if (element.hasAttribute(QStringLiteral("type"))) {
        const QString word = element.attribute(QStringLiteral("type"));
        type = word == kWatchpoint   ? SimpleBreakpoint::WATCHPOINT
            : word == kTracepoint ? SimpleBreakpoint::TRACEPOINT
                                  : SimpleBreakpoint::BREAKPOINT;
    }

    Breakpoint *breakpoint = nullptr;
    switch (type) {
    case SimpleBreakpoint::TRACEPOINT: {
        const QStringList variables =
            extractVariablesList(element.attribute(QStringLiteral("variables")).trimmed());
        breakpoint = Breakpoint::createTracepoint(file, line, function, variables, scopeText,
                                                  condition, language, enabled);
        breakpoint->setPending(true);
        if (element.hasAttribute(QStringLiteral("displayname")))
            breakpoint->setBreakpointName(element.attribute(QStringLiteral("displayname")));
        ++tracepointsFromSession;
        break;
    }
    case SimpleBreakpoint::WATCHPOINT: {
        const SimpleBreakpoint::WatchpointType watchType = element.hasAttribute(
                                                               QStringLiteral("watchpoint_type"))
            ? stringToWatchpointType(element.attribute(QStringLiteral("watchpoint_type")))
            : SimpleBreakpoint::READ_WRITE;
        breakpoint = Breakpoint::createWatchpoint(watchType, condition, scopeText, scope,
                                                  language, enabled);
        ++watchpointsFromSession;
        break;
    }
    default:
        breakpoint = Breakpoint::createBreakpoint(file, line, function, condition, scopeText,
                                                  language, true, enabled);
        ++breakpointsFromSession;
        break;
    }

    // Each limit alone, the other two as they are.
    const QString startAfter = QStringLiteral("startafter");
    const QString triggerEvery = QStringLiteral("triggerevery");
    const QString stopAfter = QStringLiteral("stopafter");
    if (element.hasAttribute(startAfter))
        breakpoint->setHitCountLimit(toNumber(element.attribute(startAfter)),
                                     breakpoint->triggerEvery(), breakpoint->stopAfter());
    if (element.hasAttribute(triggerEvery))
        breakpoint->setHitCountLimit(breakpoint->startAfter(),
                                     toNumber(element.attribute(triggerEvery)),
                                     breakpoint->stopAfter());
    if (element.hasAttribute(stopAfter))
        breakpoint->setHitCountLimit(breakpoint->startAfter(), breakpoint->triggerEvery(),
                                     toNumber(element.attribute(stopAfter)));
    return breakpoint;
}
