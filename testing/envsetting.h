#pragma once

#include "common/utils/suiteenv.h"

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for its lifetime (a null value unsets it) and
// restores what was there before; the suite's cached view of the environment
// is dropped both times, so code under test reads the new value.
class EnvSetting
{
public:
    EnvSetting(const char *name, const QByteArray &value)
        : mName(name)
        , mWasSet(qEnvironmentVariableIsSet(name))
        , mOld(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
        discardEnvCache();
    }
    ~EnvSetting()
    {
        if (mWasSet)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
        discardEnvCache();
    }
    EnvSetting(const EnvSetting &) = delete;
    EnvSetting &operator=(const EnvSetting &) = delete;

private:
    const char *mName;
    bool mWasSet;
    QByteArray mOld;
};
