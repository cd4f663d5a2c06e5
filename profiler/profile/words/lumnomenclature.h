#pragma once

#include <QString>

// The profiler's words for the units of a parallel job, so that every view
// and every advice text names them alike.
class LUMNomenclature
{
public:
    // "Rank"/"Ranks"/"rank"/"ranks", translated.
    static QString rank(bool capitalised, bool plural);
    static QString process(bool capitalised, bool plural);
    static QString thread(bool capitalised, bool plural);

    // The time span that percentages refer to: "total time", "total core
    // time", "selected time" or "selected core time", translated; the first
    // letter upper case when capitalised.
    QString timeRange(bool capitalised) const;
    // Whether the whole run is selected, and whether times are core times.
    void setWholeRunSelected(bool whole) { mWholeRunSelected = whole; }
    void setCoreTimes(bool coreTimes) { mCoreTimes = coreTimes; }

private:
    bool mWholeRunSelected = true;
    bool mCoreTimes = false;

    // ---- h88a ----
public:
    // "Are"/"Is"/"are"/"is", translated: the verb agreeing with a count.
    static QString isare(bool capitalised, bool plural);
    // ---- end of h88a ----
};
