#pragma once

#include "platform/texteditor/multiindexabstractitemdelegate.h"
#include "profiler/samples/optimisationremark.h"

// The box of a source line's compiler remarks in the editor's remark
// column: the most severe kind of the line's rows, in the editor colour
// scheme's colour for it, a Failed box struck through. Stateless; the
// colours are read at every paint, so a new scheme shows at once.
class CompilerRemarkDelegate : public TextEditor::MultiIndexAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit CompilerRemarkDelegate(QObject *parent = nullptr);
    using MultiIndexAbstractItemDelegate::paint;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    void paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                       const QList<QModelIndex> &indexes) const override;
    // The rows' texts grouped by kind, Failed first; empty without any.
    QString multipleIndexTooltipText(const QList<QModelIndex> &indexes) const override;

    void drawKindMarker(QPainter *painter, const QStyleOptionViewItem &option,
                        RemarkKind kind) const;
    // Invalid when the colour scheme has no colour for the kind.
    QColor kindToColor(RemarkKind kind) const;
};
