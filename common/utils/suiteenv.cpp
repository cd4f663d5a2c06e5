/*
 * Finds which prefixed environment variable decides a setting, converts its value, and keeps the
 * state that tells cached answers from stale ones. Site::lookup() first tries cachedPrefix(), then
 * calls decide(), read() and a converter, and stores the result under the serial seen at the
 * start. Raising the global serial outdates the records of every reading site without visiting
 * them.
 */
#include "suiteenv.h"

#include "common/utils/pathbytes.h"

#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Starts at 0 while records start at -1, so a fresh record never counts as cached.
std::atomic<int> g_cacheSerial{0};
std::atomic<bool> g_cacheEnv{true};
// A standard mutex, which the thread sanitizer sees whether contended or not,
// unlike QBasicMutex, whose contended path lies inside Qt.
std::mutex g_cacheLock;

// The order is the precedence; the last entry is the fallback that decide() returns untested.
const char *const prefixes[suiteenv::prefixCount] = {"KIV_", "LUM_", "ZORVANE_", "STRIX_"};

QByteArray variableName(int prefixIndex, const char *name)
{
    QByteArray result(prefixes[prefixIndex]);
    result.append(name);
    return result;
}

} // namespace

void discardEnvCache()
{
    g_cacheSerial.fetch_add(1);
}

void disableEnvCaching()
{
    g_cacheEnv.store(false);
}

void enableEnvCaching()
{
    g_cacheEnv.store(true);
}

// Reading and clearing in one atomic step lets guards nest: an inner one finds caching off already
// and leaves it off when it ends.
TemporaryEnvVarCachingDisabler::TemporaryEnvVarCachingDisabler()
    : m_wasCaching(g_cacheEnv.exchange(false))
{
}

TemporaryEnvVarCachingDisabler::~TemporaryEnvVarCachingDisabler()
{
    if (m_wasCaching)
        g_cacheEnv.store(true);
}

bool extractFeatureFlag(const QString &list, const QString &flag)
{
    // Items are not trimmed: "a, b" holds "a" and " b", not "b".
    const QStringList items = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return items.contains(flag);
}

bool suiteEnvFeatureFlag(const QString &flag)
{
    return extractFeatureFlag(suiteEnvText("FEATURE_FLAGS"), flag);
}

namespace suiteenv {

const char *prefix(int index)
{
    return prefixes[index];
}

// The mutex is not recursive, so a holder must not call decide(), which locks for itself.
CacheLocker::CacheLocker()
{
    g_cacheLock.lock();
}

CacheLocker::~CacheLocker()
{
    g_cacheLock.unlock();
}

int SiteBase::cachedPrefix() const
{
    if (!g_cacheEnv.load(std::memory_order_relaxed))
        return -1;
    const int serial = g_cacheSerial.load();
    int p = 0;
    // Walks to the first prefix known to be set. One outdated record ends the search, since that
    // prefix might now take precedence; three current absent records lead to the last prefix.
    while (p < prefixCount - 1) {
        if (m_presence[p].serial != serial)
            return -1;
        if (m_presence[p].present)
            break;
        ++p;
    }
    // Presence can be recorded before the value is stored, so the value has its own serial.
    return m_valueSerial[p] == serial ? p : -1;
}

// The serial is taken before the environment is read, so a discardEnvCache() during the lookup
// leaves the new records outdated.
int SiteBase::decide(const char *name, int *serial, bool *caching)
{
    *serial = g_cacheSerial.load();
    *caching = g_cacheEnv.load();
    // STRIX_ decides without a presence test when none of the others is set.
    for (int p = 0; p < prefixCount - 1; ++p) {
        bool present;
        {
            CacheLocker lock;
            if (*caching && m_presence[p].serial == *serial) {
                if (m_presence[p].present)
                    return p;
                continue;
            }
        }
        present = qEnvironmentVariableIsSet(variableName(p, name).constData());
        CacheLocker lock;
        m_presence[p].present = present;
        m_presence[p].serial = *serial;
        if (present)
            return p;
    }
    return prefixCount - 1;
}

bool SiteBase::read(int prefixIndex, const char *name, QByteArray *value)
{
    const QByteArray var = variableName(prefixIndex, name);
    // Reached with an unset variable when decide() falls through to the last prefix; the caller
    // then keeps its default.
    if (!qEnvironmentVariableIsSet(var.constData()))
        return false;
    *value = qgetenv(var.constData());
    return true;
}

QString convertText(const QByteArray &value)
{
    return QString::fromLocal8Bit(value);
}

QString convertPath(const QByteArray &value)
{
    // A file name keeps its bytes: on Linux a composed and a decomposed
    // spelling name two different files.
    return pathFromBytes(value);
}

bool convertFlag(const QByteArray &value)
{
    static const char *const falseWords[] = {"no", "off", "disable", "disabled", "0"};
    // Case is ignored, and other values, even an empty one, count as true.
    for (const char *word : falseWords) {
        if (qstricmp(value.constData(), word) == 0)
            return false;
    }
    return true;
}

bool convertInteger(const QByteArray &value, long *result)
{
    const char *begin = value.constData();
    char *end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    // Rejects empty text and trailing characters such as "30s", leaving *result untouched.
    if (end == begin || *end != '\0')
        return false;
    *result = number;
    return true;
}

bool anyGeneralDebugVariable()
{
    // Presence alone counts, so even STRIX_DEBUG=0 turns debugging on.
    return qEnvironmentVariableIsSet("STRIX_DEBUG") || qEnvironmentVariableIsSet("ZORVANE_DEBUG")
        || qEnvironmentVariableIsSet("LUM_DEBUG") || qEnvironmentVariableIsSet("KIV_DEBUG");
}

} // namespace suiteenv
