/*
 * Converts debugger plug-ins between XML elements and objects, in both directions. Reading starts
 * in a Plugin constructor, which gets an element from file text fetched through the portal or
 * straight from the caller and hands it to initFromDom; that walks the children and lets the
 * breakpoint and tracepoint constructors read their own elements. Writing goes through the
 * QDomElement conversion operators: each object builds a document of its own, and the plug-in
 * imports copies of its children's elements into its document. Attribute names used on both sides
 * are shared constants, so changing one alters what is read and what is written together.
 */
#include "debugger/breakpoints/plugin.h"

#include "common/launch/portalutils.h"
#include "common/portal/portal.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

const QString attrName = QStringLiteral("name");
const QString attrValue = QStringLiteral("value");
const QString attrLocation = QStringLiteral("location");
const QString attrCondition = QStringLiteral("condition");
const QString attrLanguage = QStringLiteral("language");
const QString attrVariables = QStringLiteral("variables");

// An attribute counts as given only when it is not empty.
QString given(const QDomElement &element, const QString &name)
{
    const QString value = element.attribute(name);
    // A missing attribute and one written as "" both leave here as a null string, so callers need
    // only test isNull().
    return value.isEmpty() ? QString() : value;
}

LanguageTag languageOf(const QDomElement &element)
{
    const QString text = given(element, attrLanguage);
    // Without a language the result is LanguageC, the same default the language fields start with,
    // not LanguageAuto.
    return text.isNull() ? LanguageC : Language::internalStringToLanguage(text);
}

// The written forms stand alone: each element is the root of a document of
// its own, which the element keeps alive.
QDomElement rootElement(const QString &tag)
{
    QDomDocument document;
    QDomElement element = document.createElement(tag);
    document.appendChild(element);
    return element;
}

// A QDomElement is a handle on shared node data, so the returned copy still names the node in the
// tree, and attributes the caller sets on it end up in the parent's document.
QDomElement childOf(QDomElement &parent, const QString &tag)
{
    QDomElement child = parent.ownerDocument().createElement(tag);
    parent.appendChild(child);
    return child;
}

void appendCopy(QDomElement &parent, const QDomElement &element)
{
    // Each written form belongs to a document of its own, so the node is imported into the
    // parent's document first; true makes the copy deep, with all nodes below it.
    parent.appendChild(parent.ownerDocument().importNode(element, true));
}

} // namespace

PluginTracepoint::PluginTracepoint(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("tracepoint"))
        return;
    condition = given(element, attrCondition);
    location = given(element, attrLocation);
    const QString list = given(element, attrVariables);
    // Empty parts stay: the back end is given the list as written.
    if (!list.isNull())
        variables = list.split(QLatin1Char(','));
    language = languageOf(element);
}

PluginTracepoint::operator QDomElement() const
{
    QDomElement element = rootElement(QStringLiteral("tracepoint"));
    element.setAttribute(attrLocation, location);
    // Joined with the same comma the constructor splits at: {"x", "", "y"} is written as "x,,y"
    // and read back as three entries. An empty list is written as "", which given() turns into
    // null, so it is read back empty too.
    element.setAttribute(attrVariables, variables.join(QLatin1Char(',')));
    element.setAttribute(attrLanguage, Language::languageToInternalString(language));
    element.setAttribute(attrCondition, condition);
    return element;
}

// The constructor recognises an action by comparing with these words, so a new action needs a case
// here and an entry in the constructor's list. Anything without a case is written as "log".
QString InteractiveBreakpoint::actionName(ActionType action)
{
    switch (action) {
    case MESSAGE_BOX:
        return QStringLiteral("message_box");
    case COMMAND:
        return QStringLiteral("command");
    case PRINT_ERROR:
        return QStringLiteral("print_error");
    case LOG:
        break;
    }
    return QStringLiteral("log");
}

InteractiveBreakpoint::InteractiveBreakpoint(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("breakpoint"))
        return;
    location = given(element, attrLocation);
    condition = given(element, attrCondition);
    message = given(element, QStringLiteral("message"));
    messageVariable = given(element, QStringLiteral("message_variable"));
    optErrors = given(element, QStringLiteral("opt_errors"));
    language = languageOf(element);
    // The action is read last because a missing word and a recognised one both return early; a
    // field read further down would be skipped.
    const QString word = given(element, QStringLiteral("action"));
    if (word.isNull())
        return;
    // The comparison is case-sensitive: "command" matches, while "Command" falls through to the
    // warning and leaves the action at LOG.
    for (ActionType known : {LOG, MESSAGE_BOX, COMMAND, PRINT_ERROR}) {
        if (word == actionName(known)) {
            action = known;
            return;
        }
    }
    qWarning("Unrecognised plugin action: %s", qPrintable(word));
}

InteractiveBreakpoint::operator QDomElement() const
{
    QDomElement element = rootElement(QStringLiteral("breakpoint"));
    element.setAttribute(attrLocation, location);
    element.setAttribute(attrCondition, condition);
    // The optional texts are left out when null. Location and condition are written even when
    // null, and an empty one is read back as null by given().
    if (!message.isNull())
        element.setAttribute(QStringLiteral("message"), message);
    if (!messageVariable.isNull())
        element.setAttribute(QStringLiteral("message_variable"), messageVariable);
    if (!optErrors.isNull())
        element.setAttribute(QStringLiteral("opt_errors"), optErrors);
    element.setAttribute(QStringLiteral("action"), actionName(action));
    element.setAttribute(attrLanguage, Language::languageToInternalString(language));
    return element;
}

