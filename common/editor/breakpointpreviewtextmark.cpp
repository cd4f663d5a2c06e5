#include "common/editor/breakpointpreviewtextmark.h"

#include <QIcon>
#include <QPainter>

// Outside any namespace: the resource registration is declared where it is
// named.
static QIcon previewIcon()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered)
    return QIcon(QStringLiteral(":/codedoc/add-breakpoint.xpm"));
}

BreakpointPreviewTextMark::BreakpointPreviewTextMark()
    : TextEditor::ITextMark(0)
{
    setIcon(previewIcon());
}

BreakpointPreviewTextMark::~BreakpointPreviewTextMark() = default;

void BreakpointPreviewTextMark::paint(QPainter *painter, const QRect &rect) const
{
    // Faint, so that it is not taken for a breakpoint that exists.
    painter->save();
    painter->setOpacity(0.5);
    icon().paint(painter, rect);
    painter->restore();
}
