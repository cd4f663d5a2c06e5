#pragma once

#include "common/portal/portal.h"
#include "common/protocol/exceptionbase.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A portal for tests of proxies: it records every object created and
// destroyed and every call with its method name, argument type names and
// values and async flag, answers calls from a script (a value, a refusal or
// a raised error, per method name, in order) and relays signals to proxies
// the way a portal does (marshalled id, signature and values, through
// dispatchEmit). Calls without a script are delivered and leave the result
// at its default value.
class FakePortal : public Portal
{
    Q_OBJECT

public:
    struct Call
    {
        int objectId = -1;
        QString method;
        bool async = false;
        // Empty for the async form; the type name of the result otherwise.
        QString resultType;
        QStringList argumentTypes;
        QVariantList arguments;
    };

    explicit FakePortal(QObject *parent = nullptr);
    ~FakePortal() override;

    // What the next createObject returns; by default ids count up from 0.
    void setNextObjectId(int id) { mNextId = id; }
    QStringList createdClasses() const { return mCreated; }
    QList<int> destroyedIds() const { return mDestroyed; }

    QList<Call> calls() const { return mCalls; }
    int callCount(const QString &method) const;
    Call lastCall() const { return mCalls.isEmpty() ? Call() : mCalls.last(); }
    void clearCalls() { mCalls.clear(); }

    // The next call of the method answers with the value (converted to the
    // result's type).
    void answer(const QString &method, const QVariant &value);
    // The next call of the method is not delivered (invoke returns false).
    void refuse(const QString &method);
    // The next call of the method raises the error (thrown by pointer, as
    // the portal reports a failure of the object).
    void raise(const QString &method, const ExceptionBase &error);
    // Without a script, calls are delivered unless this is set to false.
    void setDeliverUnscripted(bool deliver) { mDeliverUnscripted = deliver; }

    // Relays a signal of the object with that id to its proxy.
    void emitSignal(int objectId, const QString &signature, const QVariantList &arguments);
    // The same in two steps: the bytes as the peer puts them on the wire,
    // and their arrival here. A peer encodes before its bytes reach the
    // front end, so a test may encode ahead of the moment it times.
    static QByteArray encodeSignal(int objectId, const QString &signature,
                                   const QVariantList &arguments);
    void emitEncoded(QByteArray emission) { objectEmit(emission); }

    QString hostInfo() const override;
    QString kivPath() override;
    RemotePortal *forward(const RemoteParams::PreTcp &params) override;
    RemotePortal *tunnel() const override;
    bool isConnectionLost() const override;
    bool isConnected() const override;

public slots:
    int createObject(const QString &className, PortalObject *proxy) override;
    void destroyObject(int id) override;
    void objectEmit(QByteArray emission) override;
    bool rebuildIndex(const QString &target, const QString &tagsFilename,
                      const QStringList &tagFiles, const QStringList &localPaths) override;
    QString echo(const QString &msg) override;
    ApplicationProperties probeApplicationProperties(const QString &app,
                                                     ApplicationProperties::Types types) override;
    RemoteDirectoryInfo getDirectoryInfo(const QString &directory) override;
    RemoteFileInfo getFileInfo(const QString &filename) override;
    bool fileExists(const QString &filename) override;
    QStringList helper_exec(const QString &cmdline, bool showErr = false,
                            bool ignoreErrors = false,
                            const QString &inputFile = QString()) override;
    QString testRemoteLaunch() override;
    QString expandVariables(const QString &s) override;
    QString getEnvironmentVariable(const QString &s) override;
    RemotePathChecker getPathChecker(QString filename) override;

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override;

private:
    enum class Kind { Answer, Refuse, Raise };
    struct Scripted
    {
        Kind kind = Kind::Answer;
        QVariant value;
        ExceptionBase error;
    };

    // Records the call and takes its script; false when it is not delivered.
    bool record(int id, const QLatin1String &slot, bool async, const char *resultType,
                const QGenericArgument *args, Scripted *script);

    int mNextId = 0;
    QStringList mCreated;
    QList<int> mDestroyed;
    QList<Call> mCalls;
    QHash<QString, QQueue<Scripted>> mScripts;
    bool mDeliverUnscripted = true;
};
