#pragma once

#include "common/portal/portalobject.h"

#include <QString>

// The front end's proxy of "RepeatCommandImpl": runs a command on the
// portal's host again and again (about once a second at first, then every 5
// and later every 30 seconds), such as a batch queue's status command while
// a job waits to start.
class RepeatCommand : public PortalObject
{
    Q_OBJECT

public:
    RepeatCommand(Portal *portal, QObject *parent);
    ~RepeatCommand() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // Without autoStart the object only asks (requestProcessStart) and the
    // front end decides with startProcess.
    virtual bool init(const QString &cmd, bool autoStart);
    virtual bool startProcess();

signals:
    void requestProcessStart();
    // The whole output of one run.
    void output(const QString &text);
    void failedToStart();
};
