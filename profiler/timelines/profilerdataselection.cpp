#include "profiler/timelines/profilerdataselection.h"

#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/profile/profilerdata.h"

ProfilerDataSelection::ProfilerDataSelection(QObject *parent)
    : SourceLinesCacheReceiver(parent)
{
}

ProfilerDataSelection::~ProfilerDataSelection()
{
    if (mRegionsPolicy)
        emit regionsDataChanged(nullptr);
}

void ProfilerDataSelection::setProfilerData(ProfilerData *current)
{
    mCurrentProfile = current;
    mSourceLinesCache.clear();
    replaceRegionsPolicy();
    if (!current)
        return;
    resetRegionColours();
    emit profilerDataSet();
}

ProfilerData *ProfilerDataSelection::currentProfilerData() const
{
    return mCurrentProfile.data();
}

int ProfilerDataSelection::msCurrentSampleDuration() const
{
    return mCurrentProfile ? int(mCurrentProfile->averageSampleDurationMs()) : 0;
}

void ProfilerDataSelection::replaceRegionsPolicy()
{
    // The views drop the old table before it is deleted with its policy.
    emit regionsDataChanged(nullptr);
    mRegionsPolicy.reset();
    QSharedPointer<FootprintCategoryPhylum> footprints;
    if (mCurrentProfile)
        footprints = mCurrentProfile->getFootprintCategories();
    mRegionsPolicy.reset(new RegionsFromFootprintCategorisationPolicy(footprints));
    connect(mRegionsPolicy.get(), &RegionsCategorisationPolicy::regionsDataChanged, this,
            &ProfilerDataSelection::regionsDataChanged);
    connect(mRegionsPolicy.get(), &RegionsCategorisationPolicy::glyphColoursChanged, this,
            &ProfilerDataSelection::glyphColoursChanged);
    emit regionsDataChanged(mRegionsPolicy->flatRegionsViewModel());
}

void ProfilerDataSelection::setSourceLinesCache(const SourceLinesCache &cache,
                                                const ProfilerData *source)
{
    if (source != mCurrentProfile.data())
        return;
    mSourceLinesCache = cache;
}

void ProfilerDataSelection::resetRegionColours()
{
    if (mRegionsPolicy)
        mRegionsPolicy->resetColoursAndOrdering();
}

void ProfilerDataSelection::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    if (enabled == mRegionsFocused)
        return;
    mRegionsFocused = enabled;
    emit regionsFocusedTimeGlyphModeChanged(enabled);
}
