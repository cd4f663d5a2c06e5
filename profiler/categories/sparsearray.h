#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <new>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Whether an element of a sparse array counts as empty; types that say so
// through isEmpty() need nothing more, others specialise this.
template<typename T>
struct SparseArrayElement
{
    static bool isEmpty(const T &element) { return element.isEmpty(); }
};

void sparseArrayIndexWarning(const char *operation, int index, int size);

// Arrays of element types whose SparseArrayElement says `stamped = true`
// carry a content stamp, for caches of values computed from the whole
// array (a glyph's layout for painting); others carry nothing.
template<typename T, typename = void>
struct SparseArrayStamped : std::false_type
{
};
template<typename T>
struct SparseArrayStamped<T, std::void_t<decltype(SparseArrayElement<T>::stamped)>>
    : std::integral_constant<bool, SparseArrayElement<T>::stamped>
{
};

// Arrays without a stamp carry nothing.
template<bool Stamped>
class SparseArrayStamp
{
};

template<>
class SparseArrayStamp<true>
{
public:
    // The same number, never 0, while nothing changes the array (a copy
    // shares it), and one never given before after any change. A reference
    // to an element, kept while a stamp is taken and written later, is
    // not seen.
    quint64 contentStamp() const
    {
        quint64 stamp = mStamp.load(std::memory_order_relaxed);
        if (stamp != 0)
            return stamp;
        static std::atomic<quint64> next {1};
        const quint64 fresh = next.fetch_add(1, std::memory_order_relaxed);
        // Another thread may have stamped it first: both stamps stand for
        // the same elements, and the first stays.
        return mStamp.compare_exchange_strong(stamp, fresh, std::memory_order_relaxed) ? fresh
                                                                                      : stamp;
    }

protected:
    SparseArrayStamp() = default;
    SparseArrayStamp(const SparseArrayStamp &other)
        : mStamp(other.mStamp.load(std::memory_order_relaxed))
        , mLog(other.mLog ? new WriteLog(*other.mLog) : nullptr)
    {
    }
    SparseArrayStamp(SparseArrayStamp &&other) noexcept
        : mStamp(other.mStamp.exchange(0, std::memory_order_relaxed))
        , mLog(std::move(other.mLog))
    {
    }
    SparseArrayStamp &operator=(const SparseArrayStamp &other)
    {
        mStamp.store(other.mStamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
        mLog.reset(other.mLog ? new WriteLog(*other.mLog) : nullptr);
        return *this;
    }
    SparseArrayStamp &operator=(SparseArrayStamp &&other) noexcept
    {
        mStamp.store(other.mStamp.exchange(0, std::memory_order_relaxed),
                     std::memory_order_relaxed);
        mLog = std::move(other.mLog);
        return *this;
    }
    void resetStamp()
    {
        mStamp.store(0, std::memory_order_relaxed);
        if (mLog)
            mLog.reset();
    }
    // A change through findOrInsert, which writes the element at the index
    // only (and makes empty ones): logged while nothing else changes the
    // array, from the first such change after a stamp was taken.
    void logElementWrite(qint32 index)
    {
        const quint64 stamp = mStamp.load(std::memory_order_relaxed);
        if (stamp != 0) {
            mStamp.store(0, std::memory_order_relaxed);
            if (!mLog)
                mLog.reset(new WriteLog);
            if (mLog->marks.size() == WriteLog::Most) {
                mLog.reset();
                return;
            }
            mLog->marks.push_back({stamp, mLog->indices.size()});
        }
        // No log: changed otherwise since the last stamp.
        if (!mLog)
            return;
        if (mLog->indices.size() == WriteLog::Most) {
            mLog.reset();
            return;
        }
        mLog->indices.push_back(index);
    }

public:
    // The indices given to findOrInsert since the content had the stamp,
    // when nothing else changed the array since: a cache of the whole array
    // made at that stamp need look at those elements only. They may repeat
    // and lie outside the array. False when that is not known.
    bool writesSince(quint64 stamp, const qint32 *&indices, size_t &count) const
    {
        if (stamp != 0 && mStamp.load(std::memory_order_relaxed) == stamp) {
            indices = nullptr;
            count = 0;
            return true;
        }
        if (!mLog || stamp == 0)
            return false;
        for (auto mark = mLog->marks.rbegin(); mark != mLog->marks.rend(); ++mark) {
            if (mark->first == stamp) {
                indices = mLog->indices.data() + mark->second;
                count = mLog->indices.size() - mark->second;
                return true;
            }
        }
        return false;
    }

private:
    struct WriteLog
    {
        // Past this many, what changed is no longer told.
        static constexpr size_t Most = 16384;
        // The stamps taken between the writes, each with the number of
        // writes before it.
        std::vector<std::pair<quint64, size_t>> marks;
        std::vector<qint32> indices;
    };

    mutable std::atomic<quint64> mStamp {0};
    // Made on the first write through findOrInsert after a stamp was taken,
    // dropped by any other change.
    std::unique_ptr<WriteLog> mLog;
};

// Whether elements may be moved to other memory by copying their bytes,
// the old bytes then dropped without a destructor: plain data, and types
// that say so to Qt (Q_MOVABLE_TYPE).
template<typename T>
struct SparseArrayRelocatable
    : std::integral_constant<bool, std::is_trivially_copyable<T>::value
                                       || QTypeInfo<T>::isRelocatable>
{
};

// Pages of their own for the large blocks of sparse runs (sparsearray.cpp);
// elsewhere the heap's blocks serve.
struct SparseRunMapping
{
// Under the address sanitizer every block comes from the heap, where the
// leak checker sees it.
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
    static constexpr bool available = true;
#else
    static constexpr bool available = false;
#endif
    // Null when the system gives no memory.
    static void *map(size_t bytes);
    static void *remap(void *data, size_t bytes, size_t newBytes);
    static void unmap(void *data, size_t bytes);
    // Makes the pages that hold the bytes ready for writing, so that the
    // first writes take no page faults; nothing when the system cannot.
    // Only where blocks have pages of their own (available): heap blocks
    // have no pages of theirs to make.
    static void prepare(void *data, size_t bytes);
};

// The elements of one run: a vector's interface (what the runs and their
// readers use) over one block of memory. Elements that may be moved by
// their bytes grow by realloc, which leaves a large block's pages where
// they are (the kernel moves the mapping) instead of copying every element
// into fresh pages for each doubling: filling a long run in order then
// costs what writing its elements once does. Room grows as a vector's
// does: reserve and shrink_to_fit give exactly what they ask, growing past
// the room gives at least twice the elements.
template<typename T>
class SparseRunElements
{
public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T *;
    using const_iterator = const T *;

