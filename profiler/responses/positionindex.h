#pragma once

#include "common/utils/position.h"

#include <QHash>
#include <QVector>

#include <vector>

// A position with its hash computed once: tables merge by looking up the
// keys of another table, which then costs no hashing of names.
struct PositionKey
{
    PositionKey() = default;
    explicit PositionKey(const Position &position)
        : position(position)
        , hash(qHash(position))
    {
    }
    bool operator==(const PositionKey &other) const
    {
        return hash == other.hash && position == other.position;
    }

    Position position;
    uint hash = 0;
};

inline uint qHash(const PositionKey &key, uint seed = 0)
{
    return key.hash ^ seed;
}

Q_DECLARE_TYPEINFO(PositionKey, Q_MOVABLE_TYPE);

// The positions of a table, each standing for the entry of the same number,
// in flat arrays. It lists them in the order a QHash<PositionKey, T> given
// the same insertions, reservations and clears would (written tables follow
// that order, so files stay as they were), with the same buckets, growth and
// chains, but with numbers in place of nodes: a merge walks another table's
// keys and its own in arrays instead of chasing nodes across the heap.
// Positions are never removed one by one. Copies share their arrays.
class PositionIndex
{
public:
    int size() const { return mKeys.size(); }
    bool isEmpty() const { return mKeys.isEmpty(); }
    // The number of buckets, as QHash::capacity gives it.
    int capacity() const { return mBuckets.size(); }

    // The entry of the key, or -1.
    int find(const PositionKey &key) const
    {
        return mBuckets.isEmpty() ? -1 : findHashed(key, key.hash ^ mSeed);
    }
    // The same for entry otherEntry of another index.
    int find(const PositionIndex &other, int otherEntry) const
    {
        if (mBuckets.isEmpty())
            return -1;
        return findHashed(other.key(otherEntry), hashOf(other, otherEntry));
    }
    // Starts loading what a find of entry otherEntry of another index
    // reads first, then what it reads next.
    void prefetchBucket(const PositionIndex &other, int otherEntry) const
    {
        if (!mBuckets.isEmpty())
            __builtin_prefetch(mBuckets.constData() + bucketOf(hashOf(other, otherEntry)));
    }
    // The first entry of the bucket of entry otherEntry of another index,
    // or -1.
    int firstInBucket(const PositionIndex &other, int otherEntry) const
    {
        return mBuckets.isEmpty() ? -1 : mBuckets.at(bucketOf(hashOf(other, otherEntry)));
    }
    // Starts loading the hash and link of an entry, what a find meeting
    // it reads first.
    void prefetchLink(int entry) const { __builtin_prefetch(mLinks.constData() + entry); }
    // Adds a key that is not there as entry size() - 1 and returns it.
    int insert(const PositionKey &key, quint64 mark = 0);
    void reserve(int count);
    void clear();

    const PositionKey &key(int entry) const { return mKeys.at(entry); }
    quint64 mark(int entry) const { return mMarks.at(entry); }
    void setMark(int entry, quint64 mark) { mMarks[entry] = mark; }

    // True when the entries lie in listing order, 0 first.
    bool isInOrder() const { return mInOrder; }
    // The entries in listing order.
    std::vector<int> order() const;
    // Renumbers the entries in listing order and gives, for each new
    // number, the old one.
    std::vector<int> putInOrder();

private:
    uint hashOf(const PositionIndex &other, int otherEntry) const
    {
        return other.mSeed == mSeed ? other.mLinks.at(otherEntry).hash
                                    : other.mKeys.at(otherEntry).hash ^ mSeed;
    }
    // h % capacity() by a multiplication (exact for every 32-bit h and
    // bucket count): a merge finds ten thousands of keys in a row.
    int bucketOf(uint h) const
    {
        return int(quint64((unsigned __int128)(mBucketMagic * h) * uint(mBuckets.size()) >> 64));
    }
    void setBuckets(int count);
    int findHashed(const PositionKey &key, uint h) const
    {
        const Link *links = mLinks.constData();
        for (int i = mBuckets.at(bucketOf(h)); i >= 0; i = links[i].next) {
            if (links[i].hash == h && mKeys.at(i).position == key.position)
                return i;
        }
        return -1;
    }
    // QHash's first use of its shared empty data: the seed is taken then.
    void start();
    void rehash(int hint);
    int *chainEnd(uint h);

    // A look-up walks the links alone, one cache line a step, until it
    // meets its key's hash.
    struct Link
    {
        uint hash; // the key's hash with the seed, as QHash's nodes keep it
        int next; // the next entry of the bucket, -1 for none
    };

    // Per entry, apart.
    QVector<PositionKey> mKeys;
    QVector<Link> mLinks;
    QVector<quint64> mMarks;
    QVector<int> mBuckets; // first entry of each bucket, -1 for none
    quint64 mBucketMagic = 0; // 2^64 / capacity(), rounded up
    uint mSeed = 0;
    short mUserNumBits = MinNumBits;
    short mNumBits = 0;
    bool mStarted = false;
    bool mInOrder = true;

    static constexpr short MinNumBits = 4;
};
