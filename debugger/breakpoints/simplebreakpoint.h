#pragma once

#include "common/utils/language.h"
#include "debugger/responses/debuggersettingtypes.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What a breakpoint, watchpoint or tracepoint is, apart from the processes
// it is set on: where it is, its kind, condition, hit-count limits,
// tracepoint variables and watchpoint settings. Every description gets a
// front-end id, unique for the life of the program, that names it in every
// back-end command and comes back in every answer; a class-wide table finds
// the live description of an id. Descriptions are not copied.
class SimpleBreakpoint : public BreakpointTypes
{
public:
    // Which accesses trigger a watchpoint; sent and stored as the number, so
    // only grows at the end.
    enum WatchpointType { READ_ONLY = 0, WRITE_ONLY = 1, READ_WRITE = 2 };

    // Language auto, not pending.
    SimpleBreakpoint(const QString &file, int line, const QString &function,
                     const QString &condition, Type type);
    // A breakpoint.
    SimpleBreakpoint(const QString &file, int line, const QString &function, LanguageTag language,
                     const QString &condition, bool pending);
    // A watchpoint: the expression is kept as the condition, the scope (the
    // function of the frame the expression is read in) as the function.
    SimpleBreakpoint(WatchpointType watchpointType, const QString &expression, const QString &scope,
                     LanguageTag language);
    // A tracepoint.
    SimpleBreakpoint(const QString &file, int line, const QString &function,
                     const QStringList &variables, LanguageTag language, const QString &condition);
    // A point of that kind at a line, with no function and no condition.
    SimpleBreakpoint(Type type, const QString &file, int line);
    virtual ~SimpleBreakpoint();

    SimpleBreakpoint(const SimpleBreakpoint &) = delete;
    SimpleBreakpoint &operator=(const SimpleBreakpoint &) = delete;

    // The live description with this id, or null.
    static SimpleBreakpoint *getById(int id);

    int getId() const { return breakpointId; }
    Type getType() const { return type; }
    QString getFile() const { return file; }
    int getLine() const { return line; }
    // A function name, or an address written "*0x" and hexadecimal digits.
    QString getFunction() const { return function; }
    // A watchpoint's scope: the function the expression is read in.
    QString getScope() const { return function; }
    QStringList getVariables() const { return variables; }
    // A watchpoint's condition is its expression.
    QString getCondition() const { return condition; }
    LanguageTag getLanguage() const { return language; }
    // The display name a breakpoint file gave a tracepoint; usually empty.
    QString getBreakpointName() const { return name; }
    void setBreakpointName(const QString &text) { name = text; }
    // Kept by the back end until a library loaded later defines the place.
    bool isPending() const { return pending; }
    void setPending(bool value) { pending = value; }
    // Failures to set it, or its condition, are not reported to the user.
    bool isFailSilently() const { return failSilently; }
    void setFailSilently(bool value) { failSilently = value; }
    WatchpointType getWatchpointType() const { return watchpointType; }
    void setWatchpointType(WatchpointType value) { watchpointType = value; }
    bool isHardwareWatchpoint() const { return hardwareWatchpoint; }
    void setHardwareWatchpoint(bool value) { hardwareWatchpoint = value; }

    // Hit counts, sent as they are: 0, 1, 0 mean no limit.
    int startAfter() const { return m_startAfter; }
    int triggerEvery() const { return m_triggerEvery; }
    int stopAfter() const { return m_stopAfter; }
    virtual void setHitCountLimit(int startAfter, int triggerEvery, int stopAfter);
    bool isHitCountLimited() const;
    // A condition text or any hit-count limit.
    bool isConditional() const;

    // A watchpoint the back end resolved to a fixed address; address and type
    // read "<multiple addresses>" and "<multiple types>" when ranks differ.
    bool isPinned() const { return pinned; }
    QString getPinAddress() const { return pinAddress; }
    QString getPinType() const { return pinType; }
    // Pinned to one address and type, which "add watch" then sends instead
    // of the expression.
    bool isPinnedInDebugger() const;

    // The function shown for the description (the stored one here).
    virtual QString getDisplayFunction() const;
    // What names the description in views: the name, else "function
    // (file:line)", the function, "" or "file:line" (file name only).
    QString getDisplayText() const;
    // What names it in logbook entries: function, name, "" or "file:line".
    QString getLogbookText() const;
    // The fields, one a line, on the debug log.
    void dump() const;

protected:
    // The session-aware breakpoint changes these as the back end answers or
    // the user edits it.
    void setFile(const QString &value) { file = value; }
    void setLine(int value) { line = value; }
    void setFunction(const QString &value) { function = value; }
    void setLanguage(LanguageTag value) { language = value; }
    void storeCondition(const QString &value) { condition = value; }
    void storeVariables(const QStringList &value) { variables = value; }
    void setPin(bool pin, const QString &address, const QString &pinTypeText);
    QString getAcceptedCondition() const { return acceptedCondition; }
    void setAcceptedCondition(const QString &value) { acceptedCondition = value; }

private:
    void enter();

    static int nextID;
    static QMap<int, SimpleBreakpoint *> simpleMap;

    QString file;
    int line = 0;
    QString function;
    int breakpointId = 0;
    bool pending = false;
    LanguageTag language = LanguageAuto;
    Type type = BREAKPOINT;
    bool failSilently = false;
    int m_startAfter = 0;
    int m_triggerEvery = 1;
    int m_stopAfter = 0;
    bool pinned = false;
    QString pinAddress;
    QString pinType;
    QStringList variables;
    QString condition;
    QString acceptedCondition;
    QString name;
    WatchpointType watchpointType = READ_WRITE;
    bool hardwareWatchpoint = false;
};