    SparseRunElements() = default;
    SparseRunElements(const SparseRunElements &other)
    {
        if (other.mSize == 0)
            return;
        mData = allocate(other.mSize);
        mCapacity = mReady = other.mSize;
        std::uninitialized_copy(other.begin(), other.end(), mData);
        mSize = other.mSize;
    }
    SparseRunElements(SparseRunElements &&other) noexcept
        : mData(other.mData)
        , mSize(other.mSize)
        , mCapacity(other.mCapacity)
        , mReady(other.mReady)
    {
        other.mData = nullptr;
        other.mSize = other.mCapacity = other.mReady = 0;
    }
    SparseRunElements &operator=(const SparseRunElements &other)
    {
        if (&other != this) {
            SparseRunElements copy(other);
            swap(copy);
        }
        return *this;
    }
    // Inserting a run moves every run after it by this: kept to a few
    // word copies when the target was moved from already.
    SparseRunElements &operator=(SparseRunElements &&other) noexcept
    {
        if (&other != this) {
            if (mData) {
                destroy(mData, mData + mSize);
                release(mData, mCapacity);
            }
            mData = other.mData;
            mSize = other.mSize;
            mCapacity = other.mCapacity;
            mReady = other.mReady;
            other.mData = nullptr;
            other.mSize = other.mCapacity = other.mReady = 0;
        }
        return *this;
    }
    ~SparseRunElements()
    {
        if (mData) {
            destroy(mData, mData + mSize);
            release(mData, mCapacity);
        }
    }
    void swap(SparseRunElements &other) noexcept
    {
        std::swap(mData, other.mData);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mReady, other.mReady);
    }

    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }
    T *data() { return mData; }
    const T *data() const { return mData; }
    T &operator[](size_t i) { return mData[i]; }
    const T &operator[](size_t i) const { return mData[i]; }
    T *begin() { return mData; }
    T *end() { return mData + mSize; }
    const T *begin() const { return mData; }
    const T *end() const { return mData + mSize; }
    T &front() { return mData[0]; }
    const T &front() const { return mData[0]; }
    T &back() { return mData[mSize - 1]; }
    const T &back() const { return mData[mSize - 1]; }

    void reserve(size_t room)
    {
        if (room > mCapacity)
            moveTo(room);
    }
    void shrink_to_fit()
    {
        if (mCapacity > mSize)
            moveTo(mSize);
    }
    void clear()
    {
        destroy(mData, mData + mSize);
        mSize = 0;
    }
    // Grows with value-initialised elements, or cuts.
    void resize(size_t size)
    {
        if (size <= mSize) {
            destroy(mData + size, mData + mSize);
            mSize = size;
            return;
        }
        if (size > mCapacity)
            moveTo(grownRoom(size - mSize));
        for (T *p = mData + mSize, *stop = mData + size; p != stop; ++p)
            new (p) T();
        mSize = size;
    }
    template<typename... Args>
    T &emplace_back(Args &&...args)
    {
        if (mSize == mCapacity)
            moveTo(grownRoom(1));
        // Elements made otherwise (resize, insert) may reach past mReady.
        if (mSize >= mReady)
            makeReady();
        T *p = new (mData + mSize) T(std::forward<Args>(args)...);
        ++mSize;
        return *p;
    }
    // Room for the next element whose memory is ready for writing.
    bool hasRoom() const { return mSize < mReady; }
    // An empty element at the end, where hasRoom() says there is room;
    // `at` is the size, as the caller knows it. Writes in order append at
    // an index they hold already: the element's place and the new size
    // follow from it, not from the size read back from memory, so that
    // one append does not wait for the last one's write.
    T &appendInRoom(size_t at)
    {
        Q_ASSERT(at == mSize && mSize < mReady);
        T *p = new (mData + at) T();
        mSize = at + 1;
        return *p;
    }
    void push_back(const T &element) { emplace_back(element); }
    void push_back(T &&element) { emplace_back(std::move(element)); }
    // Appends the range; only the end is a place to insert at.
    template<typename Iterator>
    T *insert(const T *at, Iterator first, Iterator last)
    {
        Q_ASSERT(at == end());
        Q_UNUSED(at);
        const size_t offset = mSize;
        const size_t count = size_t(std::distance(first, last));
        if (mSize + count > mCapacity)
            moveTo(grownRoom(count));
        for (T *p = mData + mSize; first != last; ++first, ++p, ++mSize)
            new (p) T(*first);
        return mData + offset;
    }

