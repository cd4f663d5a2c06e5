#pragma once

#include "common/launch/versioncontrolinfo.h"
#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "common/portal/stringmap.h"
#include "common/streams/boolqstringqpair.h"

#include <QString>
#include <QStringList>

namespace version_control {

// The common face of the version-control proxies (Git, Mercurial,
// Subversion): the version-control manager works only with System pointers,
// so the three tools are interchangeable to it. The stubs call the object
// behind the portal that serves source files; annotations and commit
// messages are gathered there in the background and arrive as signals.
class System : public PortalObject
{
    Q_OBJECT

public:
    ~System() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual Maybe<bool> isInstalled();
    virtual Maybe<bool> isPathTracked(const QString &path);
    // The annotation arrives as annotationReady or gatherInfoFailed.
    virtual bool gatherInfoForFile(const QString &filePath);
    virtual Maybe<bool> canGatherInfoForFile(const QString &filePath);
    virtual Maybe<bool> revisionIsValidAndCheckoutHasNoUncommittedChanges(
        const QString &revision, const QString &directory);
    // The messages arrive as commitMessagesReady or gatherCommitMessagesFailed.
    virtual bool gatherCommitMessages(const QStringList &revisions, const QString &directory);
    virtual Maybe<QString> getRootDirectory(const QString &directory);
    virtual Maybe<QStringList> getFilesForRevision(const QString &revision,
                                                   const QString &directory,
                                                   bool onlyExistingFiles);
    virtual Maybe<QString> getCurrentRevision(const QString &directory);
    virtual Maybe<BoolQStringQPair> commit(const QString &directory, const QString &message);
    virtual Maybe<BoolQStringQPair> status(const QString &directory);
    virtual Maybe<BoolQStringQPair> updateToLatestVersion(const QString &directory);

signals:
    void annotationReady(const version_control::Info &info);
    void commitMessagesReady(const StringMap &messages);
    void gatherInfoFailed(const QString &message);
    void gatherCommitMessagesFailed(const QString &message);

protected:
    // Binds to the object of the given implementation class.
    System(Portal *portal, QObject *parent, const QString &implClassName);
};

} // namespace version_control
