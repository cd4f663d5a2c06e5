#include "internstringcache.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace {

// Qt's string hash leaves its top bits empty and puts similar texts close
// together; the table picks slots from the top bits, so they are mixed in.
uint spread(uint h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// How many strings share a stored text, the table's own reference among
// them.
int holders(const QString &s)
{
    return const_cast<QString &>(s).data_ptr()->ref.atomic.loadAcquire();
}

// A set of non-empty strings in one array, probed linearly: one QString a
// slot and no node per entry, so that the table costs little beside the
// texts it keeps (a hash set's nodes would cost more than most frame
// names). Grows by half when seven slots in ten are taken, and shrinks
// when fewer than two in ten are. Each slot keeps its text's hash too: a
// probe passes over other texts, often of the same length and prefix
// (frame and file names), without comparing them.
class StringSet
{
public:
    // The stored string equal to s (whose hash is given), s itself when
    // it was not stored yet.
    QString &findOrInsert(const QString &s, uint hash)
    {
        if (mSlots.empty() || (mCount + 1) * 10 > mSlots.size() * 7)
            resize(std::max<size_t>(16, mSlots.size() + mSlots.size() / 2));
        size_t i = slotOf(hash);
        while (!mSlots[i].isNull()) {
            if (mHashes[i] == hash && mSlots[i] == s)
                return mSlots[i];
            i = next(i);
        }
        mSlots[i] = s;
        mHashes[i] = hash;
        ++mCount;
        return mSlots[i];
    }

    // The stored string equal to s, null when none is.
    const QString *find(QStringView s, uint hash) const
    {
        if (mSlots.empty())
            return nullptr;
        size_t i = slotOf(hash);
        while (!mSlots[i].isNull()) {
            if (mHashes[i] == hash && QStringView(mSlots[i]) == s)
                return &mSlots[i];
            i = next(i);
        }
        return nullptr;
    }

    size_t size() const { return mCount; }

    // Lets go of the stored string that shares its text with s when s and
    // this table are all that hold it.
    void releaseShared(const QString &s, uint hash)
    {
        if (mSlots.empty())
            return;
        size_t i = slotOf(hash);
        while (!mSlots[i].isNull()) {
            if (mSlots[i].isSharedWith(s)) {
                if (holders(s) == 2)
                    erase(i);
                return;
            }
            i = next(i);
        }
    }

    // Lets go of every stored string that no one else holds.
    void sweep()
    {
        size_t kept = 0;
        for (QString &s : mSlots) {
            if (!s.isNull() && holders(s) == 1)
                s = QString();
            else if (!s.isNull())
                ++kept;
        }
        mCount = kept;
        resize(sizeFor(kept));
    }

    // A table that has room to spare (fewer than six slots in ten taken)
    // is laid out anew with eight in ten: a shard keeps what it holds for
    // long, and its slots should cost little beside the texts. A lookup
    // passes over more slots, but their hashes lie side by side.
    void compact()
    {
        if (mSlots.size() >= 64 && mCount * 10 < mSlots.size() * 6)
            resize(std::max<size_t>(16, mCount * 10 / 8 + 1));
    }

    // Calls f(string, hash) for every stored string whose hash leaves the
    // remainder given; f may let go of the string.
    template<typename F> void forEachOfRemainder(uint divisor, uint remainder, F f)
    {
        for (size_t i = 0; i < mSlots.size(); ++i) {
            if (mHashes[i] % divisor == remainder && !mSlots[i].isNull())
                f(mSlots[i], mHashes[i]);
        }
    }

private:
    size_t slotOf(uint hash) const { return size_t((quint64(hash) * mSlots.size()) >> 32); }
    size_t next(size_t i) const { return i + 1 == mSlots.size() ? 0 : i + 1; }
    static size_t sizeFor(size_t count) { return count == 0 ? 0 : std::max<size_t>(16, count * 2); }

    // Empties slot i, moving back the strings after it that probed past it
    // (no marks of removed strings are left to probe over).
    void erase(size_t i)
    {
        mSlots[i] = QString();
        --mCount;
        for (size_t j = next(i); !mSlots[j].isNull(); j = next(j)) {
            const size_t home = slotOf(mHashes[j]);
            const bool reachedWithoutI = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (reachedWithoutI)
                continue;
            mSlots[i].swap(mSlots[j]);
            mHashes[i] = mHashes[j];
            i = j;
        }
        if (mCount * 10 < mSlots.size() * 2 && mSlots.size() > 16)
            resize(sizeFor(mCount));
    }

    void resize(size_t size)
    {
        std::vector<QString> old;
        std::vector<uint> oldHashes;
        old.swap(mSlots);
        oldHashes.swap(mHashes);
        mSlots.resize(size);
        mHashes.resize(size);
        for (size_t k = 0; k < old.size(); ++k) {
            if (old[k].isNull())
                continue;
            size_t i = slotOf(oldHashes[k]);
            while (!mSlots[i].isNull())
                i = next(i);
            mSlots[i].swap(old[k]);
            mHashes[i] = oldHashes[k];
        }
    }

    std::vector<QString> mSlots;
    std::vector<uint> mHashes; // beside each stored text, its hash
    size_t mCount = 0;
};

// Several independently locked shards, so that threads interning at the same
// time rarely wait for each other.
constexpr int shardCount = 16;
// A shard looks for texts no one holds any more once it has taken in as
// many new ones as it kept at its last look, and at least this many: the
// look costs a pass over its texts, and the texts it frees bound the shard
// to twice what is in use.
constexpr size_t sweepAfterAtLeast = 4096;

struct Shard
{
    std::mutex mutex;
    StringSet strings;
    size_t kept = 0; // texts left by the last sweep
    size_t added = 0; // texts added since
};

// Never destroyed: strings may be interned while static objects go away.
std::array<Shard, shardCount> &shards()
{
    static auto *const all = new std::array<Shard, shardCount>;
    return *all;
}

Shard &shardOf(uint hash)
{
    // The low bits pick the shard; the table's slot comes from the high ones.
    return shards()[hash % shardCount];
}

QString internShared(QStringView s, uint hash)
{
    Shard &shard = shardOf(hash);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    if (const QString *found = shard.strings.find(s, hash))
        return *found;
    // A copy of its own, as long as the text: the caller's string may be
    // part of a larger one or have room to spare.
    const QString kept = shard.strings.findOrInsert(s.toString(), hash);
    if (++shard.added > std::max(sweepAfterAtLeast, shard.kept)) {
        shard.strings.sweep();
        shard.kept = shard.strings.size();
        shard.added = 0;
    }
    return kept;
}

} // namespace