private:
    static constexpr bool Relocatable = SparseArrayRelocatable<T>::value;

    // As a vector grows: by the elements added, but at least doubling.
    size_t grownRoom(size_t added) const { return mSize + std::max(mSize, added); }
    // Large blocks of movable elements are mapped pages of their own, so
    // that growing one remaps its pages whatever the heap's own policy for
    // large blocks has become (it copies blocks below a threshold that
    // rises as large blocks are freed).
    static constexpr size_t MappedBytes = size_t(1) << 20;
    static bool mapped(size_t room)
    {
        return SparseRunMapping::available && Relocatable && sizeof(T) * room >= MappedBytes;
    }
    static T *allocate(size_t room)
    {
        void *data = mapped(room) ? SparseRunMapping::map(sizeof(T) * room)
                                  : std::malloc(sizeof(T) * room);
        if (!data)
            throw std::bad_alloc();
        return static_cast<T *>(data);
    }
    static void release(T *data, size_t room)
    {
        if (data && mapped(room))
            SparseRunMapping::unmap(data, sizeof(T) * room);
        else
            std::free(data);
    }
    static void destroy(T *first, T *last)
    {
        if constexpr (!std::is_trivially_destructible<T>::value) {
            for (; first != last; ++first)
                first->~T();
        }
    }
    // Exactly this much room, the elements kept.
    void moveTo(size_t room)
    {
        if (room == 0) {
            release(mData, mCapacity);
            mData = nullptr;
            mCapacity = mReady = 0;
            return;
        }
        if constexpr (Relocatable) {
            void *data;
            const bool from = mData && mapped(mCapacity);
            const bool to = mapped(room);
            if (!from && !to) {
                data = std::realloc(static_cast<void *>(mData), sizeof(T) * room);
            } else if (from && to) {
                data = SparseRunMapping::remap(mData, sizeof(T) * mCapacity, sizeof(T) * room);
            } else {
                data = to ? SparseRunMapping::map(sizeof(T) * room) : std::malloc(sizeof(T) * room);
                if (data) {
                    if (mSize)
                        std::memcpy(data, static_cast<const void *>(mData), sizeof(T) * mSize);
                    release(mData, mCapacity);
                }
            }
            if (!data)
                throw std::bad_alloc();
            mData = static_cast<T *>(data);
        } else {
            T *data = allocate(room);
            T *to = data;
            for (T *from = mData, *stop = mData + mSize; from != stop; ++from, ++to) {
                new (to) T(std::move(*from));
                from->~T();
            }
            release(mData, mCapacity);
            mData = data;
        }
        mCapacity = room;
        mReady = mapped(room) ? std::min(mSize, room) : room;
    }

    // The pages of a mapped block are made ahead of the elements appended
    // in order, a stretch at a time: making many pages in one call costs
    // much less than taking a fault on each as it is first written, and a
    // stretch is soon filled. Beyond mReady the pages may not be made yet;
    // heap blocks are ready to their end.
    static constexpr size_t ReadyBytes = size_t(512) << 10;
    void makeReady()
    {
        const size_t ready = mapped(mCapacity)
            ? std::min(mCapacity, mSize + std::max<size_t>(1, ReadyBytes / sizeof(T)))
            : mCapacity;
        if constexpr (SparseRunMapping::available) {
            if (ready > mSize && mapped(mCapacity))
                SparseRunMapping::prepare(mData + mSize, sizeof(T) * (ready - mSize));
        }
        mReady = ready;
    }

    T *mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
    size_t mReady = 0;
};

// Per-sample values over a fixed number of indices (sample numbers) that
// stores only runs of consecutive indices ever written. Most call-tree nodes
// are active in a few stretches of samples, so runs stay few and small;
// model construction writes in increasing order, which takes the last-run
// fast path. Touching runs are never merged. An index outside the array is
// refused with a diagnostic and handed a scratch element, never written.
template<typename T>
class SparseArray : public SparseArrayStamp<SparseArrayStamped<T>::value>
{
public:
    struct Run
    {
        qint32 start = 0;
        SparseRunElements<T> elements;
        qint32 lastIndex() const { return start + qint32(elements.size()) - 1; }
    };

    class ConstIterator
    {
    public:
        ConstIterator() = default;

