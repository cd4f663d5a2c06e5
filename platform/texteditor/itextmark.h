#pragma once

#include <QIcon>
#include <QList>

class QPainter;
class QRect;
class QTextBlock;

namespace TextEditor {

class ITextMark;

// What an editor offers to those who put marks in its margin. Marks are not
// owned by the editor: their creators delete them.
class ITextMarkable
{
public:
    virtual ~ITextMarkable() = default;
    virtual QList<ITextMark *> marks() const = 0;
    // False when the mark is in an editor already or its line does not exist.
    virtual bool addMark(ITextMark *mark) = 0;
    virtual QList<ITextMark *> marksAt(int line) const = 0;
    virtual void removeMark(ITextMark *mark) = 0;
    virtual void updateMark(ITextMark *mark) = 0;
};

// A picture in the margin of one line (lines count from 1). The mark follows
// its line while the text is edited.
class ITextMark
{
public:
    explicit ITextMark(int line);
    // Leaves the editor it is in, without removedFromEditor.
    virtual ~ITextMark();

    ITextMark(const ITextMark &) = delete;
    ITextMark &operator=(const ITextMark &) = delete;

    int lineNumber() const { return m_lineNumber; }
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon) { m_icon = icon; }

    // Draws the icon by default.
    virtual void paint(QPainter *painter, const QRect &rect) const;
    // The editor moved the mark to another line; records it.
    virtual void updateLineNumber(int line);
    virtual void updateBlock(const QTextBlock &block);
    // The editor dropped the mark on its own (its line was deleted). Never
    // called when the editor itself goes away.
    virtual void removedFromEditor();
    virtual bool clickable() const;
    virtual void clicked();

    // Asks the editor that holds the mark to draw it again.
    void updateMarker();

    ITextMarkable *markableInterface() const { return m_markable; }
    // The editor's own bookkeeping.
    void setMarkableInterface(ITextMarkable *markable) { m_markable = markable; }

private:
    int m_lineNumber;
    QIcon m_icon;
    ITextMarkable *m_markable = nullptr;
};

} // namespace TextEditor
