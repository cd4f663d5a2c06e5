#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The keys of the frames on the current call path of a tree walk, counted,
// so that the walk can enter and leave a frame without copying the whole
// set per child: the same answers as a set handed down by value, in memory
// that grows with the number of distinct keys, not with the depth times
// that number.
class CountedPathSet
{
public:
    explicit CountedPathSet(const QSet<QString> &start)
    {
        for (const QString &key : start)
            mCounts.insert(key, 1);
    }
    bool contains(const QString &key) const { return mCounts.value(key) > 0; }
    void enter(const QString &key) { ++mCounts[key]; }
    void leave(const QString &key)
    {
        auto it = mCounts.find(key);
        if (it != mCounts.end() && --it.value() <= 0)
            mCounts.erase(it);
    }

private:
    QHash<QString, int> mCounts;
};
