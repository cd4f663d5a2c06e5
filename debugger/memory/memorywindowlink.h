#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MemoryDebugger;
class QWidget;

// What the memory views need of the debugger main window, which sits above
// them: the main window names itself and fills the calls in when it is
// made, and relays its session's end through the signal. Once it is gone
// (or before it exists) the calls are not made and the views do without
// them.
class MemoryWindowLink : public QObject
{
    Q_OBJECT

public:
    static MemoryWindowLink *instance();

    // Shows the file at the line in the code view.
    std::function<void(const QString &file, int line)> jumpTo;
    // Asks to pause the current group before an operation on it; true when
    // the operation may go on.
    std::function<bool(QWidget *parent)> pauseGroupAndContinue;
    // The session's memory-debugging object, null between sessions.
    std::function<MemoryDebugger *()> memoryDebugger;

    void setMainWindow(QObject *window) { mMainWindow = window; }
    bool hasMainWindow() const { return !mMainWindow.isNull(); }
    // The main window's memory-debugging object, or null.
    MemoryDebugger *currentMemoryDebugger() const
    {
        return hasMainWindow() && memoryDebugger ? memoryDebugger() : nullptr;
    }
    // Without the main window nothing runs that a pause could stop.
    bool pauseGroup(QWidget *parent) const
    {
        return hasMainWindow() && pauseGroupAndContinue ? pauseGroupAndContinue(parent) : true;
    }
    void jump(const QString &file, int line) const
    {
        if (hasMainWindow() && jumpTo)
            jumpTo(file, line);
    }

signals:
    // The debugging session is about to end.
    void sessionTerminating();

private:
    MemoryWindowLink() = default;

    QPointer<QObject> mMainWindow;
};
