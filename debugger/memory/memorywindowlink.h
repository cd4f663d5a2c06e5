#pragma once

#include <QObject>
#include <QString>

#include <functional>

class MemoryDebugger;

// What the memory views need of the debugger main window, which sits above
// them: the main window fills the calls in when it is made, clears them
// when it goes, and relays its session's end through the signal. While no
// main window exists the calls are empty and the views do without them.
class MemoryWindowLink : public QObject
{
    Q_OBJECT

public:
    static MemoryWindowLink *instance();

    // Shows the file at the line in the code view.
    std::function<void(const QString &file, int line)> jumpTo;
    // The session's memory-debugging object, null between sessions.
    std::function<MemoryDebugger *()> memoryDebugger;

    bool hasMainWindow() const { return bool(jumpTo); }
    // The main window's memory-debugging object, or null.
    MemoryDebugger *currentMemoryDebugger() const
    {
        return memoryDebugger ? memoryDebugger() : nullptr;
    }

signals:
    // The debugging session is about to end.
    void sessionTerminating();

private:
    MemoryWindowLink() = default;
};
