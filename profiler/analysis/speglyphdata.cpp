/*
 * Registers the glyph data type with Qt, once per process.
 */
#include "profiler/analysis/speglyphdata.h"

void registerSPEGlyphDataType()
{
    static const int type = qRegisterMetaType<SPEGlyphData>("SPEGlyphData");
    Q_UNUSED(type)
}
