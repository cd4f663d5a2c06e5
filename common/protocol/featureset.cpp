/*
 * Keeps the names sorted and unique through every change, so lookups can use binary search and
 * sets with equal names compare equal.
 */
#include "featureset.h"

#include <algorithm>

// The text "b,a,b" gives "a" and "b"; an empty text gives one empty name, so isEmpty is then
// false.
FeatureSet::FeatureSet(const QString &text)
    : m_names(text.split(QLatin1Char(',')))
{
    // Sorted once: inserting a long list one by one in order is quadratic.
    std::sort(m_names.begin(), m_names.end());
    m_names.erase(std::unique(m_names.begin(), m_names.end()), m_names.end());
}

void FeatureSet::add(const QString &name)
{
    // The lower bound is both where a duplicate would be and where a new name keeps the order.
    const auto it = std::lower_bound(m_names.begin(), m_names.end(), name);
    if (it == m_names.end() || *it != name)
        m_names.insert(it, name);
}

void FeatureSet::remove(const QString &name)
{
    const auto it = std::lower_bound(m_names.begin(), m_names.end(), name);
    if (it != m_names.end() && *it == name)
        m_names.erase(it);
}

bool FeatureSet::contains(const QString &name) const
{
    return std::binary_search(m_names.cbegin(), m_names.cend(), name);
}