        // INT_MAX at the end.
        qint32 index() const
        {
            if (!mArray || mRun >= mArray->mRuns.size())
                return INT_MAX;
            return mArray->mRuns[mRun].start + qint32(mElement);
        }
        const T &operator*() const { return mArray->mRuns[mRun].elements[mElement]; }
        const T *operator->() const { return &**this; }
        ConstIterator &operator++()
        {
            // The next element of the same run, when it is not empty, is
            // found inline: walks over dense runs take this step.
            const auto &runs = mArray->mRuns;
            if (mRun < runs.size()) {
                const auto &elements = runs[mRun].elements;
                if (++mElement < elements.size()
                    && !SparseArrayElement<T>::isEmpty(elements[mElement]))
                    return *this;
            } else {
                ++mElement;
            }
            skipEmpty();
            return *this;
        }
        // Elements from this one to the end of its run, this one included.
        qint32 remainingInRun() const
        {
            if (!mArray || mRun >= mArray->mRuns.size())
                return 0;
            return qint32(mArray->mRuns[mRun].elements.size() - mElement);
        }
        friend bool operator==(const ConstIterator &a, const ConstIterator &b)
        {
            if (a.mRun != b.mRun)
                return false;
            return a.atEnd() == b.atEnd() && (a.atEnd() || a.mElement == b.mElement);
        }
        friend bool operator!=(const ConstIterator &a, const ConstIterator &b) { return !(a == b); }

    private:
        friend class SparseArray;
        ConstIterator(const SparseArray *array, size_t run, size_t element)
            : mArray(array)
            , mRun(run)
            , mElement(element)
        {
            skipEmpty();
        }
        bool atEnd() const { return !mArray || mRun >= mArray->mRuns.size(); }
        void skipEmpty()
        {
            const auto &runs = mArray->mRuns;
            while (mRun < runs.size()) {
                const auto &elements = runs[mRun].elements;
                while (mElement < elements.size()) {
                    if (!SparseArrayElement<T>::isEmpty(elements[mElement]))
                        return;
                    ++mElement;
                }
                ++mRun;
                mElement = 0;
            }
        }

        const SparseArray *mArray = nullptr;
        size_t mRun = 0;
        size_t mElement = 0;
    };

    // A write cursor that follows the non-empty elements of another array
    // (of any element type), creating destination elements as needed. It is
    // valid while nothing but itself changes the destination's runs; its
    // targets never decrease.
    class Cursor
    {
    public:
        Cursor(SparseArray &array, qint32 offset)
            : mOffset(offset)
            , mArray(array)
        {
            mArray.touchContent();
        }

        template<typename Iterator>
        void seek(const Iterator &source)
        {
            mArray.touchContent();
            const qint64 target = qint64(source.index()) - mOffset;
            // Inline when the target lies ahead within the run the cursor
            // stands in, as it does for every element of a dense walk but
            // the first of each run.
            if (mElement && target >= mIndex && target < mArray.mSize
                && target - mIndex < mRunEnd - mElement) {
                mElement += target - mIndex;
                mIndex = qint32(target);
                return;
            }
            seekFar(source, target);
        }

        T &element() const { return *mElement; }
        T &operator*() const { return *mElement; }
        T *operator->() const { return mElement; }
        qint32 index() const { return mIndex; }

    private:
        template<typename Iterator>
        Q_NEVER_INLINE void seekFar(const Iterator &source, qint64 target)
        {
            if (target < 0 || target >= mArray.mSize) {
                sparseArrayIndexWarning("SparseArray::Cursor::seek", int(target), mArray.mSize);
                standOnScratch();
                return;
            }
            const qint32 t = qint32(target);
            if (mIndex > t) {
                // Going back would land on the wrong element: search afresh.
                sparseArrayIndexWarning("SparseArray::Cursor::seek backwards", t, mArray.mSize);
                mElement = mRunEnd = nullptr;
                mRun = 0;
                mIndex = -1;
            }
            while (mIndex < t && mElement != mRunEnd) {
                ++mElement;
                ++mIndex;
            }
            if (mIndex == t && mElement != mRunEnd)
                return;

            auto &runs = mArray.mRuns;
            size_t position;
            if (mRun < runs.size() && runs[mRun].start <= t) {
                position = runs[mRun].lastIndex() >= t ? mRun
                                                       : mArray.firstEndingAtOrAfter(t, mRun + 1);
            } else {
                position = mArray.firstEndingAtOrAfter(t, 0);
            }
            if (position < runs.size() && runs[position].start <= t) {
                mRun = position;
                standAt(t);
                return;
            }
            qint64 count = source.remainingInRun();
            if (position < runs.size())
                count = std::min<qint64>(count, runs[position].start - t);
            count = std::max<qint64>(1, std::min<qint64>(count, mArray.mSize - t));
            Run run;
            run.start = t;
            run.elements.resize(size_t(count));
            runs.insert(runs.begin() + qptrdiff(position), std::move(run));
            mRun = position;
            standAt(t);
        }

        void standAt(qint32 t)
        {
            Run &run = mArray.mRuns[mRun];
            mElement = run.elements.data() + (t - run.start);
            mRunEnd = run.elements.data() + run.elements.size();
            mIndex = t;
        }
        void standOnScratch()
        {
            mElement = &mArray.mScratch.fresh();
            mRunEnd = mElement;
        }

        T *mElement = nullptr;
        T *mRunEnd = nullptr;
        qint32 mIndex = -1;
        qint32 mOffset;
        SparseArray &mArray;
        size_t mRun = 0;
    };

    explicit SparseArray(qint32 size = 0)
        : mSize(std::max(size, 0))
    {
    }

