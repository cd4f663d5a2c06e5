#pragma once

#include "applicationproperties.h"
#include "filesystemerror.h"
#include "portalinfo.h"
#include "remotedirectoryinfo.h"
#include "remotefileinfo.h"
#include "remotepathchecker.h"

#include <QByteArray>
#include <QGenericArgument>
#include <QHash>
#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Debuggers;
class LocalPortal;
class PortalObject;
class PortalUtils;
class RemotePortal;
class SessionLaunch;
namespace RemoteParams {
class PreTcp;
}

// One host on which Impl objects live and host services are answered:
// files, directory listings, environment, probes of programs, helper
// programs. LocalPortal serves the process itself; RemotePortal talks to
// the remote daemon. Portal::getInstance() is the portal to use now: the
// installed remote portal, else the in-process one.
//
// Each portal keeps the table of proxies that hear relayed signals, its
// three service proxies (session launch, utilities, debuggers table; made by
// the installed PortalServices), the host's environment and the host's
// PortalInfo, and offers a file facade over the utilities proxy whose
// results are FileSystemError codes.
class Portal : public QObject
{
    Q_OBJECT

public:
    // Results of createObject; any other result is an object id (>= 0).
    static constexpr int RCConnectionLost = -1;
    static constexpr int RCClassNotRegistered = -2;
    static constexpr int RCObjectIDClash = -3;
    // Arguments a call of invoke passes at most.
    static constexpr int MaxInvokeArguments = 10;

    // Where source files and the job are: getLocation, getSourceFilesLocation.
    enum Location { Local = 0, Remote = 1 };

    ~Portal() override;

    virtual QString hostInfo() const = 0;
    virtual QString kivPath() = 0;
    virtual RemotePortal *forward(const RemoteParams::PreTcp &params) = 0;
    virtual RemotePortal *tunnel() const = 0;
    // The portal through which this one is tunnelled, else the in-process one.
    virtual Portal *tunnelOrLocal();
    virtual bool isConnectionLost() const = 0;
    virtual bool isConnected() const = 0;

    PortalInfo info() const { return mInfo; }
    SessionLaunch *sessionLaunch() { return mSessionLaunch; }
    PortalUtils *utils() const { return mUtils; }

    // The system configuration file of this portal's host, as named on the
    // command line of the session there; empty when none was named. The
    // configuration store reads it while remote launch is off.
    QString systemConfigPath() const { return mSystemConfigPath; }
    void setSystemConfigPath(const QString &path) { mSystemConfigPath = path; }

    // The proxy table through which relayed signals reach their proxies.
    void addPortalObject(PortalObject *proxy, int id);
    void removePortalObject(int id);
    // The proxy registered under the id; null when none (or it is gone).
    PortalObject *portalObject(int id) const;
    // Reads one marshalled emission (qint32 id, QString signature,
    // QVariantList arguments) and hands it to the proxy registered under
    // the id; an emission for no proxy is dropped.
    void dispatchEmit(QByteArray &emission);

    // Suite variables of the host's environment, under the prefixes KIV_,
    // LUM_, ZORVANE_ and STRIX_ in that order; the first name present
    // decides, even with an empty value.
    QString getSuiteEnvValue(const QString &name, const QString &defaultValue) const;
    QString getSuiteEnvArg(const QString &name) const;
    // False only for an empty value, "0" or "false" (any case), or when unset.
    bool getSuiteEnvFlag(const QString &name) const;
    // Whether FEATURE_FLAGS lists the feature as one exact item.
    bool getSuiteEnvFeatureFlag(const QString &feature) const;
    QVariantMap hostEnvironment() const { return mHostEnvironment; }

    // Whether the host can run the back end of a tool ("kiv", "lum",
    // "yardstick"): never on a macOS or Windows host; the profiler's and the
    // summary report's only where the profiler back end is installed.
    bool hasBackendSupport(const QString &tool) const;

    // The process-wide choice of portal.
    static Portal *getInstance();
    static void createLocalPortal(bool init);
    // Installs the in-process portal; false (and the portal not adopted)
    // when one exists.
    static bool setLocalPortal(LocalPortal *portal);
    // Removes an installed remote portal (deleting it) and returns to the
    // in-process one; source code is then read locally.
    static LocalPortal *setLocal(bool init);
    // Installs a remote portal (or none). With deletePrevious the portal
    // installed before is deleted, unless it is the one being installed.
    static void setRemote(Portal *portal, bool deletePrevious);
    static Portal *getSourceCodeReaderInstance();
    static void setLocalSourceCodeReader();
    static void setRemoteSourceCodeReader();
    static int getSourceFilesLocation();
    static int getLocation();
    static Debuggers *debuggers();
    static void testOnly_updateInfo();

