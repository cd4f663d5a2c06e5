#include "internstringcache.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <array>
#include <memory>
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

// A set of non-empty strings in one array, probed linearly: one QString a
// slot and no node per entry, so that the table costs little beside the
// texts it keeps (a hash set's nodes would cost more than most frame
// names). Grows by half when seven slots in ten are taken. Each slot keeps
// its text's hash too: a probe passes over other texts, often of the same
// length and prefix (frame and file names), without comparing them.
class StringSet
{
public:
    // The stored string equal to s (whose hash is given), s itself when
    // it was not stored yet.
    QString &findOrInsert(const QString &s, uint hash)
    {
        if (mSlots.empty() || (mCount + 1) * 10 > mSlots.size() * 7)
            grow();
        size_t i = slotOf(hash);
        while (!mSlots[i].isNull()) {
            if (mHashes[i] == hash && mSlots[i] == s)
                return mSlots[i];
            if (++i == mSlots.size())
                i = 0;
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
            if (++i == mSlots.size())
                i = 0;
        }
        return nullptr;
    }

private:
    size_t slotOf(uint hash) const { return size_t((quint64(hash) * mSlots.size()) >> 32); }

    void grow()
    {
        std::vector<QString> old;
        std::vector<uint> oldHashes;
        old.swap(mSlots);
        oldHashes.swap(mHashes);
        const size_t size = qMax<size_t>(16, old.size() + old.size() / 2);
        mSlots.resize(size);
        mHashes.resize(size);
        for (size_t k = 0; k < old.size(); ++k) {
            if (old[k].isNull())
                continue;
            size_t i = slotOf(oldHashes[k]);
            while (!mSlots[i].isNull()) {
                if (++i == mSlots.size())
                    i = 0;
            }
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

// Blocks that kept texts are cut from, never freed: the texts live for the
// process, so each costs its own bytes, without the heap's header and
// rounding (a sixth of a short name's cost).
class TextArena
{
public:
    void *allocate(size_t bytes)
    {
        bytes = (bytes + 7) & ~size_t(7);
        if (bytes > blockSize / 8)
            return keep(bytes);
        if (mLeft < bytes) {
            mNext = keep(blockSize);
            mLeft = blockSize;
        }
        char *at = mNext;
        mNext += bytes;
        mLeft -= bytes;
        return at;
    }

private:
    static constexpr size_t blockSize = 64 * 1024;

    char *keep(size_t bytes)
    {
        mBlocks.emplace_back(new char[bytes]);
        return mBlocks.back().get();
    }

    std::vector<std::unique_ptr<char[]>> mBlocks;
    char *mNext = nullptr;
    size_t mLeft = 0;
};

// A copy of the text that is never freed and carries no reference count,
// laid out as a text built into the program is: the shared table keeps its
// texts for the process anyway, and copying or destroying a string of such
// a text then writes nothing to it. Trees of many nodes hold these texts by
// the hundred thousand, and freeing a tree would otherwise update the
// counts of thousands of texts scattered in memory, each update waiting
// for its text's cache line. A change to such a string copies it first.
QString keptCopy(QStringView s, TextArena &arena)
{
    const size_t size = size_t(s.size());
    auto *data = static_cast<QStringData *>(
        arena.allocate(sizeof(QStringData) + (size + 1) * sizeof(ushort)));
    data->ref.atomic.storeRelaxed(-1);
    data->size = int(size);
    data->alloc = 0;
    data->capacityReserved = 0;
    data->offset = sizeof(QStringData);
    std::copy(s.utf16(), s.utf16() + size, data->data());
    data->data()[size] = 0;
    return QString(QStringDataPtr {data});
}

struct Shard
{
    QMutex mutex;
    StringSet strings;
    TextArena texts;
};

// Never destroyed: strings may be interned while static objects go away.
std::array<Shard, shardCount> &shards()
{
    static auto *const all = new std::array<Shard, shardCount>;
    return *all;
}

QString internShared(QStringView s, uint hash)
{
    // The low bits pick the shard; the table's slot comes from the high ones.
    Shard &shard = shards()[hash % shardCount];
    QMutexLocker lock(&shard.mutex);
    if (const QString *found = shard.strings.find(s, hash))
        return *found;
    return shard.strings.findOrInsert(keptCopy(s, shard.texts), hash);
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
    // The shared table keeps copies of its own (see keptCopy), so a string
    // is looked up as the text it holds.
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
