#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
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
    // Where each category first stands in the table's category list (the
    // entries' and any kept past them); filled only while that list is
    // longer than the linear search limit, empty otherwise.
    QHash<CategoryRef, int> mPositions;
};
template<>
struct CategoryTablePositions<false>
{
};

// Reads a table's entries by value, in order: no table stores its entries
// as Entry objects (their categories and values lie apart, or the one
// entry is held inline).
template<typename Table, typename Entry>
class CategoryTableIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = int;
    using pointer = const Entry *;
    using reference = Entry;

    CategoryTableIterator() = default;
    CategoryTableIterator(const Table *table, int index)
        : mTable(table)
        , mIndex(index)
    {
    }
    Entry operator*() const { return mTable->at(mIndex); }
    struct Arrow
    {
        Entry entry;
        const Entry *operator->() const { return &entry; }
    };
    Arrow operator->() const { return Arrow {**this}; }
    CategoryTableIterator &operator++()
    {
        ++mIndex;
        return *this;
    }
    CategoryTableIterator operator++(int)
    {
        CategoryTableIterator was = *this;
        ++mIndex;
        return was;
    }
    friend bool operator==(const CategoryTableIterator &a, const CategoryTableIterator &b)
    {
        return a.mIndex == b.mIndex;
    }
    friend bool operator!=(const CategoryTableIterator &a, const CategoryTableIterator &b)
    {
        return a.mIndex != b.mIndex;
    }

private:
    const Table *mTable = nullptr;
    int mIndex = 0;
};

// A flat table of (category, value) in insertion order: the per-category
// numbers of hit counts and scalings. A category without an entry reads 0.
// Most tables hold a handful of categories and are touched for every node
// and sample, so a linear search beats a hash there; long tables of the
// kinds above find their categories through the hash, so that reading
// every category of one stays linear rather than quadratic.
//
// The categories and the values lie in two lists, each shared with copies
// until written. A run's scalings, two tables for every sample and scope,
// nearly all hold the phylum's categories in one order: they share one
// category list (and its hash), and a sample's own memory is its values
// alone. The category list may run on past the entries (a table cleared or
// made from the start of another keeps it), so that entries appended in
// its order follow it instead of copying it.
template<typename T, bool KeepsPositions = CategoryTableKeepsPositions<T>::value>
class CategoryTable : private CategoryTablePositions<KeepsPositions>
{
public:
    struct Entry
    {
        CategoryRef category;
        T value;
    };
    using const_iterator = CategoryTableIterator<CategoryTable, Entry>;

    // Up to this many entries a look-up is a linear search; beyond it the
    // position hash answers.
    static constexpr int LinearSearchLimit = 32;

