#pragma once

#include "kivutilgui_global.h"
#include "sectionmap_p.h"

// Which sections (rows or columns) of a header are hidden, for 64-bit
// section indices, and the translation between logical indices and visual
// positions (the number of shown sections in front of a section). All
// operations cost time logarithmic in the number of hidden runs, except
// showing a span, which costs one step per run it meets. At most 2^63 - 1
// sections can be hidden at a time.
class KIVUTILGUI_EXPORT SectionMap
{
public:
    SectionMap() = default;
    ~SectionMap() = default;
    Q_DISABLE_COPY(SectionMap)

    void hideSection(qint64 section);
    void hideSections(qint64 first, qint64 last);
    void showSection(qint64 section);
    void showSections(qint64 first, qint64 last);
    bool isSectionHidden(qint64 section) const;
    bool isSectionHidden(qint64 first, qint64 last) const;
    qint64 sectionPos(qint64 section) const;
    qint64 sectionAt(qint64 position) const;
    void clear();

    const SectionMapPrivate &d_func() const { return d; }

private:
    SectionMapPrivate d;
};
