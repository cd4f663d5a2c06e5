#pragma once

#include "common/utils/language.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QDomElement;

// A tracepoint that a plug-in sets when the session starts: element
// "tracepoint" with "location", "variables" (comma-separated), "language"
// and "condition".
class PluginTracepoint
{
public:
    PluginTracepoint() = default;
    // Reads the element when it is a "tracepoint"; any other leaves the
    // defaults.
    explicit PluginTracepoint(const QDomElement &element);

    // The written form.
    operator QDomElement() const;

    QString condition;
    QString location;
    QStringList variables;
    LanguageTag language = LanguageC;
};

// A breakpoint that a plug-in sets when the session starts, with what to do
// when it is hit: element "breakpoint" with "location", "condition",
// "message", "message_variable", "opt_errors", "language" and "action".
class InteractiveBreakpoint
{
public:
    enum ActionType : int { LOG = 0, MESSAGE_BOX = 1, COMMAND = 2, PRINT_ERROR = 3 };

    InteractiveBreakpoint() = default;
    // Reads the element when it is a "breakpoint"; any other leaves the
    // defaults. An unknown action word is logged and read as LOG.
    explicit InteractiveBreakpoint(const QDomElement &element);

    // The written form: "message", "message_variable" and "opt_errors" only
    // when given.
    operator QDomElement() const;

    static QString actionName(ActionType action);

    // Null where not given (an empty attribute is not given).
    QString location;
    QString condition;
    QString message;
    QString messageVariable;
    QString optErrors;
    LanguageTag language = LanguageC;
    ActionType action = LOG;
};

// A debugger plug-in as its XML file names it. The first node of the
// document must be the element "plugin" with a non-empty "name"; its
// children give libraries to preload, environment variables, breakpoints
// with actions, tracepoints, program variables to set and the runtime's
// extra control process. Breakpoints whose action is only to log are not
// kept: hitting them would do nothing.
class Plugin
{
public:
    enum ExtraControlProcess { NONE = 0, FIRST = 1, LAST = 2 };

    // Reads the file through the current portal; invalid when it cannot be
    // read or is not a plug-in.
    explicit Plugin(const QString &path);
    explicit Plugin(const QDomElement &element);

    void initFromDom(const QDomElement &element);

    // The written form.
    operator QDomElement() const;

    bool isValid() const { return valid; }
    QString getName() const { return name; }
    QString getDescription() const { return description; }
    QStringList getPreloads() const { return preloads; }
    QStringList getEnvironment() const { return environment; }
    const QList<InteractiveBreakpoint> &getBreakpoints() const { return breakpoints; }
    const QList<PluginTracepoint> &getTracepoints() const { return tracepoints; }
    const QList<QPair<QString, QString>> &getSetVariables() const { return setVariables; }
    ExtraControlProcess getExtraControlProcess() const { return extraControlProcess; }

private:
    bool valid = false;
    QString name;
    QString description;
    QStringList environment;
    QStringList preloads;
    QList<InteractiveBreakpoint> breakpoints;
    QList<PluginTracepoint> tracepoints;
    QList<QPair<QString, QString>> setVariables;
    ExtraControlProcess extraControlProcess = NONE;
};
