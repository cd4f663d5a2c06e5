/*
 * Merges what the two compared profiles say about metrics into one set of definitions and one set
 * of groups for display. Clashing group names are found first and kept in mDuplicateGroupNames,
 * which metricGroups reads to tell such groups apart, so the search has to run again when a
 * profile changes. The display order is worked out from the merged groups. Without a current
 * profile the results are empty, even with a baseline loaded.
 */
#include "profiler/timelines/profilerdataselection.h"

#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"

#include <algorithm>

// The metric catalogue of a comparison: the union of both profiles'
// definitions and groups, the current profile's entry winning for an id
// both have.

void ProfilerDataSelection::findDuplicateMetricGroupNames()
{
    // The old entries can stay here: metricGroups reads the table only when both profiles are
    // there.
    if (!mCurrentProfile || !mBaselineProfile)
        return;
    const QList<MetricGroup> current = mCurrentProfile->getMetricDefinitions().getGroups().values();
    const QList<MetricGroup> baseline
        = mBaselineProfile->getMetricDefinitions().getGroups().values();
    mDuplicateGroupNames.clear();
    for (const MetricGroup &c : current) {
        for (const MetricGroup &b : baseline) {
            // A clash is one name under two ids, stored with the baseline's id first: id a in the
            // baseline and id b in the current profile, both named Memory, give Memory the pair
            // (a, b).
            if (b.getDisplayName() == c.getDisplayName() && b.getId() != c.getId()) {
                mDuplicateGroupNames.insert(c.getDisplayName(), qMakePair(b.getId(), c.getId()));
                break;
            }
        }
    }
}

QMap<QString, Metric> ProfilerDataSelection::metricsDefs() const
{
    if (!mCurrentProfile)
        return {};
    QMap<QString, Metric> result = mCurrentProfile->getMetricDefinitions().getAllMetrics();
    if (mBaselineProfile) {
        const QMap<QString, Metric> baseline
            = mBaselineProfile->getMetricDefinitions().getAllMetrics();
        for (auto it = baseline.constBegin(); it != baseline.constEnd(); ++it) {
            // insert() would overwrite, so this check is what lets the current profile's entry
            // win.
            if (!result.contains(it.key()))
                result.insert(it.key(), it.value());
        }
    }
    return result;
}

QMap<QString, MetricGroup> ProfilerDataSelection::metricGroups() const
{
    if (!mCurrentProfile)
        return {};
    const QMap<QString, MetricGroup> current = mCurrentProfile->getMetricDefinitions().getGroups();
    if (!mBaselineProfile)
        return current;
    QMap<QString, MetricGroup> result;
    auto add = [&](const QString &key, MetricGroup group) {
        // A name not in the table gives a pair of empty strings, and the group keeps its name. The
        // suffix goes on the lambda's own copy of the group.
        const QPair<QString, QString> ids = mDuplicateGroupNames.value(group.getDisplayName());
        if (!ids.first.isEmpty() && !ids.second.isEmpty()) {
            group.setDisplayName(group.getDisplayName()
                                 + (ids.first == key ? tr(" (Baseline)") : tr(" (Current)")));
        }
        result.insert(key, group);
    };
    for (auto it = current.constBegin(); it != current.constEnd(); ++it)
        add(it.key(), it.value());
    const QMap<QString, MetricGroup> baseline
        = mBaselineProfile->getMetricDefinitions().getGroups();
    for (auto it = baseline.constBegin(); it != baseline.constEnd(); ++it) {
        if (!result.contains(it.key()))
            add(it.key(), it.value());
    }
    return result;
}

QList<MetricGroup> ProfilerDataSelection::metricGroupsInDisplayOrder() const
{
    QMap<QString, MetricGroup> groups = metricGroups();
    // firstKey() below needs a map that is not empty.
    if (groups.isEmpty())
        return {};
    const QString firstKey
        = groups.contains(DEFAULT_METRIC_GROUP_ID) ? DEFAULT_METRIC_GROUP_ID : groups.firstKey();
    // take() also removes the group, so it is not listed twice. Without the default group, ids a,
    // b and c named Zeta, beta and Alpha come out as Zeta, Alpha, beta.
    QList<MetricGroup> result {groups.take(firstKey)};
    QList<MetricGroup> rest = groups.values();
    // Names equal but for case keep the order of their ids.
    std::stable_sort(rest.begin(), rest.end(), [](const MetricGroup &a, const MetricGroup &b) {
        return a.getDisplayName().toLower().localeAwareCompare(b.getDisplayName().toLower()) < 0;
    });
    result += rest;
    return result;
}
