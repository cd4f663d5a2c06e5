#pragma once

#include "platform/texteditor/schemes/colorscheme.h"
#include "profiler/categories/categorytable.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"

#include <QColor>
#include <QHash>

// The colours and order of the CPU activity glyphs: built-in colours at
// first, taken from the code editor's colour scheme when it is applied, so
// that glyphs follow the user's editor theme.
class CpuTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    // The editor's text styles that carry the glyph colours (numbers of
    // TextEditor::TextStyle). A category's format gives its colour in the
    // foreground and its rescaled colour in the background.
    enum Style : int {
        C_PROFILER_SLEEPING = 38,
        C_PROFILER_COMPUTE = 49,
        C_PROFILER_MPI = 50,
        // Foreground: glyph background; background: sleeping time.
        C_PROFILER_GLYPH_BACKGROUND = 51,
        C_PROFILER_PYTHON = 60,
        C_PROFILER_OPENMP = 61,
        C_PROFILER_OPENMP_OVERHEAD = 62,
        C_PROFILER_ACCELERATOR = 63,
        C_PROFILER_PTHREADS = 64,
        C_PROFILER_SYNCHRONISATION = 65,
        C_PROFILER_IO = 66,
        C_PROFILER_MPI_OTHER = 67,
        C_PROFILER_UNUSED_CAPACITY = 68,
        C_PROFILER_CALLSITE_TRACING = 69,
    };

    // The profiler settings' default view background, for glyphs whose
    // scheme gives none.
    static inline const QColor DEFAULT_BACKGROUND_COLOUR = QColor(240, 240, 240);

    // Made on first use, safely against a concurrent first use.
    static CpuTimeGlyphDataCategoryInfo &instance();

    CpuTimeGlyphDataCategoryInfo();
    ~CpuTimeGlyphDataCategoryInfo() override;

    QColor colourForCategoryId(const CategoryRef &category) const override;
    QColor rescaledColourForCategoryId(const CategoryRef &category) const override;
    QVector<CategoryRef> timeGlyphOrder() const override;
    QColor backgroundColour() const override { return mBackgroundColour; }
    QColor unusedCapacityColour() const override { return mUnusedCapacityColour; }

    QColor categoryDefaultColour(const CategoryRef &category, bool rescaled) const;
    TextEditor::TextStyle categoryColourSchemeKey(const CategoryRef &category) const;
    void setCategoryColour(const CategoryRef &category, TextEditor::TextStyle style,
                           const TextEditor::ColorScheme &scheme, const QColor &colour,
                           const QColor &rescaledColour);
    void setColourScheme(const TextEditor::ColorScheme &scheme);

private:
    CategoryTable<QColor> mColours;
    CategoryTable<QColor> mRescaledColours;
    QColor mUnusedCapacityColour;
    QColor mBackgroundColour;
    QHash<CategoryRef, TextEditor::TextStyle> mColourSchemeStyles;
    QHash<CategoryRef, QColor> mDefaultColours;
    QHash<CategoryRef, QColor> mDefaultRescaledColours;
};
