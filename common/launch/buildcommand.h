#pragma once

#include "common/portal/portalobject.h"

#include <QString>

// The front end's proxy of "BuildCommandImpl": runs the user's build
// command with "sh -c" on the host that serves source files and streams its
// output; the outcome arrives as signals.
class BuildCommand : public PortalObject
{
    Q_OBJECT

public:
    BuildCommand(Portal *portal, QObject *parent);
    ~BuildCommand() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool executeBuild(const QString &workingDir, const QString &shellCommand);
    virtual bool abortBuild();

signals:
    void started();
    void finished();
    void failed(const QString &message);
    void aborted();
    void buildStdout(const QString &text);
    void buildStderr(const QString &text);
};
