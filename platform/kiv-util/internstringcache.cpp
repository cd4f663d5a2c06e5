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

} // namespace

QString InternStringCache::intern(const QString &s)
{
    if (s.isEmpty())
        return s;
    const uint hash = qHash(s);
    Shard &shard = shards()[hash % shardCount];
    QMutexLocker lock(&shard.mutex);
    auto it = shard.strings.constFind(s);
    if (it == shard.strings.cend())
        it = shard.strings.insert(s);
    return *it;
}
