#pragma once

// Writes that fail part way, as on a full disk, without a mount or any
// privilege, and what the code under test prints about them.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

// While it lives, no file of this process grows past the given size: a
// write beyond it fails (EFBIG, std::strerror(EFBIG) its reason) as one on
// a full disk does (ENOSPC), with the signal the system would send for it
// ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        mSaved = getrlimit(RLIMIT_FSIZE, &mOld) == 0;
        rlimit limit = mOld;
        limit.rlim_cur = rlim_t(bytes);
        mSet = mSaved && (mOld.rlim_max == RLIM_INFINITY || limit.rlim_cur <= mOld.rlim_max)
               && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (mSet)
            setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return mSet; }

private:
    rlimit mOld {};
    void (*mHandler)(int) = SIG_DFL;
    bool mSaved = false;
    bool mSet = false;
};

// Standard error goes into the file while this lives.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(const QString &path)
        : mPath(path)
    {
        std::fflush(stderr);
        mSaved = ::dup(STDERR_FILENO);
        QFile file(path);
        if (mSaved >= 0 && file.open(QIODevice::WriteOnly))
            ::dup2(file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // What was printed; standard error is the program's own again.
    QByteArray text()
    {
        restore();
        QFile file(mPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (mSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(mSaved, STDERR_FILENO);
        ::close(mSaved);
        mSaved = -1;
    }

    QString mPath;
    int mSaved = -1;
};
