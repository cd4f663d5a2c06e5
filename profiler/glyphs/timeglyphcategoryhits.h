#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QList>
#include <QMap>
#include <QVector>

#include <algorithm>

// One sample's hits by category, as one array sorted by category (the order
// of a QMap keyed by category, so every walk and every sum runs in the same
// order as over such a map). A glyph holds one per sample and painting
// walks millions of them: a tree of nodes per sample costs a cache miss per
// category, while a few entries kept in the record itself cost none. The
// interface is the subset of QMap's that glyph code uses; unlike a map's, a
// reference to a value lasts only until the next insertion or removal.
class TimeGlyphCategoryHits
{
public:
    struct Entry
    {
        CategoryRef category;
        float hits;
    };

    class const_iterator
    {
    public:
        const_iterator() = default;
        explicit const_iterator(const Entry *entry)
            : mEntry(entry)
        {
        }
        CategoryRef key() const { return mEntry->category; }
        const float &value() const { return mEntry->hits; }
        const float &operator*() const { return mEntry->hits; }
        const_iterator &operator++()
        {
            ++mEntry;
            return *this;
        }
        const_iterator &operator--()
        {
            --mEntry;
            return *this;
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.mEntry == b.mEntry; }
        friend bool operator!=(const_iterator a, const_iterator b) { return a.mEntry != b.mEntry; }

    private:
        const Entry *mEntry = nullptr;
    };

    class iterator
    {
    public:
        iterator() = default;
        explicit iterator(Entry *entry)
            : mEntry(entry)
        {
        }
        CategoryRef key() const { return mEntry->category; }
        float &value() const { return mEntry->hits; }
        float &operator*() const { return mEntry->hits; }
        iterator &operator++()
        {
            ++mEntry;
            return *this;
        }
        iterator &operator--()
        {
            --mEntry;
            return *this;
        }
        operator const_iterator() const { return const_iterator(mEntry); }
        friend bool operator==(iterator a, iterator b) { return a.mEntry == b.mEntry; }
        friend bool operator!=(iterator a, iterator b) { return a.mEntry != b.mEntry; }

    private:
        Entry *mEntry = nullptr;
    };

    TimeGlyphCategoryHits() = default;
    // The display read-outs of hit counts come as maps; they are already in
    // order.
    TimeGlyphCategoryHits(const QMap<CategoryRef, float> &map)
    {
        reserve(map.size());
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            appendInOrder(it.key(), it.value());
    }

    int size() const { return mSize; }
    int count() const { return mSize; }
    bool isEmpty() const { return mSize == 0; }
    void clear()
    {
        mSize = 0;
        mMore.clear();
    }

    // Replaces the entries with these, their categories ascending and
    // unique: a read-out made in order.
    void assignAscending(const Entry *entries, int count)
    {
        clear();
        reserve(count);
        for (int i = 0; i < count; ++i)
            appendInOrder(entries[i].category, entries[i].hits);
    }

    // Adds each of the other table's hits to this one's of the same
    // category, a missing category starting at 0: what `(*this)[c] += v`
    // gives for each of its entries. Records of one glyph mostly hold the
    // same categories, and then one pass over both tables does it.
    void addFrom(const TimeGlyphCategoryHits &other)
    {
        if (&other == this) {
            const TimeGlyphCategoryHits copy = other;
            addFrom(copy);
            return;
        }
        const Entry *in = other.entries();
        const int count = other.mSize;
        const Entry *own = entries();
        int at = 0;
        for (int i = 0; i < count; ++i, ++at) {
            while (at < mSize && own[at].category < in[i].category)
                ++at;
            if (at == mSize || own[at].category != in[i].category) {
                for (int k = 0; k < count; ++k)
                    entryFor(in[k].category)->hits += in[k].hits;
                return;
            }
        }
        if (count == 0)
            return;
        Entry *out = mutableEntries();
        at = 0;
        for (int i = 0; i < count; ++i, ++at) {
            while (out[at].category < in[i].category)
                ++at;
            out[at].hits += in[i].hits;
        }
    }

    bool contains(CategoryRef category) const { return findEntry(category) != nullptr; }
    float value(CategoryRef category, float defaultValue = 0.0f) const
    {
        const Entry *entry = findEntry(category);
        return entry ? entry->hits : defaultValue;
    }
    float operator[](CategoryRef category) const { return value(category); }
    // Inserts the category with no hits when it is missing.
    float &operator[](CategoryRef category) { return entryFor(category)->hits; }
    iterator insert(CategoryRef category, float hits)
    {
        Entry *entry = entryFor(category);
        entry->hits = hits;
        return iterator(entry);
    }
    int remove(CategoryRef category)
    {
        const Entry *entry = findEntry(category);
        if (!entry)
            return 0;
        const int at = int(entry - entries());
        if (inlined()) {
            std::copy(mInline + at + 1, mInline + mSize, mInline + at);
        } else {
            mMore.remove(at);
            if (mMore.size() <= InlineCount) {
                std::copy(mMore.constBegin(), mMore.constEnd(), mInline);
                mMore.clear();
            }
        }
        --mSize;
        return 1;
    }

