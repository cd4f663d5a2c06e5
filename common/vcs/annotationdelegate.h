#pragma once

#include "common/vcs/itemmodel.h"
#include "platform/texteditor/multiindexabstractitemdelegate.h"

#include <QDateTime>
#include <QPointer>

namespace version_control {

// Paints the version-control column: each committed line's age against
// the time the editor was made, coloured by how recent its commit is among
// the file's commits; the commit message as tooltip.
class AnnotationDelegate : public TextEditor::MultiIndexAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit AnnotationDelegate(QObject *parent = nullptr);

    void setItemModel(ItemModel *model) { m_model = model; }
    ItemModel *itemModel() const { return m_model; }
    int numberOfCharactersWide() const { return 13; }
    // Ages are measured against it: now, in UTC, when made.
    QDateTime referenceTime() const { return m_referenceTime; }
    void setReferenceTime(const QDateTime &time) { m_referenceTime = time; }

    using MultiIndexAbstractItemDelegate::paint;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    void paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                       const QList<QModelIndex> &indexes) const override;
    QString multipleIndexTooltipText(const QList<QModelIndex> &indexes) const override;
    QString indexToolTipText(const QModelIndex &index) const override;

    // The index of the most recent commit; a not-committed one wins at once.
    QModelIndex getMostRecentIndex(const QList<QModelIndex> &indexes) const;
    // The cell's text for a committed date: "3 days ago".
    QString ageText(const QDateTime &date) const;
    // The cell's fill for a committed row.
    QColor commitColour(int row) const;

private:
    bool isUsable(const QModelIndex &index) const;

    QPointer<ItemModel> m_model;
    QDateTime m_referenceTime;
};

} // namespace version_control