Plugin::Plugin(const QString &path)
{
    // Every early return here, whether for no portal, an unreadable file or text that is not
    // well-formed XML, leaves valid at its initial false.
    Portal *portal = Portal::getInstance();
    if (!portal || !portal->utils())
        return;
    const Maybe<QString> text = portal->utils()->readXmlFile(path);
    if (!text.isValid())
        return;
    QDomDocument document;
    if (!document.setContent(text.value()))
        return;
    // Only a document whose very first node is the plug-in element is one.
    initFromDom(document.firstChild().toElement());
}

Plugin::Plugin(const QDomElement &element)
{
    initFromDom(element);
}

// Expects an object whose lists are still empty, as both constructors provide, because children
// are appended. The valid flag is cleared first and set only on the last line, so the early return
// leaves the plug-in invalid.
void Plugin::initFromDom(const QDomElement &element)
{
    valid = false;
    extraControlProcess = NONE;
    // A null element, which toElement() gives when the first node is a comment for example, has an
    // empty tag name and is turned away here as well.
    if (element.tagName() != QLatin1String("plugin") || element.attribute(attrName).isEmpty())
        return;
    name = element.attribute(attrName);
    const QString text = element.attribute(QStringLiteral("description"));
    if (!text.isEmpty())
        description = text;
    // Children are taken in document order, each kind into its own list; a tag not named below is
    // passed over without a message.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("breakpoint")) {
            // An unknown action word also reads as LOG, so such a breakpoint is dropped after its
            // warning.
            InteractiveBreakpoint breakpoint(child);
            if (breakpoint.action != InteractiveBreakpoint::LOG)
                breakpoints.append(breakpoint);
        } else if (tag == QLatin1String("tracepoint")) {
            tracepoints.append(PluginTracepoint(child));
        } else if (tag == QLatin1String("preload")) {
            preloads.append(child.attribute(attrName));
        } else if (tag == QLatin1String("environment")) {
            environment.append(child.attribute(attrName) + QLatin1Char('=')
                               + child.attribute(attrValue));
        } else if (tag == QLatin1String("extra_control_process")) {
            // Lower-casing accepts "First" and "FIRST" too, and the error message shows the
            // lower-cased text. If the element occurs twice, the later one decides.
            const QString hide = child.attribute(QStringLiteral("hide")).toLower();
            if (hide == QLatin1String("first")) {
                extraControlProcess = FIRST;
            } else if (hide == QLatin1String("last")) {
                extraControlProcess = LAST;
            } else {
                // A missing or unknown value costs only this setting: the error is logged, the
                // loop goes on and the plug-in still becomes valid.
                extraControlProcess = NONE;
                qCritical("%s", qPrintable(QStringLiteral(
                        "Error reading plugin '%0': '%1' is not an accepted value for the %2 %3 "
                        "attribute.\nExpected values are '%4' and '%5'.")
                        .arg(name, hide, QStringLiteral("extra_control_process"),
                             QStringLiteral("hide"), QStringLiteral("first"),
                             QStringLiteral("last"))));
            }
        } else if (tag == QLatin1String("set_variable")) {
            setVariables.append(qMakePair(child.attribute(attrName), child.attribute(attrValue)));
        }
    }
    valid = true;
}

// Children are written grouped by kind, so the order within a kind survives a round trip but the
// order between kinds may not.
Plugin::operator QDomElement() const
{
    QDomElement element = rootElement(QStringLiteral("plugin"));
    element.setAttribute(attrName, name);
    element.setAttribute(QStringLiteral("description"), description);
    for (const QString &entry : environment) {
        QDomElement child = childOf(element, QStringLiteral("environment"));
        // Only the first '=' separates: "OPTS=a=b" gives the name "OPTS" and the value "a=b". An
        // entry without one becomes a name with an empty value.
        const int equals = entry.indexOf(QLatin1Char('='));
        child.setAttribute(attrName, equals < 0 ? entry : entry.left(equals));
        child.setAttribute(attrValue, equals < 0 ? QString() : entry.mid(equals + 1));
    }
    for (const QString &library : preloads)
        childOf(element, QStringLiteral("preload")).setAttribute(attrName, library);
    for (const InteractiveBreakpoint &breakpoint : breakpoints)
        appendCopy(element, breakpoint);
    for (const PluginTracepoint &tracepoint : tracepoints)
        appendCopy(element, tracepoint);
    for (const auto &pair : setVariables) {
        QDomElement child = childOf(element, QStringLiteral("set_variable"));
        child.setAttribute(attrName, pair.first);
        child.setAttribute(attrValue, pair.second);
    }
    // NONE has no word of its own; leaving the element out makes the reader keep the NONE it
    // starts from.
    if (extraControlProcess != NONE)
        childOf(element, QStringLiteral("extra_control_process"))
                .setAttribute(QStringLiteral("hide"),
                              extraControlProcess == FIRST ? QStringLiteral("first")
                                                           : QStringLiteral("last"));
    return element;
}