    qint32 size() const { return mSize; }
    const std::vector<Run> &runs() const { return mRuns; }
    const T &emptyElement() const { return empty(); }

    // Growing changes only the size; shrinking cuts the runs at it.
    void resize(qint32 size)
    {
        this->touchContent();
        if (size < 0) {
            sparseArrayIndexWarning("SparseArray::resize", size, mSize);
            size = 0;
        }
        if (size < mSize) {
            for (size_t i = 0; i < mRuns.size(); ++i) {
                if (mRuns[i].start >= size) {
                    mRuns.erase(mRuns.begin() + qptrdiff(i), mRuns.end());
                    break;
                }
                if (mRuns[i].lastIndex() >= size)
                    mRuns[i].elements.resize(size_t(size - mRuns[i].start));
            }
        }
        mSize = size;
    }
    void clear()
    {
        this->touchContent();
        mRuns.clear();
    }
    // Gives back the room that runs hold beyond their elements (a run that
    // stopped growing before the end keeps up to as much again), and that
    // of the run list.
    void squeeze()
    {
        for (Run &run : mRuns) {
            if (run.elements.capacity() > run.elements.size())
                run.elements.shrink_to_fit();
        }
        if (mRuns.capacity() > mRuns.size())
            mRuns.shrink_to_fit();
    }

    // For an array without runs that many sparse arrays will fold into:
    // one run of empty elements over every index, made at once, so that
    // the folds find their room instead of joining runs for each other.
    // Reads as before (empty elements are skipped); an array with runs is
    // left as it is.
    void coverAllIndices()
    {
        if (!mRuns.empty() || mSize <= 0)
            return;
        this->touchContent();
        Run run;
        run.start = 0;
        run.elements.resize(size_t(mSize));
        mRuns.push_back(std::move(run));
    }

    // The element at the index, created empty when no run covers it. A
    // missing index right after a run (or one further) extends it, up to
    // index + hint but never into the next run; any other starts a run.
    T &findOrInsert(qint32 index, qint32 hint = -1)
    {
        this->touchElement(index);
        // Inline for the writes in order that build the arrays: the next
        // index while the last run has room and is not at the array's end,
        // or an index in the last run; everything else goes the whole way.
        // The append is tested first, so that a loop of them falls straight
        // through it. Runs lie within the array, so an index in one is in
        // the array; below the last run's start the offset wraps past every
        // size.
        if (!mRuns.empty()) {
            Run &last = mRuns.back();
            auto &elements = last.elements;
            const size_t offset = size_t(qint64(index) - last.start);
            if (offset == elements.size() && hint <= 0 && elements.hasRoom() && index < mSize - 1)
                return elements.appendInRoom(offset);
            if (offset < elements.size())
                return elements[offset];
        }
        return findOrInsertFar(index, hint);
    }

    // The element at index to index + count - 1, each as findOrInsert(i)
    // in increasing order makes it, in one go when they end the last run:
    // a pointer to the first, the others following it. Made past every run,
    // they take one allocation, with room for `more` elements after them
    // (never past the array's end) for a writer that expects the run to
    // grow soon. Null (nothing made beyond the first) when they would not
    // end the last run, or lie outside the array: the caller then asks for
    // them one by one.
    T *findOrInsertSpan(qint32 index, qint32 count, qint32 more = 0)
    {
        if (count < 1 || index < 0 || qint64(index) + count > mSize)
            return nullptr;
        // The elements after the first are written through the pointer.
        this->touchContent();
        const size_t spare = size_t(std::max(more, 0));
        if (mRuns.empty() || mRuns.back().lastIndex() < index) {
            if (!mRuns.empty()) {
                Run &last = mRuns.back();
                // The last run ends right before or one before: it grows.
                if (index < qint64(last.start) + qint64(last.elements.size()) + 2)
                    return growLastRunTo(qint64(index) + count, count, spare);
                // A run followed by a new one grows no more.
                last.elements.shrink_to_fit();
            }
            Run run;
            run.start = index;
            run.elements.reserve(std::min(size_t(qint64(mSize) - index),
                                          std::max(size_t(16), size_t(count) + spare)));
            run.elements.resize(size_t(count));
            if (qint64(index) + count >= mSize)
                run.elements.shrink_to_fit();
            mRuns.push_back(std::move(run));
            return mRuns.back().elements.data();
        }
        findOrInsert(index, -1);
        if (mRuns.back().lastIndex() != index)
            return nullptr;
        return growLastRunTo(qint64(index) + count, count, spare);
    }

