#pragma once

#include "debugger/breakpoints/plugin.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Exception;
class SimpleBreakpoint;

// Reports that a plug-in's breakpoint or tracepoint could not be set, as
// error 5037 with the message prepared for it.
class PluginBreakpointFailed : public QObject
{
    Q_OBJECT
public:
    PluginBreakpointFailed(QObject *parent, const QString &message);

    QString message() const { return mMessage; }

signals:
    // The exception is deleted as soon as the signal returns.
    void reportException(Exception *exception);

public slots:
    void breakpointFailed();

private:
    QString mMessage;
};

// Applies the plug-ins the user selected to a session that has started:
// sets their breakpoints and tracepoints on every rank, with a monitor each
// that performs the breakpoint's action when it is hit and reports a
// refusal, and sets their program variables. These points are the
// plug-ins' own: they are not in the breakpoint model.
class PluginManager : public QObject
{
    Q_OBJECT
public:
    explicit PluginManager(const QList<Plugin *> &plugins);
    ~PluginManager() override;

    // Call once, after the session's processes exist.
    void start();

    // The plug-ins that add a control process of the runtime, first or
    // last among the processes.
    int getExtraControlProcessCount() const;
    int getExtraControlProcessCount(Plugin::ExtraControlProcess kind) const;

    // The monitors made by start(), one per breakpoint and tracepoint.
    QList<QObject *> getMonitors() const { return monitors; }

private:
    void connectFailure(QObject *monitor, const QString &message);

    QList<Plugin *> plugins;
    QList<QObject *> monitors;
    // The descriptions whose ids name the answers and stops the monitors
    // follow; they go with the monitors.
    std::vector<std::unique_ptr<SimpleBreakpoint>> mDescriptions;
};
