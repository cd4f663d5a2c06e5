#pragma once

#include "common/tasks/backgroundtask.h"

// The back-end archive a debugging session asks for before a launch. This
// program ships no archive to build: the task ends at once with an invalid
// result, and the session only waits for that end.
class BuildTarballTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString tarballFileName READ tarballFileName WRITE setTarballFileName)
    Q_PROPERTY(bool needSystemLibs READ needSystemLibs WRITE setNeedSystemLibs)
    Q_PROPERTY(bool needsBackendTarball READ needsBackendTarball WRITE setNeedsBackendTarball)
    Q_PROPERTY(QStringList extraLibs READ extraLibs WRITE setExtraLibs)
    Q_PROPERTY(QString KIVPath READ KIVPath WRITE setKIVPath)

public:
    Q_INVOKABLE BuildTarballTask() = default;

    QString tarballFileName() const { return mTarballFileName; }
    void setTarballFileName(const QString &name) { mTarballFileName = name; }
    bool needSystemLibs() const { return mNeedSystemLibs; }
    void setNeedSystemLibs(bool need) { mNeedSystemLibs = need; }
    bool needsBackendTarball() const { return mNeedsBackendTarball; }
    void setNeedsBackendTarball(bool need) { mNeedsBackendTarball = need; }
    QStringList extraLibs() const { return mExtraLibs; }
    void setExtraLibs(const QStringList &libs) { mExtraLibs = libs; }
    QString KIVPath() const { return mKIVPath; }
    void setKIVPath(const QString &path) { mKIVPath = path; }

    QVariant doTask() override;

private slots:
    void error(const QString &text);

private:
    QString mTarballFileName;
    bool mNeedSystemLibs = false;
    bool mNeedsBackendTarball = false;
    QStringList mExtraLibs;
    QString mKIVPath;
    QString mErrorText;
    bool mFailed = false;
};
