#pragma once

#include <QObject>
#include <QString>

class ProfilerData;

// The profiler's words for the units of a parallel job and for the time
// range being looked at, so that every view and every advice text names
// them alike. One per profiler window; the time-range words follow the
// current profile and selection.
class LUMNomenclature : public QObject
{
    Q_OBJECT

public:
    explicit LUMNomenclature(QObject *parent = nullptr);

    // "Functions"/"Function"/"functions"/"function", translated; likewise
    // for the others ("Are"/"Is"/"are"/"is" for isare).
    static QString function(bool capitalised, bool plural);
    static QString rank(bool capitalised, bool plural);
    static QString process(bool capitalised, bool plural);
    static QString thread(bool capitalised, bool plural);
    static QString isare(bool capitalised, bool plural);

    // The time span that percentages refer to: "total time", "total core
    // time", "selected time" or "selected core time", translated; the first
    // letter upper case when capitalised.
    QString timeRange(bool capitalised) const;
    // "program" when the whole run is selected, else "selected timeline
    // region".
    QString gpuTimeRange(bool capitalised) const;

    bool allSelected() const { return mAllSelected; }
    bool multipleThreads() const { return mMultipleThreads; }

    // Whether the whole run is selected, and whether the current profile
    // reports multiple threads (so times are core times). The profile layer
    // calls this when the selection changes; `changed` follows only when
    // something did.
    void setSelectionState(bool allSelected, bool multipleThreads);
    void setWholeRunSelected(bool whole) { setSelectionState(whole, mMultipleThreads); }
    void setCoreTimes(bool coreTimes) { setSelectionState(mAllSelected, coreTimes); }

    // Answers ProfilerData::hasMultipleThreads; the profile library, above
    // these words, sets it as soon as it is linked in.
    using MultipleThreadsQuery = bool (*)(const ProfilerData *profile);
    static void setMultipleThreadsQuery(MultipleThreadsQuery query);

signals:
    void changed();

public slots:
    // Follows the selection: its profile (null for none, which has no
    // multiple threads) and whether all of it is selected.
    void profilerDataChanged(ProfilerData *data, bool allSelected);

private:
    bool mAllSelected = true;
    bool mMultipleThreads = false;
};
