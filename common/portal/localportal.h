#pragma once

#include "portal.h"

#include "common/utils/objectlookup.h"

#include <QHash>
#include <QList>
#include <QSet>

class ObjectLooker;
class SignalMarshaller;

// The portal that serves the process that creates it: Impl objects are
// created by registered class name in this process, called by method name
// at once, and their own signals (not those of their base classes, and not
// those tagged NO_RPC) are marshalled to objectEmit; every host query is
// answered on the local host.
//
// Every in-process portal of a process shares the environment of the moment
// the first one was made; getEnvironmentVariable reads the live one.
class LocalPortal : public Portal
{
    Q_OBJECT

public:
    using ImplFactory = ObjectLooker *(*)();

    LocalPortal();
    ~LocalPortal() override;

    // Makes an Impl class creatable by name in every in-process portal. The
    // portal's own Impls are registered by its first construction; those of
    // the libraries built on it (the utilities Impl of common/launch, the
    // version-control back ends) by those libraries.
    template<typename T>
    static void registerImplClass(const char *className)
    {
        registerImplFactory(className, [] { return static_cast<ObjectLooker *>(new T()); });
    }
    static void registerImplFactory(const char *className, ImplFactory factory);

    // How long helper_exec waits for a helper to finish before stopping it
    // (by default the bound of every helper run); not reachable through
    // the portal.
    void setHelperTimeout(int msecs) { mHelperTimeoutMs = msecs; }

    QString hostInfo() const override;
    QString kivPath() override;
    RemotePortal *forward(const RemoteParams::PreTcp &params) override;
    RemotePortal *tunnel() const override;
    bool isConnectionLost() const override;
    bool isConnected() const override;

public slots:
    int createObject(const QString &className, PortalObject *) override;
    void destroyObject(int id) override;
    void objectEmit(QByteArray ba) override;
    ObjectLookup *getObjectLookup();
    // Throws an ExceptionBase (code 1) for a message that begins with
    // "exception"; serves to test the transport of errors.
    QString echo(const QString &msg) override;
    ApplicationProperties probeApplicationProperties(const QString &app,
                                                     ApplicationProperties::Types types) override;
    RemoteDirectoryInfo getDirectoryInfo(const QString &directory) override;
    QStringList helper_exec(const QString &cmdline, bool showErr = false,
                            bool ignoreErrors = false,
                            const QString &inputFile = QString()) override;
    bool rebuildIndex(const QString &target, const QString &filename, const QStringList &tagFiles,
                      const QStringList &localPaths) override;
    RemoteFileInfo getFileInfo(const QString &filename) override;
    bool fileExists(const QString &filename) override;
    QString testRemoteLaunch() override;
    QString expandVariables(const QString &s) override;
    QString getEnvironmentVariable(const QString &s) override;
    RemotePathChecker getPathChecker(QString filename) override;

signals:
    void objectEmitReady(QByteArray &emission);

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override;

private:
    void relayEmission(int id, const QByteArray &emission);

    ObjectLookup mLookup;
    QHash<int, QList<SignalMarshaller *>> mRelays;
    // Objects whose relayed signal is being delivered right now: one of
    // them destroyed from a receiver is deleted once back in the event loop.
    QList<int> mEmitting;
    int mHelperTimeoutMs;
};