    // Folds every non-empty element of the source (of any element type) into
    // the element at the same index here, made empty where none is: what a
    // Cursor following the source does, walking both run lists together and
    // making all missing room at once instead of inserting a run for each
    // source run that finds none. The elements made
    // cover each source run from its first non-empty element to its last,
    // and runs that come to touch are joined, so that an array that many
    // sources fold into keeps few runs. A source index past the end is
    // refused with a diagnostic.
    template<typename U, typename Fold>
    void foldFrom(const SparseArray<U> &source, Fold fold)
    {
        this->touchContent();
        // The room first (nothing when every stretch is held), then one walk
        // of both run lists, a stretch of elements at a time: most folds go
        // into arrays that hold the source's samples already, or into new
        // ones that hold nothing.
        addRoomFor(source, 0);
        const auto &from = source.runs();
        size_t run = 0;
        for (size_t r = 0; r < from.size(); ++r) {
            const U *in = from[r].elements.data();
            const qint32 first = from[r].start;
            const qint32 count = qint32(from[r].elements.size());
            qint32 i = 0;
            while (i < count) {
                const qint32 index = first + i;
                if (index >= mSize) {
                    for (; i < count; ++i) {
                        if (SparseArrayElement<U>::isEmpty(in[i]))
                            continue;
                        sparseArrayIndexWarning("SparseArray::foldFrom", first + i, mSize);
                        fold(mScratch.fresh(), in[i]);
                    }
                    break;
                }
                if (SparseArrayElement<U>::isEmpty(in[i])) {
                    ++i;
                    continue;
                }
                run = firstEndingAtOrAfterNear(index, run);
                if (run >= mRuns.size() || mRuns[run].start > index) {
                    // Not left uncovered by the room made above; made here
                    // all the same rather than written out of bounds.
                    addRoomFor(source, r);
                    run = firstEndingAtOrAfter(index, 0);
                }
                Run &to = mRuns[run];
                const qint32 stop
                    = qint32(std::min<qint64>(count, qint64(to.lastIndex()) - first + 1));
                T *out = to.elements.data() + (index - to.start);
                for (; i < stop; ++i, ++out) {
                    if (!SparseArrayElement<U>::isEmpty(in[i]))
                        fold(*out, in[i]);
                }
            }
        }
    }

    // Folds every non-empty element of the source into the element at the
    // same index here, but only where this array already holds one: for
    // folds that leave an empty element as it is, which would otherwise
    // fill the array with empty elements. Both run lists are walked
    // together, once.
    template<typename U, typename Fold>
    void foldIntoExisting(const SparseArray<U> &source, Fold fold)
    {
        this->touchContent();
        const auto &from = source.runs();
        size_t run = 0;
        for (size_t r = 0; r < from.size() && run < mRuns.size(); ++r) {
            const qint32 first = from[r].start;
            const qint32 last = from[r].lastIndex();
            while (run < mRuns.size() && mRuns[run].lastIndex() < first)
                ++run;
            for (size_t k = run; k < mRuns.size() && mRuns[k].start <= last; ++k) {
                Run &to = mRuns[k];
                const qint32 low = std::max(first, to.start);
                const qint32 high = std::min(last, to.lastIndex());
                const U *in = from[r].elements.data() + (low - first);
                T *out = to.elements.data() + (low - to.start);
                for (qint32 i = low; i <= high; ++i, ++in, ++out) {
                    if (!SparseArrayElement<U>::isEmpty(*in))
                        fold(*out, *in);
                }
            }
        }
    }

    // The first non-empty element at or after the index; the end when none.
    ConstIterator iteratorAt(qint32 index) const
    {
        if (index < 0)
            index = 0;
        if (index >= mSize)
            return end();
        const size_t position = firstEndingAtOrAfter(index, 0);
        if (position >= mRuns.size())
            return end();
        const Run &run = mRuns[position];
        return ConstIterator(this, position,
                             run.start > index ? 0 : size_t(index - run.start));
    }
    ConstIterator begin() const { return iteratorAt(0); }
    ConstIterator end() const { return ConstIterator(this, mRuns.size(), 0); }
    ConstIterator constBegin() const { return begin(); }
    ConstIterator constEnd() const { return end(); }

    // The element at the index, or the empty element where none is stored.
    const T &at(qint32 index) const
    {
        const size_t position = firstEndingAtOrAfter(index, 0);
        if (position < mRuns.size() && mRuns[position].start <= index)
            return mRuns[position].elements[size_t(index - mRuns[position].start)];
        return empty();
    }

private:
    // Every change goes through here, so that a stamped array's stamp is
    // dropped; other arrays have no stamp to drop.
    void touchContent()
    {
        if constexpr (SparseArrayStamped<T>::value)
            this->resetStamp();
    }

    // A write of the one element at the index (findOrInsert): a stamped
    // array logs it; other arrays have nothing to log.
    void touchElement(qint32 index)
    {
        if constexpr (SparseArrayStamped<T>::value)
            this->logElementWrite(index);
    }

    // The last run grown to end before `end`, its room at least doubling
    // (with `spare` more), never past the array's end: a pointer to its
    // last `count` elements.
    T *growLastRunTo(qint64 end, qint32 count, size_t spare)
    {
        auto &elements = mRuns.back().elements;
        const qint64 start = mRuns.back().start;
        const size_t size = size_t(end - start);
        if (elements.capacity() < size) {
            const size_t room = size_t(qint64(mSize) - start);
            elements.reserve(
                std::min(room, std::max({size_t(16), 2 * elements.size(), size + spare})));
        }
        elements.resize(size);
        if (end >= mSize)
            elements.shrink_to_fit();
        return elements.data() + (size - size_t(count));
    }

