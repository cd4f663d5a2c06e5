#pragma once

#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/sourcelinescache.h"

#include <QObject>
#include <QPointer>

#include <memory>

class LumDiffData;
class ProfilerData;
class RegionsCategorisationPolicy;

// The selection that every profiler view follows: the profile being
// explored and what is derived from it. It owns the profile's regions
// policy, whose table the regions view shows, and the copy of the
// profile's source lines that the views read.
class ProfilerDataSelection : public SourceLinesCacheReceiver
{
    Q_OBJECT

public:
    explicit ProfilerDataSelection(QObject *parent = nullptr);
    // Views let go of the regions table before it goes with the policy.
    ~ProfilerDataSelection() override;

    // Makes the profile (may be null) the current one: the source lines of
    // the previous one go, the profile gets a regions policy of its own
    // with freshly assigned colours, and views hear of it.
    void setProfilerData(ProfilerData *current);
    // Null when none is set or it was destroyed.
    ProfilerData *currentProfilerData() const;

    // The average duration of one sample of the current profile; 0 without
    // one. Glyph owners copy it into their painters.
    int msCurrentSampleDuration() const;

    // Null before the first setProfilerData.
    RegionsCategorisationPolicy *currentRegionsPolicy() const { return mRegionsPolicy.get(); }
    // A new policy over the current profile's footprints (none without a
    // profile); views first hear that the old table goes, then get the new
    // one.
    void replaceRegionsPolicy();

    const SourceLinesCache &sourceLinesCache() const { return mSourceLinesCache; }

    // Whether the time glyphs show only the regions' time.
    bool isRegionsFocusedTimeGlyphModeEnabled() const { return mRegionsFocused; }

public slots:
    // Keeps a copy of the cache when it was read for the current profile
    // (or for no profile while there is none); ignores any other.
    void setSourceLinesCache(const SourceLinesCache &cache, const ProfilerData *source) override;
    // The policy colours its regions afresh, the most time first.
    void resetRegionColours();
    // Announces a change only, so a toggle that follows the announcement
    // does not come back.
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);

signals:
    // A new profile was made current.
    void profilerDataSet();
    // Milliseconds from the start of the current profile; -1 for none.
    void currentRelativeCursorTimeChangedMs(qint64 relativeTimeMs);
    // A new or refilled regions table; null while there is none.
    void regionsDataChanged(RegionsModelRootItem *regions);
    void glyphColoursChanged();
    void regionsFocusedTimeGlyphModeChanged(bool enabled);
    // The comparison's alignment for the stack views: the data, the
    // visible display time range and the glyph, gap and per-millisecond
    // scaling factors.
    void alignmentPointsChangedForPSVs(const LumDiffData *lumDiffData, qint64 startTimeMs,
                                       qint64 endTimeMs, double glyphScalingFactor,
                                       double gapScalingFactor, double perMillisecond);

private:
    QPointer<ProfilerData> mCurrentProfile;
    std::unique_ptr<RegionsCategorisationPolicy> mRegionsPolicy;
    SourceLinesCache mSourceLinesCache;
    bool mRegionsFocused = false;
};
