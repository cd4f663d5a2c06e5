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
};
