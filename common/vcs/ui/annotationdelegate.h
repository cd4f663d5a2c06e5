#pragma once

#include "common/vcs/itemmodel.h"
#include "platform/texteditor/multiindexabstractitemdelegate.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QStaticText>
#include <QVector>

namespace version_control {

// Paints the version-control column: each committed line's age against
// the time the editor was made, coloured by how recent its commit is among
// the file's commits; the commit message as tooltip.
class AnnotationDelegate : public TextEditor::MultiIndexAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit AnnotationDelegate(QObject *parent = nullptr);

    void setItemModel(ItemModel *model);
    ItemModel *itemModel() const { return m_model; }
    int numberOfCharactersWide() const { return 13; }
    // Ages are measured against it: now, in UTC, when made.
    QDateTime referenceTime() const { return m_referenceTime; }
    void setReferenceTime(const QDateTime &time);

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
    // What a committed row of one revision shows, made on first paint.
    struct Cell
    {
        bool made = false;
        QColor colour;
        QStaticText text;
    };

    bool isUsable(const QModelIndex &index) const;
    const Cell &cellFor(int row, int revisionIndex) const;
    void forgetCells();

    QPointer<ItemModel> m_model;
    QDateTime m_referenceTime;
    // By revision index; painting makes no texts or colours of its own.
    mutable QVector<Cell> m_cells;
    QStaticText m_notCommitted;
};

} // namespace version_control
