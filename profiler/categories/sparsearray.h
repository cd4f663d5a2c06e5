#pragma once

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <vector>

// Whether an element of a sparse array counts as empty; types that say so
// through isEmpty() need nothing more, others specialise this.
template<typename T>
struct SparseArrayElement
{
    static bool isEmpty(const T &element) { return element.isEmpty(); }
};

void sparseArrayIndexWarning(const char *operation, int index, int size);

// Per-sample values over a fixed number of indices (sample numbers) that
// stores only runs of consecutive indices ever written. Most call-tree nodes
// are active in a few stretches of samples, so runs stay few and small;
// model construction writes in increasing order, which takes the last-run
// fast path. Touching runs are never merged. An index outside the array is
// refused with a diagnostic and handed a scratch element, never written.
template<typename T>
class SparseArray
{
public:
    struct Run
    {
        qint32 start = 0;
        std::vector<T> elements;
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
            ++mElement;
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
        }

        template<typename Iterator>
        void seek(const Iterator &source)
        {
            const qint64 target = qint64(source.index()) - mOffset;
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

        T &element() const { return *mElement; }
        T &operator*() const { return *mElement; }
        T *operator->() const { return mElement; }
        qint32 index() const { return mIndex; }

    private:
        void standAt(qint32 t)
        {
            Run &run = mArray.mRuns[mRun];
            mElement = run.elements.data() + (t - run.start);
            mRunEnd = run.elements.data() + run.elements.size();
            mIndex = t;
        }
        void standOnScratch()
        {
            mArray.mScratch = T();
            mElement = &mArray.mScratch;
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
    const T &emptyElement() const { return mEmpty; }

    // Growing changes only the size; shrinking cuts the runs at it.
    void resize(qint32 size)
    {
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
    void clear() { mRuns.clear(); }

    // The element at the index, created empty when no run covers it. A
    // missing index right after a run (or one further) extends it, up to
    // index + hint but never into the next run; any other starts a run.
    T &findOrInsert(qint32 index, qint32 hint = -1)
    {
        if (index < 0 || index >= mSize) {
            sparseArrayIndexWarning("SparseArray::findOrInsert", index, mSize);
            mScratch = T();
            return mScratch;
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
        return mEmpty;
    }

private:
    // Appends one element to a run. The room doubles as a vector's does, but
    // never past the array's end: a run filled in order to the end then holds
    // no spare room, and the shrinking at the end copies nothing.
    void growByOne(Run &run)
    {
        std::vector<T> &elements = run.elements;
        if (elements.size() == elements.capacity()) {
            const size_t room = size_t(qint64(mSize) - run.start);
            elements.reserve(std::min(room, std::max<size_t>(16, 2 * elements.size())));
        }
        elements.emplace_back();
    }

    // The first run, from the given one on, whose last index is not below
    // the index.
    size_t firstEndingAtOrAfter(qint32 index, size_t from) const
    {
        auto it = std::partition_point(mRuns.begin() + qptrdiff(from), mRuns.end(),
                                       [index](const Run &run) { return run.lastIndex() < index; });
        return size_t(it - mRuns.begin());
    }

    T mEmpty{};
    std::vector<Run> mRuns;
    qint32 mSize = 0;
    T mScratch{};
};