    void cleanupObjects();

public slots:
    virtual int createObject(const QString &className, PortalObject *obj) = 0;
    virtual void destroyObject(int id) = 0;
    // Calls a slot of the object with that id; both forms hand over to
    // invokeSlot, so a portal implements the call once.
    bool invoke(int id, const QLatin1String &slot, bool async,
                QGenericArgument a0 = QGenericArgument(), QGenericArgument a1 = QGenericArgument(),
                QGenericArgument a2 = QGenericArgument(), QGenericArgument a3 = QGenericArgument(),
                QGenericArgument a4 = QGenericArgument(), QGenericArgument a5 = QGenericArgument(),
                QGenericArgument a6 = QGenericArgument(), QGenericArgument a7 = QGenericArgument(),
                QGenericArgument a8 = QGenericArgument(), QGenericArgument a9 = QGenericArgument())
    {
        const QGenericArgument args[MaxInvokeArguments] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9};
        return invokeSlot(id, slot, async, QGenericReturnArgument(), args);
    }
    bool invoke(int id, const QLatin1String &slot, QGenericReturnArgument r,
                QGenericArgument a0 = QGenericArgument(), QGenericArgument a1 = QGenericArgument(),
                QGenericArgument a2 = QGenericArgument(), QGenericArgument a3 = QGenericArgument(),
                QGenericArgument a4 = QGenericArgument(), QGenericArgument a5 = QGenericArgument(),
                QGenericArgument a6 = QGenericArgument(), QGenericArgument a7 = QGenericArgument(),
                QGenericArgument a8 = QGenericArgument(), QGenericArgument a9 = QGenericArgument())
    {
        const QGenericArgument args[MaxInvokeArguments] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9};
        return invokeSlot(id, slot, false, r, args);
    }
    virtual void objectEmit(QByteArray) = 0;
    virtual bool rebuildIndex(const QString &target, const QString &tagsFilename,
                              const QStringList &tagFiles, const QStringList &localPaths) = 0;
    virtual QString echo(const QString &msg) = 0;
    virtual ApplicationProperties probeApplicationProperties(const QString &app,
                                                             ApplicationProperties::Types types)
        = 0;
    virtual RemoteDirectoryInfo getDirectoryInfo(const QString &directory) = 0;
    virtual RemoteFileInfo getFileInfo(const QString &filename) = 0;
    virtual bool fileExists(const QString &filename) = 0;
    virtual QStringList helper_exec(const QString &cmdline, bool showErr = false,
                                    bool ignoreErrors = false,
                                    const QString &inputFile = QString())
        = 0;

    // The file facade: each calls the utilities object of the host; no
    // answer gives FileSystemError::NoAnswer (16) with an empty message.
    int removeFile(const QString &filePath);
    int renameFile(const QString &srcFilePath, const QString &destFilePath,
                   bool overwrite = false);
    int readTextFile(const QString &filePath, QString &buffer, QString *errorBuffer = nullptr);
    int readBinaryFile(const QString &filePath, QByteArray &buffer,
                       QString *errorBuffer = nullptr);
    int writeTextFile(const QString &filePath, const QString &data,
                      QString *errorBuffer = nullptr);
    int writeBinaryFile(const QString &filePath, const QByteArray &data,
                        QString *errorBuffer = nullptr);
    int createTempFile(QString &tmpfile, const QString &pattern = QString());
    int makeDirectory(const QString &fullPath);
    int removeDirectory(const QString &path);
    int copyFile(const QString &source, const QString &dest);

    virtual QString testRemoteLaunch() = 0;
    virtual QString expandVariables(const QString &s) = 0;
    virtual QString getEnvironmentVariable(const QString &s) = 0;
    virtual RemotePathChecker getPathChecker(QString filename) = 0;

signals:
    void connectionLost();

protected slots:
    // The service proxies; each does nothing once they exist.
    void initObjects();
    void initObjectsExcludingSessionLaunch();

protected:
    explicit Portal(QObject *parent = nullptr);

    // Does the work of both invoke forms: r is empty for an async call;
    // args holds MaxInvokeArguments entries, the unused ones empty.
    virtual bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                            const QGenericArgument *args)
        = 0;

    void setHostEnvironment(const QVariantMap &environment) { mHostEnvironment = environment; }
    void setInfo(const PortalInfo &info) { mInfo = info; }
    PortalInfo &infoRef() { return mInfo; }

private:
    static LocalPortal *ensureLocalPortal();
    // The in-process portal with its utilities and debuggers proxies.
    static Portal *getLocalWithServices();
    static void deleteRemotePortal();
    static void registerValueTypes();

    PortalInfo mInfo;
    QHash<int, QPointer<PortalObject>> mProxies;
    QVariantMap mHostEnvironment;
    QString mSystemConfigPath;
    SessionLaunch *mSessionLaunch = nullptr;
    PortalUtils *mUtils = nullptr;
    Debuggers *mDebuggers = nullptr;
    bool mObjectsCreated = false;

    static LocalPortal *mLocalPortal;
    static Portal *mRemotePortal;
    static bool mLocalSourceCodeReader;
};
