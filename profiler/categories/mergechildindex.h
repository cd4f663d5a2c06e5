#pragma once

#include "common/utils/position.h"

#include <QString>

#include <cstddef>
#include <vector>

// What a merge knows a sample frame by when it looks for the child it
// merges into: the addresses of its position's function and file texts'
// shared data (a profile's names are interned, so the frames of one call
// path in many samples share them), its line, column, address and kind.
// Frames of equal identities have equal positions; frames of equal
// positions but other text addresses only miss and are searched for. The
// texts must stay alive while an identity is used.
struct FrameIdentity
{
    const void *function;
    const void *file;
    qint32 line;
    qint32 column;
    unsigned long long address;
    qint32 kind;

    static FrameIdentity of(const Position &position, int kind)
    {
        return FrameIdentity {textIdentity(position.function),
                              textIdentity(position.file.toString()),
                              position.line,
                              position.column,
                              position.address,
                              kind};
    }
    // The address of a text's shared data, read from the string itself:
    // the data's own memory, which its characters would need, is not
    // touched.
    static const void *textIdentity(const QString &text)
    {
        return const_cast<QString &>(text).data_ptr();
    }
    static quint64 mix(quint64 h, quint64 v)
    {
        return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
    static quint64 finish(quint64 h)
    {
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 32;
        return h;
    }
    // Mixed into a hash begun with `seed`.
    quint64 hash(quint64 seed = 0) const
    {
        quint64 h = mix(seed, quint64(quintptr(function)));
        h = mix(h, quint64(quintptr(file)));
        h = mix(h, (quint64(quint32(line)) << 32) | quint32(column));
        h = mix(h, address);
        h = mix(h, quint64(kind));
        return finish(h);
    }
    friend bool operator==(const FrameIdentity &a, const FrameIdentity &b)
    {
        return a.function == b.function && a.line == b.line && a.file == b.file
            && a.column == b.column && a.address == b.address && a.kind == b.kind;
    }
};

// The answers a merge's child searches gave, found again by the identity of
// the sample frame's position: a merged node's children are searched for
// every frame of every sample, and a profile's names are interned, so the
// frames of one call path in many samples share their texts. A key holds
// the parent, the addresses of the frame's function and file texts, its
// line, column, address and kind; the texts are kept alive here, so an
// address stands for one text while the index lives. Only children found
// are kept: a search finds the first matching child, and children are only
// appended while merging, so a child found stays the answer until some
// child's kind changes, when the whole index is cleared.
template<typename Node> class MergeChildIndex
{
public:
    // The fewest children of a parent whose searches are worth keeping.
    static constexpr int wideFrom = 8;

    // The child the search gave for this parent and frame, or null.
    Node *find(const void *parent, const Position &position, int kind) const
    {
        if (mEntries.empty())
            return nullptr;
        const Key key = keyOf(parent, position, kind);
        for (size_t i = slotOf(key);; i = (i + 1) & (mEntries.size() - 1)) {
            const Entry &entry = mEntries[i];
            if (!entry.child)
                return nullptr;
            if (entry.key == key)
                return entry.child;
        }
    }
    // What the search gave for a frame not found here.
    void insert(const void *parent, const Position &position, int kind, Node *child)
    {
        if (!child)
            return;
        if (2 * (mCount + 1) > mEntries.size())
            grow();
        mPinned.push_back(position.function);
        mPinned.push_back(position.file.toString());
        place(Entry {keyOf(parent, position, kind), child});
        ++mCount;
    }
    void clear()
    {
        mEntries.clear();
        mCount = 0;
        mPinned.clear();
    }

private:
    struct Key
    {
        const void *parent;
        FrameIdentity frame;
        friend bool operator==(const Key &a, const Key &b)
        {
            return a.parent == b.parent && a.frame == b.frame;
        }
    };
    struct Entry
    {
        Key key;
        Node *child = nullptr;
    };

    static Key keyOf(const void *parent, const Position &position, int kind)
    {
        return Key {parent, FrameIdentity::of(position, kind)};
    }
    size_t slotOf(const Key &key) const
    {
        return size_t(key.frame.hash(quint64(quintptr(key.parent)))) & (mEntries.size() - 1);
    }
    void place(const Entry &entry)
    {
        size_t i = slotOf(entry.key);
        while (mEntries[i].child)
            i = (i + 1) & (mEntries.size() - 1);
        mEntries[i] = entry;
    }
    void grow()
    {
        std::vector<Entry> old;
        old.swap(mEntries);
        mEntries.resize(old.empty() ? 1024 : 2 * old.size());
        for (const Entry &entry : old) {
            if (entry.child)
                place(entry);
        }
    }

    std::vector<Entry> mEntries;
    size_t mCount = 0;
    // The texts whose addresses the keys hold.
    std::vector<QString> mPinned;
};
