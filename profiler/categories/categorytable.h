#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QVector>

// A small flat table of (category, value) in insertion order with linear
// look-up: the per-category numbers of hit counts and scalings. A category
// without an entry reads 0. Tables hold a handful of categories and are
// touched for every node and sample, so a vector beats a hash here.
template<typename T>
class CategoryTable
{
public:
    struct Entry
    {
        CategoryRef category;
        T value;
    };

    bool hasEntries() const { return !mEntries.isEmpty(); }
    int size() const { return mEntries.size(); }
    const Entry &at(int i) const { return mEntries.at(i); }
    typename QVector<Entry>::const_iterator begin() const { return mEntries.constBegin(); }
    typename QVector<Entry>::const_iterator end() const { return mEntries.constEnd(); }
    void clear() { mEntries.clear(); }

    int indexOf(CategoryRef category) const
    {
        const Entry *data = mEntries.constData();
        for (int i = 0, n = mEntries.size(); i < n; ++i) {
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
        mEntries.append(Entry{category, T{}});
        return mEntries.last().value;
    }
    void add(CategoryRef category, T value) { slot(category) += value; }
    // Appends an entry for a category the caller knows has none.
    void appendNew(CategoryRef category, T value) { mEntries.append(Entry{category, value}); }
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
            if (&other != this)
                mEntries = other.mEntries;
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
    void moveAll(int i, CategoryRef to)
    {
        const int j = indexOf(to);
        if (j >= 0) {
            mEntries[j].value += mEntries.at(i).value;
            mEntries.remove(i);
        } else {
            mEntries[i].category = to;
        }
    }

    QVector<Entry> mEntries;
};
