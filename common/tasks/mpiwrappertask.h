#pragma once

#include "common/tasks/backgroundtask.h"

#include <QVariantMap>

class QFileInfo;
class QProcess;

// Provides the profiler with an MPI wrapper library for this host: removes
// wrapper files left by processes that no longer exist, asks the installed
// copy_precompiled_wrapper for a precompiled wrapper and, failing that,
// builds one with build_wrapper. Both scripts lie in <kivDir>/lum/wrapper.
//
// What the scripts must print (one line each, ended by a line feed):
//   copy_precompiled_wrapper:  "Renamed wrapper: <name>"   (optional; a file
//                                  of <kivDir>/lum/wrapper/precompiled)
//                              "MPI wrapper copied: <library path>"
//   build_wrapper:             "MPI wrapper created: <library path>"
// Exit code 0 means success. The result map holds "wrapperLib",
// "usedPrecompiled" and, for a precompiled one, "precompiledName"; it is
// empty when there is no wrapper.
class MPIWrapperTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString wrapperDir READ wrapperDir WRITE setWrapperDir)
    Q_PROPERTY(QString kivDir READ kivDir WRITE setKivDir)
    Q_PROPERTY(bool isCray READ isCray WRITE setIsCray)
    Q_PROPERTY(QString mpiExecutable READ mpiExecutable WRITE setMpiExecutable)
    Q_PROPERTY(QString mpiName READ mpiName WRITE setMpiName)
    Q_PROPERTY(QString micDir READ micDir WRITE setMicDir)

public:
    struct Outcome
    {
        QString wrapperLib;
        QString precompiledName;
        bool usedPrecompiled = false;
    };

    Q_INVOKABLE MPIWrapperTask() = default;

    QString wrapperDir() const { return mWrapperDir; }
    void setWrapperDir(const QString &dir) { mWrapperDir = dir; }
    QString kivDir() const { return mKivDir; }
    void setKivDir(const QString &dir) { mKivDir = dir; }
    bool isCray() const { return mIsCray; }
    void setIsCray(bool cray) { mIsCray = cray; }
    QString mpiExecutable() const { return mMpiExecutable; }
    void setMpiExecutable(const QString &exe) { mMpiExecutable = exe; }
    QString mpiName() const { return mMpiName; }
    void setMpiName(const QString &name) { mMpiName = name; }
    QString micDir() const { return mMicDir; }
    void setMicDir(const QString &dir) { mMicDir = dir; }

    QVariant doTask() override;

    // The process id a wrapper file name carries after the prefix
    // "liblum-sampler-pmpi-<host>-", ended by a dot; empty when there is none.
    static QString wrapperFilePid(const QString &fileName, const QString &host);

protected:
    // Called between a script's start and its registration for a cancel;
    // lets a test land a cancel in that gap.
    virtual void scriptStarted(const QProcess &script) { Q_UNUSED(script) }

private:
    Outcome createWrapper(const QString &kivDir, const QString &mpiExecutable,
                          const QString &mpiName);
    QString removeOldWrapper(const QString &host);
    QStringList copyWrapper(const QString &host, const QString &kivDir,
                            const QString &mpiExecutable, const QString &mpiName);
    QString compileWrapper(const QString &host, const QString &kivDir);
    QString setEnvironment(const QFileInfo &script, QProcess &process, const QStringList &arguments,
                           const QString &kivDir);
    bool wantsCrayArgument() const;

    QString mWrapperDir;
    QString mKivDir;
    bool mIsCray = false;
    QString mMpiExecutable;
    QString mMpiName;
    QString mMicDir;
};
