#pragma once

#include "platform/texteditor/multiindexabstractitemdelegate.h"

#include <QFont>
#include <QHash>
#include <QStaticText>

// Paints SPE values as bars with their number, in the SPE table views and
// beside the editor's source lines, and writes their tool tips. An index
// gives its SPEGlyphData as its display value and the table colour as its
// decoration.
class SPEGlyphDelegate : public TextEditor::MultiIndexAbstractItemDelegate
{
    Q_OBJECT

public:
    using MultiIndexAbstractItemDelegate::MultiIndexAbstractItemDelegate;
    using MultiIndexAbstractItemDelegate::paint;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The sum of the indexes' values (folded lines, a group row).
    void paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                       const QList<QModelIndex> &indexes) const override;
    QString multipleIndexTooltipText(const QList<QModelIndex> &indexes) const override;
    QString indexToolTipText(const QModelIndex &index) const override;
    // The margin width the indexes' sum needs; 0 when none has data.
    int suggestedWidth(const QList<QModelIndex> &indexes) const;

private:
    // Draws the text centred in r. The numbers of a margin repeat: each is
    // laid out once per font and kept, a bounded few.
    void drawCentred(QPainter *painter, const QRect &r, const QString &text) const;

    mutable QHash<QString, QStaticText> mTexts;
    mutable QFont mTextFont;
};
