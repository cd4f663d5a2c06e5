#include "featureset.h"

#include <algorithm>

FeatureSet::FeatureSet(const QString &text)
{
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &item : items)
        add(item);
}

void FeatureSet::add(const QString &name)
{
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
