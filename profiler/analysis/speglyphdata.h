#pragma once

#include "profiler/samples/samplevalue.h"

#include <QMetaType>
#include <QString>

// The value of one SPE table cell or source line with what its bar is
// measured against: drawn only when both values are set.
struct SPEGlyphData
{
    SampleValue hits;
    SampleValue maxHits;
    QString tableDisplayName;

    bool hasValues() const { return !hits.empty() && !maxHits.empty(); }
};

Q_DECLARE_METATYPE(SPEGlyphData)

// Registers the type under its name "SPEGlyphData"; once is enough, more
// is harmless.
void registerSPEGlyphDataType();
