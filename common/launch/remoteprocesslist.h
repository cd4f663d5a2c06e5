#pragma once

#include "common/launch/launchconfig.h"
#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "common/utils/attachlist.h"

#include <QString>

// The front end's proxy of one process scan on the local or a remote host
// ("launch::internal::RemoteProcessListImpl", provided by the remote
// daemon), used to find the processes of an MPI job to attach to. Lives for
// one scan.
class RemoteProcessList : public PortalObject
{
    Q_OBJECT

public:
    RemoteProcessList(Portal *portal, QObject *parent);
    ~RemoteProcessList() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

    // Asks isRunning every interval until it answers anything but a valid
    // true. Between the questions the event loop keeps running (the GUI
    // thread never sleeps), so relayed signals such as nodeInfoAvailable
    // arrive during the scan. Returns at once when the proxy is deleted
    // meanwhile.
    void waitWhileRunning(int intervalMs = 1000);

public slots:
    virtual bool init(const LaunchConfig &config, const QString &host, bool dummy);
    virtual bool init(const LaunchConfig &config, const QString &host);
    virtual bool initLocal();
    virtual Maybe<bool> hasSharedHomeDirectory();
    virtual Maybe<bool> start(int maxSeconds);
    virtual Maybe<bool> isRunning();
    virtual Maybe<QString> getReportedHost();
    virtual Maybe<QString> getOriginalHost();
    virtual Maybe<AttachList> getResult();
    virtual bool setShortcutLocal(bool shortcutLocal);
    virtual Maybe<qint64> pid();

signals:
    void finished(const AttachList &processes);
    void finished(bool success);
    void timeout();
    void nodeInfoAvailable(const QString &host, const QString &info);
};