    // findOrInsert beyond its inline cases.
    Q_NEVER_INLINE T &findOrInsertFar(qint32 index, qint32 hint)
    {
        if (index < 0 || index >= mSize) {
            sparseArrayIndexWarning("SparseArray::findOrInsert", index, mSize);
            return mScratch.fresh();
        }
        if (hint < 0)
            hint = 0;
        size_t position = 0;
        if (!mRuns.empty()) {
            Run &last = mRuns.back();
            if (index >= last.start) {
                const qint32 offset = index - last.start;
                if (size_t(offset) < last.elements.size())
                    return last.elements[size_t(offset)];
                // The next index in order: the last run grows by one.
                if (hint == 0 && size_t(offset) == last.elements.size()) {
                    growByOne(last);
                    if (index + 1 >= mSize)
                        last.elements.shrink_to_fit();
                    return last.elements.back();
                }
                position = mRuns.size();
            } else {
                position = firstEndingAtOrAfter(index, 0);
            }
        }
        if (position < mRuns.size() && mRuns[position].start <= index)
            return mRuns[position].elements[size_t(index - mRuns[position].start)];

        const qint32 limit = position < mRuns.size() ? mRuns[position].start : mSize;
        if (position > 0) {
            Run &previous = mRuns[position - 1];
            const qint64 end = qint64(previous.start) + qint64(previous.elements.size());
            if (index < end + 2) {
                const qint64 newLast = std::min<qint64>(qint64(index) + hint, limit - 1);
                if (newLast == end)
                    growByOne(previous);
                else
                    previous.elements.resize(size_t(newLast - previous.start + 1));
                if (previous.start + qint64(previous.elements.size()) >= mSize)
                    previous.elements.shrink_to_fit();
                return previous.elements[size_t(index - previous.start)];
            }
        }
        Run run;
        run.start = index;
        const qint64 count = std::min<qint64>(qint64(hint) + 1, limit - index);
        run.elements.reserve(size_t(std::max<qint64>(count, std::min<qint64>(mSize - index, 10))));
        run.elements.resize(size_t(count));
        auto inserted = mRuns.insert(mRuns.begin() + qptrdiff(position), std::move(run));
        if (inserted != mRuns.begin())
            (inserted - 1)->elements.shrink_to_fit();
        return inserted->elements.front();
    }

    // Appends one element to a run. The room doubles as a vector's does, but
    // never past the array's end: a run filled in order to the end then holds
    // no spare room, and the shrinking at the end copies nothing.
    void growByOne(Run &run)
    {
        auto &elements = run.elements;
        if (elements.size() == elements.capacity()) {
            const size_t room = size_t(qint64(mSize) - run.start);
            elements.reserve(std::min(room, std::max<size_t>(16, 2 * elements.size())));
        }
        elements.emplace_back();
    }

    // The first and last non-empty index of a run, clipped to this array;
    // false when there is none in it.
    template<typename U>
    bool nonEmptyStretch(const typename SparseArray<U>::Run &run, qint32 &first, qint32 &last) const
    {
        const auto &elements = run.elements;
        size_t low = 0;
        size_t high = elements.size();
        while (low < high && SparseArrayElement<U>::isEmpty(elements[low]))
            ++low;
        if (low == high || run.start + qint64(low) >= mSize)
            return false;
        while (SparseArrayElement<U>::isEmpty(elements[high - 1]))
            --high;
        first = run.start + qint32(low);
        last = qint32(std::min<qint64>(run.start + qint64(high) - 1, mSize - 1));
        return true;
    }

