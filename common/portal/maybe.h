#pragma once

#include <type_traits>
#include <utility>

// The answer of a query made across the portal: a value and whether the
// object behind the portal gave it. An answer that did not come carries T's
// default value, so a caller that reads a condition only as "valid and true"
// counts an unanswered question as a no.
template<typename T>
class Maybe
{
public:
    Maybe() = default;
    Maybe(const T &value)
        : m_value(value)
        , m_valid(true)
    {
    }
    Maybe(T &&value)
        : m_value(std::move(value))
        , m_valid(true)
    {
    }

    bool isValid() const { return m_valid; }
    const T &value() const { return m_value; }
    // The value when valid, else the given fallback.
    T valueOr(const T &fallback) const { return m_valid ? m_value : fallback; }

    // True only for a valid answer whose value is true.
    bool isTrue() const
    {
        static_assert(std::is_same_v<T, bool>, "a condition is a Maybe<bool>");
        return m_valid && m_value;
    }

    bool operator==(const Maybe &other) const
    {
        return m_valid == other.m_valid && m_value == other.m_value;
    }
    bool operator!=(const Maybe &other) const { return !(*this == other); }

private:
    T m_value {};
    bool m_valid = false;
};