struct InternStringCache::Table
{
    StringSet strings;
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
    if (!mTable)
        return;
    sActive = nullptr;
    // The texts of the read that no one holds any more go now, shard by
    // shard, each shard locked once.
    for (int k = 0; k < shardCount; ++k) {
        Shard &shard = shards()[size_t(k)];
        const std::lock_guard<std::mutex> lock(shard.mutex);
        mTable->strings.forEachOfRemainder(shardCount, uint(k), [&](QString &s, uint hash) {
            shard.strings.releaseShared(s, hash);
            s = QString();
        });
        shard.strings.compact();
    }
    delete mTable;
}

bool InternStringCache::hasCache()
{
    return sActive != nullptr;
}

QString InternStringCache::intern(const QString &s)
{
    return intern(QStringView(s));
}

QString InternStringCache::intern(QStringView s)
{
    if (s.isEmpty())
        return s.isNull() ? QString() : QString(QLatin1String(""));
    // Qt hashes a view's characters as it hashes a string's.
    const uint hash = spread(qHash(s));
    Table *table = sActive;
    if (!table)
        return internShared(s, hash);
    StringSet &strings = table->strings;
    if (const QString *found = strings.find(s, hash))
        return *found;
    const QString shared = internShared(s, hash);
    strings.findOrInsert(shared, hash);
    return shared;
}