    // Makes empty elements for the stretches of the source's runs from the
    // given one on (see nonEmptyStretch) that no run here holds, joining the
    // runs that come to touch. Runs before the first new element stay where they are; a
    // run that grows at its end keeps its elements and room, as
    // findOrInsert's runs do, and the elements of other joined runs move.
    template<typename U>
    void addRoomFor(const SparseArray<U> &source, size_t fromRun)
    {
        // The missing stretches in order, none touching the next. This and
        // the runs taken out below live in lists kept for the thread's next
        // call: folds call this for most nodes of a tree, and making the
        // lists anew each time cost more than the rest of the work.
        // A source that lies within one run here (an array that covers its
        // whole range, as the accounts that many nodes fold into soon do)
        // misses nothing: one search instead of a look at every run.
        const auto &sourceRuns = source.runs();
        if (fromRun < sourceRuns.size()) {
            const size_t holder = firstEndingAtOrAfter(sourceRuns[fromRun].start, 0);
            if (holder < mRuns.size() && mRuns[holder].start <= sourceRuns[fromRun].start
                && mRuns[holder].lastIndex() >= sourceRuns.back().lastIndex())
                return;
        } else {
            return;
        }
        static thread_local std::vector<std::pair<qint32, qint32>> missingScratch;
        std::vector<std::pair<qint32, qint32>> &missing = missingScratch;
        missing.clear();
        size_t from = 0;
        const auto &runs = source.runs();
        for (size_t k = fromRun; k < runs.size(); ++k) {
            const auto &run = runs[k];
            qint32 first = 0;
            qint32 last = 0;
            if (!nonEmptyStretch<U>(run, first, last))
                continue;
            from = firstEndingAtOrAfterNear(first, from);
            qint32 at = first;
            for (size_t r = from; at <= last;) {
                if (r < mRuns.size() && mRuns[r].start <= at) {
                    at = mRuns[r].lastIndex() + 1;
                    ++r;
                    continue;
                }
                const qint32 end = r < mRuns.size() ? std::min(last, mRuns[r].start - 1) : last;
                if (!missing.empty() && missing.back().second + 1 == at)
                    missing.back().second = end;
                else
                    missing.emplace_back(at, end);
                at = end + 1;
            }
        }
        if (missing.empty())
            return;

        const size_t keep = firstEndingAtOrAfter(missing.front().first - 1, 0);
        static thread_local std::vector<Run> tailScratch;
        std::vector<Run> &tail = tailScratch;
        tail.clear();
        tail.insert(tail.end(), std::make_move_iterator(mRuns.begin() + qptrdiff(keep)),
                    std::make_move_iterator(mRuns.end()));
        mRuns.erase(mRuns.begin() + qptrdiff(keep), mRuns.end());
        // At most one run for each taken out and each missing stretch: the
        // list grows once, not by doubling from nothing for a new array.
        mRuns.reserve(keep + tail.size() + missing.size());
        // The spans in order of their first index: the runs taken out and
        // the missing stretches. A span that starts right after the one
        // before joins it.
        struct Span
        {
            qint32 start;
            qint32 last;
            Run *run;
        };
        size_t r = 0;
        size_t m = 0;
        const auto next = [&](Span &span) {
            const bool haveRun = r < tail.size();
            const bool haveMissing = m < missing.size();
            if (haveRun && (!haveMissing || tail[r].start < missing[m].first))
                span = Span {tail[r].start, tail[r].lastIndex(), &tail[r]};
            else if (haveMissing)
                span = Span {missing[m].first, missing[m].second, nullptr};
            else
                return false;
            return true;
        };
        const auto take = [&](const Span &span) { span.run ? ++r : ++m; };
        Span span {};
        while (next(span)) {
            // How far this output run reaches.
            const size_t runMark = r;
            const size_t missingMark = m;
            qint32 last = span.last;
            size_t spans = 1;
            take(span);
            Span following {};
            while (next(following) && following.start == last + 1) {
                last = following.last;
                take(following);
                ++spans;
            }
            const size_t count = size_t(qint64(last) - span.start + 1);
            r = runMark;
            m = missingMark;
            if (spans == 1 && span.run) {
                mRuns.push_back(std::move(*span.run));
                take(span);
                continue;
            }
            Run joined;
            if (span.run) {
                joined = std::move(*span.run);
                if (joined.elements.capacity() < count) {
                    // Growing at its end, as an array filled in order does:
                    // the room grows by half, never past the array's end.
                    const size_t room = size_t(qint64(mSize) - joined.start);
                    joined.elements.reserve(
                        std::min(room, std::max(count, joined.elements.size() * 3 / 2)));
                }
            } else {
                joined.start = span.start;
                joined.elements.reserve(count);
                joined.elements.resize(size_t(span.last - span.start + 1));
            }
            take(span);
            for (size_t k = 1; k < spans; ++k) {
                next(following);
                if (following.run) {
                    auto &moved = following.run->elements;
                    joined.elements.insert(joined.elements.end(),
                                           std::make_move_iterator(moved.begin()),
                                           std::make_move_iterator(moved.end()));
                } else {
                    joined.elements.resize(joined.elements.size()
                                           + size_t(following.last - following.start + 1));
                }
                take(following);
            }
            mRuns.push_back(std::move(joined));
        }
        tail.clear();
    }

    // As firstEndingAtOrAfter, looking near the given run first: a walk in
    // order finds the next run in a step or two, and far ones in steps that
    // double.
    size_t firstEndingAtOrAfterNear(qint32 index, size_t from) const
    {
        const size_t count = mRuns.size();
        size_t low = from;
        size_t high = from;
        size_t step = 1;
        while (high < count && mRuns[high].lastIndex() < index) {
            low = high + 1;
            high = low + step;
            step *= 2;
        }
        high = std::min(high, count);
        auto it
            = std::partition_point(mRuns.begin() + qptrdiff(low), mRuns.begin() + qptrdiff(high),
                                   [index](const Run &run) { return run.lastIndex() < index; });
        return size_t(it - mRuns.begin());
    }

    // The first run, from the given one on, whose last index is not below
    // the index.
    size_t firstEndingAtOrAfter(qint32 index, size_t from) const
    {
        auto it = std::partition_point(mRuns.begin() + qptrdiff(from), mRuns.end(),
                                       [index](const Run &run) { return run.lastIndex() < index; });
        return size_t(it - mRuns.begin());
    }

    // One empty element for every array of the type: a call tree holds
    // several arrays per node, millions of them, so none keeps its own.
    static const T &empty()
    {
        static const T element{};
        return element;
    }

    // The element handed out for an index outside the array, made on the
    // first such write only; a copy of the array starts without one.
    class Scratch
    {
    public:
        Scratch() = default;
        Scratch(const Scratch &) {}
        Scratch(Scratch &&) noexcept = default;
        Scratch &operator=(const Scratch &) { return *this; }
        Scratch &operator=(Scratch &&) noexcept = default;
        T &fresh()
        {
            if (mElement)
                *mElement = T();
            else
                mElement.reset(new T());
            return *mElement;
        }

    private:
        std::unique_ptr<T> mElement;
    };

    std::vector<Run> mRuns;
    qint32 mSize = 0;
    Scratch mScratch;
};
