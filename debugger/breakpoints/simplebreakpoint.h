#pragma once

#include <QString>

// What a breakpoint is, apart from where it is set: a plain value that
// dialogs and saved sessions copy freely.
class SimpleBreakpoint
{
public:
    // Stored in saved sessions: only grows at the end.
    enum Type { BreakpointType = 0, WatchpointType = 1, TracepointType = 2 };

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

    // A condition text or any hit-count limit.
    bool isConditional() const;

protected:
    SimpleBreakpoint(const SimpleBreakpoint &) = default;
    SimpleBreakpoint &operator=(const SimpleBreakpoint &) = default;

private:
    int m_id = -1;
    Type m_type = BreakpointType;
    QString m_file;
    int m_line = -1;
    QString m_condition;
    int m_startAfter = 0;
    int m_triggerEvery = 1;
    int m_stopAfter = 0;
};
