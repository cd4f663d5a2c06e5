#pragma once

#include <QString>

#include <type_traits>

// Suite settings: environment variables that exist under the four prefixes
// KIV_, LUM_, ZORVANE_ and STRIX_, looked up in that order. The first variable
// that is set decides, even when its value is empty or not a number.
//
// Each lookup caches per reading site (the macros below put a static record at
// the call site), so a cached read makes no environment call and no search by
// name. Whoever changes the process environment and wants the change seen calls
// discardEnvCache() afterwards.
//
//   suiteEnvText("NAME")                text; null string when unset
//   suiteEnvText("NAME", "default")     text with a default
//   suiteEnvPath("BG_TMPDIR", "/tmp")   file name, decoded as the file system names it
//   suiteEnvFlag("NAME")                false only for no/off/disable/disabled/0
//   suiteEnvInt("NAME", 30)             base-10 number of the default's type
//   suiteEnvDebug("DEBUG_SHUTDOWN")     present, or any of the *_DEBUG variables

void discardEnvCache();
void disableEnvCaching();
void enableEnvCaching();

// Switches caching off for its lifetime; switches it back on afterwards only
// if it was on when the guard was made.
class TemporaryEnvVarCachingDisabler
{
public:
    TemporaryEnvVarCachingDisabler();
    ~TemporaryEnvVarCachingDisabler();

    TemporaryEnvVarCachingDisabler(const TemporaryEnvVarCachingDisabler &) = delete;
    TemporaryEnvVarCachingDisabler &operator=(const TemporaryEnvVarCachingDisabler &) = delete;

private:
    bool m_wasCaching;
};

// True when the comma-separated list holds the flag as one exact item.
bool extractFeatureFlag(const QString &list, const QString &flag);
// True when the FEATURE_FLAGS setting holds the flag.
bool suiteEnvFeatureFlag(const QString &flag);

namespace suiteenv {

enum class Kind { Text, Path, Flag, Integer, Debug };

constexpr int prefixCount = 4;
const char *prefix(int index);

// The cache records of one reading site.
class SiteBase
{
protected:
    // The deciding prefix when the cache holds it and its value, else -1.
    // Called with the cache lock held, so that one lock serves a cached read.
    int cachedPrefix() const;
    // Returns the index of the deciding prefix; fills serial with the cache
    // serial read at the start of the lookup and caching with the switch.
    int decide(const char *name, int *serial, bool *caching);
    // Reads the deciding variable; false when it is not set.
    static bool read(int prefixIndex, const char *name, QByteArray *value);

    struct Presence
    {
        int serial = -1;
        bool present = false;
    };
    Presence m_presence[prefixCount - 1];
    int m_valueSerial[prefixCount] = {-1, -1, -1, -1};
};

QString convertText(const QByteArray &value);
QString convertPath(const QByteArray &value);
bool convertFlag(const QByteArray &value);
bool convertInteger(const QByteArray &value, long *result);
bool anyGeneralDebugVariable();

// Holds the cache lock while a record is read or written.
class CacheLocker
{
public:
    CacheLocker();
    ~CacheLocker();
};

template<typename V, Kind K>
class Site : public SiteBase
{
public:
    template<typename D>
    V lookup(const char *name, const D &defaultValue)
    {
        {
            CacheLocker lock;
            const int cached = cachedPrefix();
            if (cached >= 0)
                return m_value[cached];
        }
        int serial;
        bool caching;
        const int p = decide(name, &serial, &caching);
        {
            CacheLocker lock;
            if (caching && m_valueSerial[p] == serial)
                return m_value[p];
        }
        V result = V(defaultValue);
        QByteArray raw;
        if (read(p, name, &raw))
            result = convert(raw, V(defaultValue));
        else if (K == Kind::Debug)
            result = V(anyGeneralDebugVariable());
        CacheLocker lock;
        m_value[p] = result;
        m_valueSerial[p] = serial;
        return result;
    }

private:
    static V convert(const QByteArray &raw, const V &defaultValue)
    {
        if constexpr (K == Kind::Text) {
            return convertText(raw);
        } else if constexpr (K == Kind::Path) {
            return convertPath(raw);
        } else if constexpr (K == Kind::Flag) {
            return convertFlag(raw);
        } else if constexpr (K == Kind::Debug) {
            return true;
        } else {
            long number;
            return convertInteger(raw, &number) ? static_cast<V>(number) : defaultValue;
        }
    }

    V m_value[prefixCount] = {};
};

} // namespace suiteenv

#define suiteEnvText(name, ...)                                                                    \
    ([&]() -> QString {                                                                            \
        static ::suiteenv::Site<QString, ::suiteenv::Kind::Text> suiteEnvSite_;                    \
        return suiteEnvSite_.lookup(name, QString(__VA_ARGS__));                                   \
    }())

#define suiteEnvPath(name, ...)                                                                    \
    ([&]() -> QString {                                                                            \
        static ::suiteenv::Site<QString, ::suiteenv::Kind::Path> suiteEnvSite_;                    \
        return suiteEnvSite_.lookup(name, QString(__VA_ARGS__));                                   \
    }())

#define suiteEnvFlag(name)                                                                         \
    ([&]() -> bool {                                                                               \
        static ::suiteenv::Site<bool, ::suiteenv::Kind::Flag> suiteEnvSite_;                       \
        return suiteEnvSite_.lookup(name, false);                                                  \
    }())

#define suiteEnvDebug(name)                                                                        \
    ([&]() -> bool {                                                                               \
        static ::suiteenv::Site<bool, ::suiteenv::Kind::Debug> suiteEnvSite_;                      \
        return suiteEnvSite_.lookup(name, false);                                                  \
    }())

#define suiteEnvInt(name, defaultValue)                                                            \
    ([&]() {                                                                                       \
        using SuiteEnvIntType_ = std::decay_t<decltype(defaultValue)>;                             \
        static ::suiteenv::Site<SuiteEnvIntType_, ::suiteenv::Kind::Integer> suiteEnvSite_;        \
        return suiteEnvSite_.lookup(name, SuiteEnvIntType_(defaultValue));                         \
    }())