    bool hasEntries() const { return !mValues.isEmpty(); }
    int size() const { return mValues.size(); }
    Entry at(int i) const { return Entry {mCategories.at(i), mValues.at(i)}; }
    const T &valueAt(int i) const { return mValues.at(i); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // The category list stays, for entries appended in its order.
    void clear() { cutValues(0); }

    // The first entry of the category, or -1.
    int indexOf(CategoryRef category) const
    {
        const int n = mValues.size();
        if constexpr (KeepsPositions) {
            if (n > LinearSearchLimit) {
                // The hash also holds the categories kept past the entries.
                const int i = this->mPositions.value(category, -1);
                return i < n ? i : -1;
            }
        }
        const CategoryRef *categories = mCategories.constData();
        for (int i = 0; i < n; ++i) {
            if (categories[i] == category)
                return i;
        }
        return -1;
    }
    T value(CategoryRef category) const
    {
        const int i = indexOf(category);
        return i < 0 ? T{} : mValues.at(i);
    }
    // As value, trying the entry at the hint first (a table holds each
    // category once, so a match there is the one a search finds).
    T valueHinted(int hint, CategoryRef category) const
    {
        if (hint >= 0 && hint < mValues.size() && mCategories.constData()[hint] == category)
            return mValues.constData()[hint];
        return value(category);
    }
    // The category's value, appended as 0 when it has no entry.
    T &slot(CategoryRef category)
    {
        const int i = indexOf(category);
        if (i >= 0)
            return values()[i];
        append(category, T{});
        return values()[mValues.size() - 1];
    }
    void add(CategoryRef category, T value) { slot(category) += value; }
    // Appends an entry for a category the caller knows has none.
    void appendNew(CategoryRef category, T value) { append(category, value); }
    // As set, trying the entry at the hint first: tables filled in a known
    // order are written without a search.
    void setHinted(int hint, CategoryRef category, T value)
    {
        if (hint >= 0 && hint < mValues.size() && mCategories.constData()[hint] == category)
            values()[hint] = value;
        else
            set(category, value);
    }
    void set(CategoryRef category, T value) { slot(category) = value; }

    // As set of each of the categories in turn, all distinct, with the one
    // value; a table that holds them first, in that order (as one made
    // over the same list does), is written in one pass without a search.
    void setEach(const CategoryRef *categories, int count, T value)
    {
        int k = 0;
        if (count > 0 && mValues.size() >= count) {
            // A table that holds just the list (a copy of an identity, as
            // every scaling starts) keeps sharing its categories, and its
            // values are made afresh at its size: the copy that writing
            // would make takes the shared block's spare room too.
            if (mValues.size() == count && holdsFirst(categories, count)) {
                fillValues(count, value);
                return;
            }
            T *own = values();
            const CategoryRef *held = mCategories.constData();
            for (; k < count && held[k] == categories[k]; ++k)
                own[k] = value;
        }
        for (; k < count; ++k)
            set(categories[k], value);
    }
    // As clear followed by appendNew of each of the categories in turn,
    // all with the one value: the entries then stand in the list's order.
    void assignEach(const CategoryRef *categories, int count, T value)
    {
        if (count <= 0) {
            clear();
            return;
        }
        if (!holdsFirst(categories, count)) {
            mCategories = QVector<CategoryRef>(categories, categories + count);
            rebuildPositions();
        }
        fillValues(count, value);
    }
    // As clear followed by appendNew of the first count entries of other
    // (all of them when it has fewer): other's categories are shared, and
    // so are its values when all are taken and this table has no room of
    // its own for them.
    void assignFirst(const CategoryTable &other, int count)
    {
        count = std::max(0, std::min(count, other.size()));
        if (&other == this) {
            cutValues(count);
            return;
        }
        mCategories = other.mCategories;
        if constexpr (KeepsPositions)
            this->mPositions = other.mPositions;
        if (count > 0 && mValues.isDetached() && mValues.capacity() >= count) {
            mValues.resize(count);
            std::copy_n(other.mValues.constData(), count, mValues.data());
        } else if (count == other.size()) {
            mValues = other.mValues;
        } else {
            mValues = QVector<T>(other.mValues.constBegin(), other.mValues.constBegin() + count);
        }
    }
    // Writes the value of the entry at i, whose category the caller knows.
    void setValueAt(int i, T value) { values()[i] = value; }

    T sum() const
    {
        T total = T{};
        for (const T &value : mValues)
            total += value;
        return total;
    }
    bool allZero() const
    {
        for (const T &value : mValues) {
            if (value != T{})
                return false;
        }
        return true;
    }

    // Adds every entry of other; a table without entries becomes a copy of
    // a different table instead, keeping the other's entry order.
    void addTable(const CategoryTable &other)
    {
        if (mValues.isEmpty()) {
            if (&other != this) {
                mCategories = other.mCategories;
                mValues = other.mValues;
                if constexpr (KeepsPositions)
                    this->mPositions = other.mPositions;
            }
            return;
        }
        if (&other == this) {
            T *own = values();
            for (int i = 0, n = mValues.size(); i < n; ++i)
                own[i] += own[i];
            return;
        }
        for (int i = 0, n = other.size(); i < n; ++i)
            add(other.mCategories.at(i), other.mValues.at(i));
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
        const T held = mValues.at(i);
        if (n < held) {
            values()[i] = held - n;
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
    bool hasPositions() const
    {
        return KeepsPositions && mCategories.size() > LinearSearchLimit;
    }

    // Whether the category list starts with the categories, in their order.
    bool holdsFirst(const CategoryRef *categories, int count) const
    {
        if (mCategories.size() < count)
            return false;
        const CategoryRef *held = mCategories.constData();
        for (int k = 0; k < count; ++k) {
            if (held[k] != categories[k])
                return false;
        }
        return true;
    }

    // The values, the table's own: shared ones are copied first, exactly
    // the entries, without the shared block's spare room.
    T *values()
    {
        if (!mValues.isDetached())
            mValues = QVector<T>(mValues.constBegin(), mValues.constEnd());
        return mValues.data();
    }
    // The values of count entries, all the one given: in the table's own
    // room where it has enough, else in a block of exactly that size.
    void fillValues(int count, T value)
    {
        if (mValues.isDetached() && mValues.capacity() >= count)
            mValues.fill(value, count);
        else
            mValues = QVector<T>(count, value);
    }
    // Keeps the first count entries (at most as many as there are).
    void cutValues(int count)
    {
        if (count == mValues.size())
            return;
        if (mValues.isDetached())
            mValues.resize(count);
        else if (count == 0)
            mValues = QVector<T>();
        else
            mValues = QVector<T>(mValues.constBegin(), mValues.constBegin() + count);
    }

    // The category list cut to the entries', before one is appended out of
    // its order.
    void cutCategories()
    {
        const int n = mValues.size();
        if (mCategories.size() == n)
            return;
        if (mCategories.isDetached())
            mCategories.resize(n);
        else
            mCategories = QVector<CategoryRef>(mCategories.constBegin(),
                                               mCategories.constBegin() + n);
        rebuildPositions();
    }
    // The category list, the entries' alone and the table's own, before
    // one of them changes.
    CategoryRef *ownCategories()
    {
        cutCategories();
        if (!mCategories.isDetached())
            mCategories = QVector<CategoryRef>(mCategories.constBegin(), mCategories.constEnd());
        return mCategories.data();
    }
    void rebuildPositions()
    {
        if constexpr (KeepsPositions) {
            auto &positions = this->mPositions;
            positions.clear();
            const int n = mCategories.size();
            if (n > LinearSearchLimit) {
                // Backwards, so that the first entry of a category wins.
                positions.reserve(n);
                for (int i = n - 1; i >= 0; --i)
                    positions.insert(mCategories.at(i), i);
            }
        }
    }

    // Only this, clear, assignEach, assignFirst, the whole copy in addTable
    // and moveAll change the category list, so only they keep the position
    // hash.
    void append(CategoryRef category, T value)
    {
        const int n = mValues.size();
        if (n < mCategories.size() && mCategories.at(n) == category) {
            mValues.append(value);
            return;
        }
        cutCategories();
        mCategories.append(category);
        mValues.append(value);
        if constexpr (KeepsPositions) {
            const int m = mCategories.size();
            if (m == LinearSearchLimit + 1) {
                rebuildPositions();
            } else if (m > LinearSearchLimit + 1) {
                // The first entry of a category is the one found, as by the
                // linear search.
                if (!this->mPositions.contains(category))
                    this->mPositions.insert(category, m - 1);
            }
        }
    }

    void moveAll(int i, CategoryRef to)
    {
        const int j = indexOf(to);
        if (j >= 0) {
            T *own = values();
            own[j] += own[i];
            removeAt(i);
        } else {
            CategoryRef *categories = ownCategories();
            const CategoryRef from = categories[i];
            categories[i] = to;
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
        const CategoryRef removed = ownCategories()[i];
        mCategories.remove(i);
        values();
        mValues.remove(i);
        if constexpr (KeepsPositions) {
            auto &positions = this->mPositions;
            if (!hasPositions()) {
                positions.clear();
                return;
            }
            positions.remove(removed);
            for (int k = i, n = mCategories.size(); k < n; ++k) {
                const CategoryRef category = mCategories.at(k);
                const auto it = positions.find(category);
                if (it == positions.end())
                    positions.insert(category, k);
                else if (it.value() == k + 1)
                    it.value() = k;
            }
        }
    }

    // The entries' categories, then perhaps more (see above); the entries
    // are as many as the values.
    QVector<CategoryRef> mCategories;
    QVector<T> mValues;
};

// The table of hit counts. There is one pair of them in every element of
// every per-sample array of every merged node, millions in all, and nearly
// all hold one category: that entry is kept in the table itself, so that
// reading, testing and changing it touches no other memory and making one
// allocates nothing. A second category moves the entries to a block of
// their own. Copies are deep (they are small and seldom shared long).
//
// Two words: the first is 0 for no entry; the category's address with the
// low bit set for the one entry held inline (category objects are aligned,
// so the bit is free, and a null category is the bit alone), its value in
// the second word; or the address of the block of entries, whose count and
// room the second word holds.
template<>
class CategoryTable<qint64, false>
{
public:
    struct Entry
    {
        CategoryRef category;
        qint64 value;
    };

    using const_iterator = CategoryTableIterator<CategoryTable, Entry>;

    static constexpr int LinearSearchLimit = 32;

    CategoryTable() = default;
    CategoryTable(const CategoryTable &other) { copyFrom(other); }
    CategoryTable(CategoryTable &&other) noexcept
        : mFirst(other.mFirst)
        , mSecond(other.mSecond)
    {
        other.mFirst = 0;
        other.mSecond = 0;
    }
    CategoryTable &operator=(const CategoryTable &other)
    {
        if (&other != this) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    CategoryTable &operator=(CategoryTable &&other) noexcept
    {
        if (&other != this) {
            release();
            mFirst = other.mFirst;
            mSecond = other.mSecond;
            other.mFirst = 0;
            other.mSecond = 0;
        }
        return *this;
    }
    ~CategoryTable() { release(); }

    bool hasEntries() const { return mFirst != 0; }
    int size() const { return isInline() ? 1 : mFirst == 0 ? 0 : int(blockCount()); }
    Entry at(int i) const
    {
        if (isInline())
            return Entry {inlineCategory(), qint64(mSecond)};
        return block()[i];
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    void clear()
    {
        release();
        mFirst = 0;
        mSecond = 0;
    }

    int indexOf(CategoryRef category) const
    {
        if (isInline())
            return inlineCategory() == category ? 0 : -1;
        if (mFirst == 0)
            return -1;
        const Entry *data = block();
        for (quint32 i = 0, n = blockCount(); i < n; ++i) {
            if (data[i].category == category)
                return int(i);
        }
        return -1;
    }
    qint64 value(CategoryRef category) const
    {
        if (isInline())
            return inlineCategory() == category ? qint64(mSecond) : 0;
        const int i = indexOf(category);
        return i < 0 ? 0 : block()[i].value;
    }
    qint64 &slot(CategoryRef category)
    {
        const int i = indexOf(category);
        if (i >= 0)
            return valueAt(i);
        append(category, 0);
        return valueAt(size() - 1);
    }
    void add(CategoryRef category, qint64 value) { slot(category) += value; }
    // As add, trying the entry at the hint first: tables combined with
    // each other mostly hold their categories in the same order. A table
    // holds each category once, so a match there is the entry add finds.
    void addHinted(int hint, CategoryRef category, qint64 value)
    {
        if (isInline()) {
            if (inlineCategory() == category) {
                mSecond += quint64(value);
                return;
            }
        } else if (mFirst != 0 && hint >= 0 && quint32(hint) < blockCount()) {
            Entry &entry = block()[hint];
            if (entry.category == category) {
                entry.value += value;
                return;
            }
        }
        add(category, value);
    }
    // Adds every entry of other, each negated.
    void subtractTable(const CategoryTable &other)
    {
        if (&other == this) {
            for (int i = 0, n = size(); i < n; ++i)
                valueAt(i) = 0;
            return;
        }
        if (other.isInline()) {
            addHinted(0, other.inlineCategory(), -qint64(other.mSecond));
            return;
        }
        if (other.mFirst == 0)
            return;
        const Entry *entries = other.block();
        for (quint32 i = 0, n = other.blockCount(); i < n; ++i)
            addHinted(int(i), entries[i].category, -entries[i].value);
    }
    void appendNew(CategoryRef category, qint64 value) { append(category, value); }
    void setHinted(int hint, CategoryRef category, qint64 value)
    {
        if (hint >= 0 && hint < size() && categoryAt(hint) == category)
            valueAt(hint) = value;
        else
            set(category, value);
    }
    void set(CategoryRef category, qint64 value) { slot(category) = value; }

    qint64 sum() const
    {
        if (isInline())
            return qint64(mSecond);
        qint64 total = 0;
        if (mFirst != 0) {
            const Entry *data = block();
            for (quint32 i = 0, n = blockCount(); i < n; ++i)
                total += data[i].value;
        }
        return total;
    }
    bool allZero() const
    {
        if (isInline())
            return mSecond == 0;
        if (mFirst != 0) {
            const Entry *data = block();
            for (quint32 i = 0, n = blockCount(); i < n; ++i) {
                if (data[i].value != 0)
                    return false;
            }
        }
        return true;
    }

    void addTable(const CategoryTable &other)
    {
        if (mFirst == 0) {
            if (&other != this)
                copyFrom(other);
            return;
        }
        if (&other == this) {
            for (int i = 0, n = size(); i < n; ++i)
                valueAt(i) += valueAt(i);
            return;
        }
        if (other.isInline()) {
            addHinted(0, other.inlineCategory(), qint64(other.mSecond));
            return;
        }
        const Entry *entries = other.block();
        for (quint32 i = 0, n = other.blockCount(); i < n; ++i)
            addHinted(int(i), entries[i].category, entries[i].value);
    }

    void transfer(CategoryRef from, CategoryRef to, qint64 n)
    {
        if (from == to)
            return;
        const int i = indexOf(from);
        if (i < 0)
            return;
        const qint64 held = valueAt(i);
        if (n < held) {
            valueAt(i) = held - n;
            add(to, n);
            return;
        }
        moveAll(i, to);
    }
    void moveAllOf(CategoryRef from, CategoryRef to)
    {
        if (from == to)
            return;
        const int i = indexOf(from);
        if (i >= 0)
            moveAll(i, to);
    }

private:
    static_assert(alignof(CategoryObject) >= 2, "the inline tag needs the low address bit");
    static constexpr quintptr InlineTag = 1;

    bool isInline() const { return (mFirst & InlineTag) != 0; }
    CategoryRef inlineCategory() const
    {
        return CategoryRef(reinterpret_cast<const CategoryObject *>(mFirst & ~InlineTag));
    }
    void setInline(CategoryRef category, qint64 value)
    {
        mFirst = reinterpret_cast<quintptr>(category.object()) | InlineTag;
        mSecond = quint64(value);
    }
    Entry *block() const { return reinterpret_cast<Entry *>(mFirst); }
    quint32 blockCount() const { return quint32(mSecond); }
    quint32 blockRoom() const { return quint32(mSecond >> 32); }
    void setBlockCount(quint32 count) { mSecond = (mSecond & ~quint64(0xffffffffu)) | count; }
    void setBlock(Entry *data, quint32 count, quint32 room)
    {
        mFirst = reinterpret_cast<quintptr>(data);
        mSecond = (quint64(room) << 32) | count;
    }
    static Entry *allocate(quint32 room)
    {
        auto *data = static_cast<Entry *>(std::malloc(sizeof(Entry) * room));
        if (!data)
            throw std::bad_alloc();
        return data;
    }
    CategoryRef categoryAt(int i) const
    {
        return isInline() ? inlineCategory() : block()[i].category;
    }
    qint64 &valueAt(int i)
    {
        if (isInline())
            return *reinterpret_cast<qint64 *>(&mSecond);
        return block()[i].value;
    }
    void release()
    {
        if (mFirst != 0 && !isInline())
            std::free(block());
    }
    // This table is empty or released.
    void copyFrom(const CategoryTable &other)
    {
        if (other.mFirst == 0 || other.isInline()) {
            mFirst = other.mFirst;
            mSecond = other.mSecond;
            return;
        }
        const quint32 count = other.blockCount();
        Entry *data = allocate(count);
        std::memcpy(static_cast<void *>(data), other.block(), sizeof(Entry) * count);
        setBlock(data, count, count);
    }

    void append(CategoryRef category, qint64 value)
    {
        if (mFirst == 0) {
            setInline(category, value);
            return;
        }
        if (isInline()) {
            Entry *data = allocate(2);
            data[0] = Entry {inlineCategory(), qint64(mSecond)};
            data[1] = Entry {category, value};
            setBlock(data, 2, 2);
            return;
        }
        const quint32 count = blockCount();
        if (count == blockRoom()) {
            const quint32 room = count * 2;
            auto *data = static_cast<Entry *>(std::realloc(block(), sizeof(Entry) * room));
            if (!data)
                throw std::bad_alloc();
            setBlock(data, count, room);
        }
        block()[count] = Entry {category, value};
        setBlockCount(count + 1);
    }

    void moveAll(int i, CategoryRef to)
    {
        const int j = indexOf(to);
        if (j >= 0) {
            valueAt(j) += valueAt(i);
            removeAt(i);
        } else if (isInline()) {
            setInline(to, qint64(mSecond));
        } else {
            block()[i].category = to;
        }
    }

    // The entries after it move up one place; a table left with one entry
    // holds it inline again, one left with none is empty.
    void removeAt(int i)
    {
        if (isInline()) {
            mFirst = 0;
            mSecond = 0;
            return;
        }
        Entry *data = block();
        const quint32 count = blockCount();
        std::memmove(static_cast<void *>(data + i), data + i + 1,
                     sizeof(Entry) * (count - quint32(i) - 1));
        if (count - 1 > 1) {
            setBlockCount(count - 1);
            return;
        }
        const Entry left = data[0];
        std::free(data);
        mFirst = 0;
        mSecond = 0;
        if (count - 1 == 1)
            setInline(left.category, left.value);
    }

    quintptr mFirst = 0;
    quint64 mSecond = 0;
};

static_assert(sizeof(CategoryTable<qint64>) == 2 * sizeof(void *),
              "hit-count tables are held per node and sample: two words, their one entry inline");