    QList<CategoryRef> keys() const
    {
        QList<CategoryRef> result;
        result.reserve(mSize);
        for (auto it = constBegin(); it != constEnd(); ++it)
            result.append(it.key());
        return result;
    }
    QList<float> values() const
    {
        QList<float> result;
        result.reserve(mSize);
        for (auto it = constBegin(); it != constEnd(); ++it)
            result.append(it.value());
        return result;
    }
    QMap<CategoryRef, float> toMap() const
    {
        QMap<CategoryRef, float> map;
        for (auto it = constBegin(); it != constEnd(); ++it)
            map.insert(map.constEnd(), it.key(), it.value());
        return map;
    }

    const_iterator constBegin() const { return const_iterator(entries()); }
    const_iterator constEnd() const { return const_iterator(entries() + mSize); }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return constEnd(); }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    iterator begin() { return iterator(mutableEntries()); }
    iterator end() { return iterator(mutableEntries() + mSize); }
    const_iterator constFind(CategoryRef category) const
    {
        const Entry *entry = findEntry(category);
        return entry ? const_iterator(entry) : constEnd();
    }

    // The entries in order, for walks that want plain pointers.
    const Entry *entries() const { return inlined() ? mInline : mMore.constData(); }

    friend bool operator==(const TimeGlyphCategoryHits &a, const TimeGlyphCategoryHits &b)
    {
        if (a.mSize != b.mSize)
            return false;
        const Entry *x = a.entries();
        const Entry *y = b.entries();
        for (int i = 0; i < a.mSize; ++i) {
            if (x[i].category != y[i].category || !(x[i].hits == y[i].hits))
                return false;
        }
        return true;
    }
    friend bool operator!=(const TimeGlyphCategoryHits &a, const TimeGlyphCategoryHits &b)
    {
        return !(a == b);
    }

private:
    // Most samples hold a few categories: those stay inside the record, so
    // a walk over a glyph's samples reads one block of memory. More move to
    // a shared array.
    static constexpr int InlineCount = 3;

    bool inlined() const { return mSize <= InlineCount; }
    Entry *mutableEntries() { return inlined() ? mInline : mMore.data(); }

    void reserve(int count)
    {
        if (count > InlineCount)
            mMore.reserve(count);
    }
    // Appends a category above every one held.
    void appendInOrder(CategoryRef category, float hits)
    {
        if (mSize < InlineCount) {
            mInline[mSize++] = Entry {category, hits};
            return;
        }
        if (mSize == InlineCount)
            spill();
        mMore.append(Entry {category, hits});
        ++mSize;
    }
    // Moves the inline entries to the shared array.
    void spill()
    {
        mMore.clear();
        mMore.reserve(InlineCount * 2);
        for (int i = 0; i < mSize; ++i)
            mMore.append(mInline[i]);
    }

    const Entry *findEntry(CategoryRef category) const
    {
        const Entry *entry = entries();
        const Entry *last = entry + mSize;
        if (mSize > 16) {
            entry = std::lower_bound(entry, last, category, [](const Entry &e, CategoryRef key) {
                return e.category < key;
            });
        } else {
            // A straight scan beats a binary search over a handful.
            while (entry != last && entry->category < category)
                ++entry;
        }
        return entry != last && entry->category == category ? entry : nullptr;
    }
    // The entry of the category, inserted without hits when missing.
    Entry *entryFor(CategoryRef category)
    {
        if (const Entry *found = findEntry(category)) {
            // The index first: a shared array moves when it detaches.
            const qptrdiff at = found - entries();
            return mutableEntries() + at;
        }
        const Entry *first = entries();
        const int at = int(std::lower_bound(first, first + mSize, category,
                                            [](const Entry &e, CategoryRef key) {
                                                return e.category < key;
                                            })
                           - first);
        if (mSize < InlineCount) {
            std::copy_backward(mInline + at, mInline + mSize, mInline + mSize + 1);
            mInline[at] = Entry {category, 0.0f};
            ++mSize;
            return mInline + at;
        }
        if (mSize == InlineCount)
            spill();
        mMore.insert(at, Entry {category, 0.0f});
        ++mSize;
        return mMore.data() + at;
    }

    Entry mInline[InlineCount] {};
    int mSize = 0;
    // All the entries once there are more than fit inline; empty otherwise.
    QVector<Entry> mMore;
};
