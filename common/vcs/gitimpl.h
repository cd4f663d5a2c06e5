#pragma once

#include "common/vcs/systemimpl.h"

namespace version_control {

// The back end of Git working copies: runs "git" where the sources are.
class GitImpl : public SystemImpl
{
    Q_OBJECT

public:
    explicit GitImpl(QObject *parent = nullptr);
    // For construction by class name: a fresh object, nothing copied.
    GitImpl(const GitImpl &);
    ~GitImpl() override;

    Worker *createWorker() const override;

    // The annotation of "git blame -p" output, or an error text (the record
    // is then default). The commit messages are not filled.
    static QString parseBlame(const QString &output, Info &info);
    // A path as git prints it, unquoted when git C-quoted it.
    static QString unquotePath(const QString &printed);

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

Q_DECLARE_METATYPE(version_control::GitImpl)
