#include "profiler/responses/positionindex.h"

#include <QtGlobal>

namespace {

// QHash's bucket counts: the prime above each power of two.
const uchar primeDeltas[] = {0, 0,  1, 3,  1, 5,  3,  3, 1,  9,  7,  5, 3, 17, 27, 3,
                             1, 29, 3, 21, 7, 17, 15, 9, 43, 35, 15, 0, 0, 0,  0,  0};

int primeForNumBits(int numBits)
{
    return (1 << numBits) + primeDeltas[numBits];
}

// The bits a QHash reserving room for count entries takes.
int countBits(int count)
{
    int numBits = 0;
    for (int bits = count; bits > 1; bits >>= 1)
        ++numBits;
    if (numBits >= int(sizeof primeDeltas))
        numBits = int(sizeof primeDeltas) - 1;
    else if (primeForNumBits(numBits) < count)
        ++numBits;
    return numBits;
}

} // namespace

void PositionIndex::start()
{
    if (mStarted)
        return;
    mStarted = true;
    mSeed = uint(qGlobalQHashSeed());
}

int *PositionIndex::chainEnd(uint h)
{
    int *link = &mBuckets[bucketOf(h)];
    while (*link >= 0)
        link = &mLinks[*link].next;
    return link;
}

int PositionIndex::insert(const PositionKey &key, quint64 mark)
{
    start();
    if (mKeys.size() >= mBuckets.size())
        rehash(mNumBits + 1);
    const uint h = key.hash ^ mSeed;
    const int entry = mKeys.size();
    mKeys.append(key);
    mLinks.append(Link {h, -1});
    mMarks.append(mark);
    *chainEnd(h) = entry;
    // A new key goes to the end of its chain: the listing stays in order
    // when the last entry's bucket is not a later one.
    if (mInOrder && entry > 0)
        mInOrder = bucketOf(mLinks.at(entry - 1).hash) <= bucketOf(h);
    return entry;
}

void PositionIndex::setBuckets(int count)
{
    mBuckets = QVector<int>(count, -1);
    mBucketMagic = ~quint64(0) / quint64(count) + 1;
}

void PositionIndex::reserve(int count)
{
    start();
    rehash(-qMax(count, 1));
}

void PositionIndex::clear()
{
    *this = PositionIndex();
}

void PositionIndex::rehash(int hint)
{
    if (hint < 0) {
        hint = countBits(-hint);
        if (hint < MinNumBits)
            hint = MinNumBits;
        mUserNumBits = short(hint);
        while (primeForNumBits(hint) < (mKeys.size() >> 1))
            ++hint;
    } else if (hint < MinNumBits) {
        hint = MinNumBits;
    }
    if (mNumBits == hint)
        return;
    const QVector<int> oldBuckets = mBuckets;
    setBuckets(primeForNumBits(hint));
    mNumBits = short(hint);
    // Runs of equal hashes move together, each to the end of its new chain,
    // bucket by old bucket.
    Link *links = mLinks.data();
    for (int first : oldBuckets) {
        while (first >= 0) {
            const uint h = links[first].hash;
            int last = first;
            while (links[last].next >= 0 && links[links[last].next].hash == h)
                last = links[last].next;
            const int after = links[last].next;
            int *link = chainEnd(h);
            links[last].next = *link;
            *link = first;
            first = after;
        }
    }
    // Cheap to tell again: walk the listing.
    mInOrder = false;
    const std::vector<int> listing = order();
    mInOrder = true;
    for (int i = 0; mInOrder && i < int(listing.size()); ++i)
        mInOrder = listing[size_t(i)] == i;
}

std::vector<int> PositionIndex::order() const
{
    std::vector<int> listing;
    listing.reserve(size_t(mKeys.size()));
    if (mInOrder) {
        for (int i = 0; i < mKeys.size(); ++i)
            listing.push_back(i);
        return listing;
    }
    // The chains start anywhere in the links: the heads of the buckets a
    // few on are loaded ahead.
    constexpr int ahead = 16;
    const Link *links = mLinks.constData();
    const int *buckets = mBuckets.constData();
    const int count = mBuckets.size();
    for (int b = 0; b < count; ++b) {
        if (b + ahead < count && buckets[b + ahead] >= 0)
            __builtin_prefetch(links + buckets[b + ahead]);
        for (int i = buckets[b]; i >= 0; i = links[i].next)
            listing.push_back(i);
    }
    return listing;
}

std::vector<int> PositionIndex::putInOrder()
{
    std::vector<int> listing = order();
    if (mInOrder)
        return listing;
    std::vector<int> renumbered(listing.size());
    for (size_t i = 0; i < listing.size(); ++i)
        renumbered[size_t(listing[i])] = int(i);
    QVector<PositionKey> keys;
    QVector<Link> links;
    QVector<quint64> marks;
    keys.reserve(mKeys.size());
    links.reserve(mKeys.size());
    marks.reserve(mKeys.size());
    for (const int old : listing) {
        keys.append(mKeys.at(old));
        const Link link = mLinks.at(old);
        links.append(Link {link.hash, link.next >= 0 ? renumbered[size_t(link.next)] : -1});
        marks.append(mMarks.at(old));
    }
    for (int &first : mBuckets) {
        if (first >= 0)
            first = renumbered[size_t(first)];
    }
    mKeys = keys;
    mLinks = links;
    mMarks = marks;
    mInOrder = true;
    return listing;
}
