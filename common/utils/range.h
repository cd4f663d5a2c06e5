#pragma once

#include <QString>
#include <QtGlobal>

// A half-open range [first, end) of integers. A single rank n is [n, n+1);
// the range is empty when first == end. Rank sets and rank maps store these
// instead of members, so a job of a hundred thousand ranks costs one range.
template<typename T>
struct Range
{
    T first = T();
    T end = T();

    constexpr Range() = default;
    constexpr Range(T f, T e) : first(f), end(e) {}

    constexpr bool isEmpty() const { return first == end; }
    // 64-bit, so that [INT_MIN, INT_MAX) does not overflow.
    constexpr qint64 size() const { return qint64(end) - qint64(first); }

    constexpr bool operator==(const Range &o) const { return first == o.first && end == o.end; }
    constexpr bool operator!=(const Range &o) const { return !(*this == o); }

    // One item of the rank-set text form: "n" for a single member,
    // "a-b" (both ends included) otherwise, numbers zero-filled to width.
    static QString toString(const Range<T> &range, int width = 0);
    // n in decimal, filled on the left with "0" up to width characters
    // when it is shorter; a longer text is never cut.
    static QString formatNumber(T n, int width = 0);
    // Appends the item of [first, end) in the form of toString, unpadded,
    // without a string of its own: large sets are written item by item.
    static void appendTo(QString &out, T first, T end);
};

template<>
QString Range<int>::toString(const Range<int> &range, int width);
template<>
QString Range<int>::formatNumber(int n, int width);
template<>
void Range<int>::appendTo(QString &out, int first, int end);
