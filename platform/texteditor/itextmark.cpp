/*
 * Gives margin marks their default painting and empty hooks for subclasses, and passes repaint
 * requests to the markable that holds them.
 */
#include "itextmark.h"

#include <QPainter>

namespace TextEditor {

ITextMark::ITextMark(int line)
    : m_lineNumber(line)
{
}

ITextMark::~ITextMark()
{
    // The editor widget lists marks by plain pointer, so a dying mark must leave that list.
    if (m_markable)
        m_markable->removeMark(this);
}

void ITextMark::paint(QPainter *painter, const QRect &rect) const
{
    m_icon.paint(painter, rect, Qt::AlignCenter);
}

void ITextMark::updateLineNumber(int line)
{
    m_lineNumber = line;
}

void ITextMark::updateBlock(const QTextBlock &)
{
}

void ITextMark::removedFromEditor()
{
}

bool ITextMark::clickable() const
{
    return false;
}

void ITextMark::clicked()
{
}

void ITextMark::updateMarker()
{
    if (m_markable)
        m_markable->updateMark(this);
}

} // namespace TextEditor
