#pragma once

#include "platform/texteditor/itextmark.h"

// The faint breakpoint the margin shows under the mouse before a click adds
// one. The editor widget draws it on the line under the mouse.
class BreakpointPreviewTextMark : public TextEditor::ITextMark
{
public:
    BreakpointPreviewTextMark();
    ~BreakpointPreviewTextMark() override;

    void paint(QPainter *painter, const QRect &rect) const override;
};
