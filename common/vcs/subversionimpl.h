#pragma once

#include "common/vcs/systemimpl.h"

namespace version_control {

// The back end of Subversion working copies: runs "svn" where the sources are.
class SubversionImpl : public SystemImpl
{
    Q_OBJECT

public:
    explicit SubversionImpl(QObject *parent = nullptr);
    // For construction by class name: a fresh object, nothing copied.
    SubversionImpl(const SubversionImpl &);
    ~SubversionImpl() override;

    Worker *createWorker() const override;

    // The part of the repository that the working copy holds, relative to
    // the repository root ("" for a checkout of the whole repository).
    QString getPartialCheckoutPath(const QString &directory);
    // The value of one "key: value" line that "svn info" prints for the
    // directory; null when the command fails or prints no such line.
    static QString getInfoValue(const QString &key, const QString &directory);

signals:
    OVERRIDE void annotationReady(const version_control::Info &info) override;
    OVERRIDE void commitMessagesReady(const StringMap &messages) override;
    OVERRIDE void gatherInfoFailed(const QString &message) override;
    OVERRIDE void gatherCommitMessagesFailed(const QString &message) override;

public slots:
    OVERRIDE bool isInstalled() override;
    OVERRIDE bool isPathTracked(const QString &path) override;
    OVERRIDE void gatherInfoForFile(const QString &filePath) override;
    OVERRIDE bool canGatherInfoForFile(const QString &filePath) override;
    OVERRIDE bool revisionIsValidAndCheckoutHasNoUncommittedChanges(
        const QString &revision, const QString &directory) override;
    OVERRIDE void gatherCommitMessages(const QStringList &revisions,
                                       const QString &directory) override;
    OVERRIDE QStringList getFilesForRevision(const QString &revision, const QString &directory,
                                             bool onlyExistingFiles) override;
    OVERRIDE QString getRootDirectory(const QString &directory) override;
    OVERRIDE QString getCurrentRevision(const QString &directory) override;
    OVERRIDE BoolQStringQPair commit(const QString &directory, const QString &message) override;
    OVERRIDE BoolQStringQPair updateToLatestVersion(const QString &directory) override;
    OVERRIDE BoolQStringQPair status(const QString &directory) override;
};

} // namespace version_control

Q_DECLARE_METATYPE(version_control::SubversionImpl)
