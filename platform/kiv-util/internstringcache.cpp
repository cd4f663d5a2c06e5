#include "internstringcache.h"

#include <QMutex>
#include <QSet>

#include <array>

namespace {

// Several independently locked shards, so that threads interning at the same
// time rarely wait for each other.
constexpr int shardCount = 16;

struct Shard
{
    QMutex mutex;
    QSet<QString> strings;
};

// Never destroyed: strings may be interned while static objects go away.
std::array<Shard, shardCount> &shards()
{
    static auto *const all = new std::array<Shard, shardCount>;
    return *all;
}

QString internShared(const QString &s)
{
    const uint hash = qHash(s);
    Shard &shard = shards()[hash % shardCount];
    QMutexLocker lock(&shard.mutex);
    auto it = shard.strings.constFind(s);
    if (it == shard.strings.cend())
        it = shard.strings.insert(s);
    return *it;
}

} // namespace

struct InternStringCache::Table
{
    QSet<QString> strings;
};

thread_local InternStringCache::Table *InternStringCache::sActive = nullptr;

InternStringCache::InternStringCache()
{
    if (!sActive) {
        mTable = new Table;
        sActive = mTable;
    }
}

InternStringCache::~InternStringCache()
{
    if (mTable) {
        sActive = nullptr;
        delete mTable;
    }
}

bool InternStringCache::hasCache()
{
    return sActive != nullptr;
}

QString InternStringCache::intern(const QString &s)
{
    if (s.isEmpty())
        return s;
    Table *table = sActive;
    if (!table)
        return internShared(s);
    auto it = table->strings.constFind(s);
    if (it == table->strings.cend())
        it = table->strings.insert(internShared(s));
    return *it;
}
