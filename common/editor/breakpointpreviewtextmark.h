#pragma once

#include "platform/texteditor/itextmark.h"

// The grey breakpoint the margin shows under the mouse before a click adds
// one. The editor widget draws it on the line under the mouse; it is never
// in the editor's list of marks, so it takes no clicks.
class BreakpointPreviewTextMark : public TextEditor::ITextMark
{
public:
    BreakpointPreviewTextMark();
    ~BreakpointPreviewTextMark() override;

    // The picture of the rectangle's smaller side, at its top-left corner;
    // nothing into an empty rectangle.
    void paint(QPainter *painter, const QRect &rect) const override;
    void removedFromEditor() override;
    bool clickable() const override;
    void clicked() override;
};
