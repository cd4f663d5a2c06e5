#pragma once

#include "common/startup/argparser.h"

// The options both tools with windows accept beyond the common ones:
// reverse connect, one-session mode, plug-ins, source directories, silent
// output, the old configuration-file option, the queue switches and an
// immediate start. Base of the debugger's and the profiler's parsers.
class InteractiveToolArgParser : public ArgParser
{
    Q_OBJECT

public:
    static const QString kConfig; // "config": a configuration file of an old release
    static const QString kNoQueue; // "no-queue"
    static const QString kOldStyleNoqueue; // "noqueue"
    static const QString kQueue; // "queue"
    static const QString kStart; // "start"
    static const QString kConnect; // "connect"
    static const QString kOnce; // "once"
    static const QString kPlugins; // "plugins"
    static const QString kSourceDirs; // "source-dirs"
    static const QString kSilent; // "silent"

    InteractiveToolArgParser(const QStringList &args, Platform::Enum platform,
                             QObject *parent = nullptr);

    QString getNumNodesNotSupportedErrorMessage(const QString &mpiName) const override;
    // The common parsing, then the plug-in list, then (without remote) the
    // source directories split at ":".
    void parseOnly() override;
    bool findContradictions() override;
    void showWarnings() const override;

    void parsePlugins();
    void parseSourceDirs();
    // "X cannot be specified when using --connect (Reverse Connect)"; X is
    // the name as typed when useTypedName, else name unchanged.
    void notCompatibleWithReverseConnect(const QString &name, bool useTypedName = true);

    bool isReverseConnect() const;
    bool isQueue() const;
    bool isNoQueue() const;
    bool isAutoStart() const;
    bool isOnce() const;
    bool isSilent() const;
    QStringList getPlugins() const { return mPlugins; }
    QString getConfig() const;
    QStringList getSourceDirs() const;
    // The whole command line without the tool option.
    QStringList getReverseConnectArgs() const;

private:
    QStringList mPlugins;
};
