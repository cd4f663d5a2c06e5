#pragma once

// Shared by the store's own tests: a temporary environment, a command line
// installed for the test's lifetime, and file helpers.

#include "common/config/configfile.h"
#include "common/config/kivconfig.h"
#include "common/portal/localportal.h"
#include "common/startup/interactivetoolargparser.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace configstoretest {

// Sets variables for its lifetime and restores what was there before.
class EnvGuard
{
public:
    EnvGuard() = default;
    ~EnvGuard()
    {
        for (auto it = mSaved.crbegin(); it != mSaved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

    void set(const QByteArray &name, const QByteArray &value)
    {
        save(name);
        qputenv(name.constData(), value);
    }
    void unset(const QByteArray &name)
    {
        save(name);
        qunsetenv(name.constData());
    }

private:
    void save(const QByteArray &name)
    {
        mSaved.append({name,
                       qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData())
                                                                   : QByteArray()});
    }
    QList<QPair<QByteArray, QByteArray>> mSaved;
};

// A tool's command line, empty until a test sets options on it, whose
// interactivity the test chooses.
class TestArgParser : public InteractiveToolArgParser
{
public:
    TestArgParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
    }
    bool isInteractive() const override { return mInteractive; }
    void setInteractive(bool interactive) { mInteractive = interactive; }

private:
    bool mInteractive = true;
};

// Installs the parser as the process-wide command line while it lives.
class CommandLine
{
public:
    CommandLine() { ArgParser::commandLine = &parser; }
    ~CommandLine() { ArgParser::commandLine = nullptr; }
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    TestArgParser parser;
};

inline bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

inline QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The blocks of a configuration file; empty when it cannot be read.
inline ConfigMap readMap(const QString &path)
{
    ConfigMap map;
    ConfigFile::parse(readText(path), &map);
    return map;
}

// Every variable that names a configuration file, so a row starts clean.
inline const QList<QByteArray> &locationVariables()
{
    static const QList<QByteArray> names = {
        "STRIX_CONFIG",
        "ZORVANE_CONFIG",
        "STRIX_TOOLS_CONFIG",
        "ZORVANE_TOOLS_CONFIG",
        "STRIX_SYSTEM_CONFIG",
        "ZORVANE_SYSTEM_CONFIG",
        "STRIX_TOOLS_SYSTEM_CONFIG",
        "ZORVANE_TOOLS_SYSTEM_CONFIG",
        "STRIX_USER_CONFIG",
        "ZORVANE_USER_CONFIG",
        "STRIX_TOOLS_USER_CONFIG",
        "ZORVANE_TOOLS_USER_CONFIG",
        "STRIX_DEBUG",
        "ZORVANE_DEBUG",
        "KIVCONFIG",
        "MPI_ENVIRONMENT",
        "OMP_NUM_THREADS",
        "ZORVANE_TOOLS_DEFAULT_USER_CONFIG",
        "STRIX_TOOLS_DEFAULT_USER_CONFIG",
        "STRIX_DEFAULT_USER_CONFIG",
        "ZORVANE_TOOLS_DEFAULT_SYSTEM_CONFIG",
        "STRIX_TOOLS_DEFAULT_SYSTEM_CONFIG",
        "STRIX_DEFAULT_SYSTEM_CONFIG",
    };
    return names;
}

inline void unsetLocationVariables(EnvGuard &guard)
{
    for (const QByteArray &name : locationVariables())
        guard.unset(name);
}

// A store on a system and a user file in a temporary directory, the system
// file read and written through a local portal. Test classes derive from it
// and call its steps from their own init and cleanup slots.
class StoreFiles
{
protected:
    bool setUpPortal()
    {
        mPortal = std::make_unique<LocalPortal>();
        return Portal::setLocalPortal(mPortal.get());
    }
    // The services the store asked the portal for go with it.
    void tearDownPortal() { mPortal->cleanupObjects(); }
    bool makeDirectory()
    {
        mDir = std::make_unique<QTemporaryDir>();
        return mDir->isValid();
    }
    void dropStoreAndDirectory()
    {
        mConfig.reset();
        mDir.reset();
    }
    KIVConfig *newStore()
    {
        mConfig.reset();
        mConfig = std::make_unique<KIVConfig>(systemFile(), userFile());
        mConfig->mpiName = QStringLiteral("generic");
        return mConfig.get();
    }
    QString systemFile() const { return mDir->filePath(QStringLiteral("system.config")); }
    QString userFile() const { return mDir->filePath(QStringLiteral("user.config")); }

    std::unique_ptr<LocalPortal> mPortal;
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

} // namespace configstoretest
