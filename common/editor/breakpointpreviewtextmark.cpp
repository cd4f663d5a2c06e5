#include "common/editor/breakpointpreviewtextmark.h"

#include "common/editor/breakpointresource.h"

#include <QPainter>

BreakpointPreviewTextMark::BreakpointPreviewTextMark()
    : TextEditor::ITextMark(0)
{
}

BreakpointPreviewTextMark::~BreakpointPreviewTextMark() = default;

void BreakpointPreviewTextMark::paint(QPainter *painter, const QRect &rect) const
{
    const int size = qMin(rect.width(), rect.height());
    if (size < 1)
        return;
    painter->drawPixmap(rect.topLeft(), BreakpointResource::instance(size)->m_preview_pixmap);
}

// Only ever a preview: there is nothing to take back when the editor drops it.
void BreakpointPreviewTextMark::removedFromEditor() { }

bool BreakpointPreviewTextMark::clickable() const
{
    return false;
}

void BreakpointPreviewTextMark::clicked() { }
