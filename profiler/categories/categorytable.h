#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QHash>
#include <QVector>

#include <type_traits>

// Whether tables of T keep a hash of where each category stands once they
// grow long. Scale factors and colours span a whole phylum, which for
// regions is one category per region, thousands of them, and are read for
// every category of every row. Hit counts are kept for every node and
// sample, millions of them, mostly with a few categories each: they stay a
// bare vector, one pointer wide.
template<typename T>
struct CategoryTableKeepsPositions : std::true_type
{
};
template<>
struct CategoryTableKeepsPositions<qint64> : std::false_type
{
};

template<bool Keeps>
struct CategoryTablePositions
{
    // Where each category's first entry stands; filled only while the
    // table is longer than its linear search limit, empty otherwise.
    QHash<CategoryRef, int> mPositions;
};
template<>
struct CategoryTablePositions<false>
{
};

// A flat table of (category, value) in insertion order: the per-category
// numbers of hit counts and scalings. A category without an entry reads 0.
// Most tables hold a handful of categories and are touched for every node
// and sample, so a linear search of the vector beats a hash there; long
// tables of the kinds above find their categories through the hash, so
// that reading every category of one stays linear rather than quadratic.
template<typename T, bool KeepsPositions = CategoryTableKeepsPositions<T>::value>
class CategoryTable : private CategoryTablePositions<KeepsPositions>
{
public:
    struct Entry
    {
        CategoryRef category;
        T value;
    };

    // Up to this many entries a look-up is a linear search; beyond it the
    // position hash answers.
    static constexpr int LinearSearchLimit = 32;

    bool hasEntries() const { return !mEntries.isEmpty(); }
    int size() const { return mEntries.size(); }
    const Entry &at(int i) const { return mEntries.at(i); }
    typename QVector<Entry>::const_iterator begin() const { return mEntries.constBegin(); }
    typename QVector<Entry>::const_iterator end() const { return mEntries.constEnd(); }
    void clear()
    {
        mEntries.clear();
        if constexpr (KeepsPositions)
            this->mPositions.clear();
    }

    // The first entry of the category, or -1.
    int indexOf(CategoryRef category) const
    {
        const int n = mEntries.size();
        if constexpr (KeepsPositions) {
            if (n > LinearSearchLimit)
                return this->mPositions.value(category, -1);
        }
        const Entry *data = mEntries.constData();
        for (int i = 0; i < n; ++i) {
            if (data[i].category == category)
                return i;
        }
        return -1;
    }
    T value(CategoryRef category) const
    {
        const int i = indexOf(category);
        return i < 0 ? T{} : mEntries.at(i).value;
    }
    // The category's value, appended as 0 when it has no entry.
    T &slot(CategoryRef category)
    {
        const int i = indexOf(category);
        if (i >= 0)
            return mEntries[i].value;
        append(category, T{});
        return mEntries.last().value;
    }
    void add(CategoryRef category, T value) { slot(category) += value; }
    // Appends an entry for a category the caller knows has none.
    void appendNew(CategoryRef category, T value) { append(category, value); }
    // As set, trying the entry at the hint first: tables filled in a known
    // order are written without a search.
    void setHinted(int hint, CategoryRef category, T value)
    {
        if (hint >= 0 && hint < mEntries.size() && mEntries.at(hint).category == category)
            mEntries[hint].value = value;
        else
            set(category, value);
    }
    void set(CategoryRef category, T value) { slot(category) = value; }

    T sum() const
    {
        T total = T{};
        for (const Entry &entry : mEntries)
            total += entry.value;
        return total;
    }
    bool allZero() const
    {
        for (const Entry &entry : mEntries) {
            if (entry.value != T{})
                return false;
        }
        return true;
    }

    // Adds every entry of other; a table without entries becomes a copy of
    // a different table instead, keeping the other's entry order.
    void addTable(const CategoryTable &other)
    {
        if (mEntries.isEmpty()) {
            if (&other != this) {
                mEntries = other.mEntries;
                if constexpr (KeepsPositions)
                    this->mPositions = other.mPositions;
            }
            return;
        }
        if (&other == this) {
            for (Entry &entry : mEntries)
                entry.value += entry.value;
            return;
        }
        for (const Entry &entry : other.mEntries)
            add(entry.category, entry.value);
    }

    // Moves n from one category to another. With n at least the value
    // held, the whole entry moves: it is added to the target's entry and
    // removed, or relabelled in place when the target has none.
    void transfer(CategoryRef from, CategoryRef to, T n)
    {
        if (from == to)
            return;
        const int i = indexOf(from);
        if (i < 0)
            return;
        const T held = mEntries.at(i).value;
        if (n < held) {
            mEntries[i].value = held - n;
            add(to, n);
            return;
        }
        moveAll(i, to);
    }
    // Every hit under one category moves to another (see transfer).
    void moveAllOf(CategoryRef from, CategoryRef to)
    {
        if (from == to)
            return;
        const int i = indexOf(from);
        if (i >= 0)
            moveAll(i, to);
    }

private:
    bool hasPositions() const { return KeepsPositions && mEntries.size() > LinearSearchLimit; }

    // Only this, clear, the whole copy in addTable and moveAll change which
    // category stands where, so only they keep the position hash.
    void append(CategoryRef category, T value)
    {
        mEntries.append(Entry{category, value});
        if constexpr (KeepsPositions) {
            const int n = mEntries.size();
            if (n == LinearSearchLimit + 1) {
                // Backwards, so that the first entry of a category wins.
                this->mPositions.reserve(n);
                for (int i = n - 1; i >= 0; --i)
                    this->mPositions.insert(mEntries.at(i).category, i);
            } else if (n > LinearSearchLimit + 1) {
                // The first entry of a category is the one found, as by the
                // linear search.
                if (!this->mPositions.contains(category))
                    this->mPositions.insert(category, n - 1);
            }
        }
    }

    void moveAll(int i, CategoryRef to)
    {
        const int j = indexOf(to);
        if (j >= 0) {
            mEntries[j].value += mEntries.at(i).value;
            removeAt(i);
        } else {
            const CategoryRef from = mEntries.at(i).category;
            mEntries[i].category = to;
            if constexpr (KeepsPositions) {
                if (hasPositions()) {
                    this->mPositions.remove(from);
                    this->mPositions.insert(to, i);
                }
            }
        }
    }

    // Removes the first entry of its category; the entries after it move
    // up one place.
    void removeAt(int i)
    {
        const CategoryRef removed = mEntries.at(i).category;
        mEntries.remove(i);
        if constexpr (KeepsPositions) {
            auto &positions = this->mPositions;
            if (!hasPositions()) {
                positions.clear();
                return;
            }
            positions.remove(removed);
            for (int k = i, n = mEntries.size(); k < n; ++k) {
                const CategoryRef category = mEntries.at(k).category;
                const auto it = positions.find(category);
                if (it == positions.end())
                    positions.insert(category, k);
                else if (it.value() == k + 1)
                    it.value() = k;
            }
        }
    }

    QVector<Entry> mEntries;
};

static_assert(sizeof(CategoryTable<qint64>) == sizeof(QVector<int>),
              "hit-count tables are held per node and sample: no wider than their vector");
