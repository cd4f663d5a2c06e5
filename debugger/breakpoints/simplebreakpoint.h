#pragma once

#include "common/utils/language.h"
#include "debugger/responses/debuggersettingtypes.h"

#include <QString>
#include <QStringList>

// What a breakpoint is, apart from where it is set: a plain value that
// dialogs and saved sessions copy freely.
class SimpleBreakpoint : public BreakpointTypes
{
public:
    SimpleBreakpoint() = default;
    SimpleBreakpoint(Type type, const QString &file, int line);
    virtual ~SimpleBreakpoint() = default;

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    Type getType() const { return m_type; }
    void setType(Type type) { m_type = type; }
    QString getFile() const { return m_file; }
    void setFile(const QString &file) { m_file = file; }
    int getLine() const { return m_line; }
    void setLine(int line) { m_line = line; }

    QString getCondition() const { return m_condition; }
    void setCondition(const QString &condition) { m_condition = condition; }
    // Hit counts: 0 start-after and stop-after and 1 trigger-every mean none.
    int startAfter() const { return m_startAfter; }
    void setStartAfter(int count) { m_startAfter = count; }
    int triggerEvery() const { return m_triggerEvery; }
    void setTriggerEvery(int count) { m_triggerEvery = count; }
    int stopAfter() const { return m_stopAfter; }
    void setStopAfter(int count) { m_stopAfter = count; }
    // The three hit-count limits at once.
    virtual void setHitCountLimit(int startAfter, int triggerEvery, int stopAfter);

    // A condition text or any hit-count limit.
    bool isConditional() const;

    // Set by function name when not empty (the line is then not sent).
    QString getFunction() const { return m_function; }
    void setFunction(const QString &function) { m_function = function; }
    // Pending: kept until a library loaded later defines the location.
    bool isPending() const { return m_pending; }
    void setPending(bool pending) { m_pending = pending; }
    LanguageTag getLanguage() const { return m_language; }
    void setLanguage(LanguageTag language) { m_language = language; }
    // The expressions a tracepoint logs.
    QStringList getVariables() const { return m_variables; }
    void setVariables(const QStringList &variables) { m_variables = variables; }
    // A failure is not reported to the user.
    bool isFailSilently() const { return m_failSilently; }
    void setFailSilently(bool silent) { m_failSilently = silent; }

    // Watchpoints: what is watched for; stored, so only grows at the end.
    enum WatchpointType { READ_ONLY = 0, WRITE_ONLY = 1, READ_WRITE = 2 };
    WatchpointType getWatchpointType() const { return m_watchpointType; }
    void setWatchpointType(WatchpointType type) { m_watchpointType = type; }
    bool isHardwareWatchpoint() const { return m_hardware; }
    void setHardwareWatchpoint(bool hardware) { m_hardware = hardware; }
    // A pinned watchpoint stays on one address rather than its expression.
    bool isPinned() const { return m_pin; }
    QString getPinAddress() const { return m_pinAddress; }
    QString getPinType() const { return m_pinType; }
    void setPin(bool pin, const QString &address, const QString &type);
    // Pinned, with the address and type the debugger reported.
    bool isPinnedInDebugger() const;

protected:
    SimpleBreakpoint(const SimpleBreakpoint &) = default;
    SimpleBreakpoint &operator=(const SimpleBreakpoint &) = default;

private:
    int m_id = -1;
    Type m_type = BREAKPOINT;
    QString m_file;
    int m_line = -1;
    QString m_condition;
    int m_startAfter = 0;
    int m_triggerEvery = 1;
    int m_stopAfter = 0;
    QString m_function;
    QStringList m_variables;
    QString m_pinAddress;
    QString m_pinType;
    LanguageTag m_language = LanguageAuto;
    WatchpointType m_watchpointType = READ_WRITE;
    bool m_pending = false;
    bool m_failSilently = false;
    bool m_hardware = false;
    bool m_pin = false;
};
