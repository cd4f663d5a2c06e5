/*
 * Turns the remark kinds of one or more model rows into a coloured box, and their texts into a
 * tooltip. Both paint methods read kinds through kindOf and end in drawKindMarker, which asks
 * kindToColor for the colour and draws nothing when there is none. The kind comes from the display
 * role, the tooltip texts from the user role.
 */
#include "profiler/analysis/gui/compilerremarkdelegate.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "profiler/profile/optimisationremarksmodel.h"

#include <QMap>
#include <QPainter>

#include <optional>

namespace {

// Texts per kind as the remarks model gives them.
using KindTexts = QMap<RemarkKind, QString>;

// No value means there is nothing to draw: the index has no model or the model has no display data
// for it.
std::optional<RemarkKind> kindOf(const QModelIndex &index)
{
    if (!index.model())
        return std::nullopt;
    QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid())
        return std::nullopt;
    if (value.userType() == qMetaTypeId<RemarkKind>())
        return value.value<RemarkKind>();
    // Something to show that is not a kind counts as a failure.
    if (!value.convert(qMetaTypeId<RemarkKind>()))
        return RemarkKind::Failed;
    return value.value<RemarkKind>();
}

// The result is cast to TextEditor::TextStyle to look up the scheme. Information does not get this
// far, as kindToColor answers it first.
int styleOfKind(RemarkKind kind)
{
    switch (kind) {
    case RemarkKind::Failed:
        return 55;
    case RemarkKind::Success:
        return 64;
    default:
        return 0;
    }
}

} // namespace

CompilerRemarkDelegate::CompilerRemarkDelegate(QObject *parent)
    : MultiIndexAbstractItemDelegate(parent)
{
}

void CompilerRemarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (const std::optional<RemarkKind> kind = kindOf(index))
        drawKindMarker(painter, option, *kind);
}

void CompilerRemarkDelegate::paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QList<QModelIndex> &indexes) const
{
    // Keeps the smallest enum value, so this relies on more severe kinds having smaller values and
    // on Undefined being the largest. If no row has a kind, kept stays Undefined and nothing is
    // drawn.
    qint32 kept = qint32(RemarkKind::Undefined);
    for (const QModelIndex &index : indexes) {
        if (const std::optional<RemarkKind> kind = kindOf(index))
            kept = std::min(kept, qint32(*kind));
    }
    if (kept != qint32(RemarkKind::Undefined))
        drawKindMarker(painter, option, RemarkKind(kept));
}

void CompilerRemarkDelegate::drawKindMarker(QPainter *painter, const QStyleOptionViewItem &option,
                                            RemarkKind kind) const
{
    const QColor colour = kindToColor(kind);
    if (!colour.isValid())
        return;
    painter->save();
    const QRect &cell = option.rect;
    // One pixel is left free on each side: a cell from x 10 to 25 gives a box from 11 to 24.
    // QRect's corners are inclusive.
    const QRect box(QPoint(cell.left() + 1, cell.top()), QPoint(cell.right() - 1, cell.bottom()));
    painter->fillRect(box, colour);
    painter->drawRects(&box, 1);
    if (kind == RemarkKind::Failed) {
        // An outline drawn from a QRect ends one pixel past right() and bottom(), so the added
        // ones make the stroke meet the outline's corners.
        const QLine stroke(QPoint(box.left(), box.bottom() + 1), QPoint(box.right() + 1, box.top()));
        painter->drawLines(&stroke, 1);
    }
    painter->restore();
}

QColor CompilerRemarkDelegate::kindToColor(RemarkKind kind) const
{
    if (kind == RemarkKind::Information)
        return LUMConfig::DEFAULT_BACKGROUND_COLOUR;
    const auto style = TextEditor::TextStyle(styleOfKind(kind));
    const KIVConfig *config = KIVConfig::getInstance();
    // Each step may be null; the colour then stays invalid and no marker appears.
    const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
    const TextEditor::ColorScheme *scheme = editor ? editor->getColorScheme() : nullptr;
    if (scheme && scheme->contains(style)) {
        const QColor colour = scheme->formatFor(style).foreground();
        if (colour.isValid())
            return colour;
    }
    return QColor();
}

QString CompilerRemarkDelegate::multipleIndexTooltipText(const QList<QModelIndex> &indexes) const
{
    // A QMap iterates in key order, which groups the texts by kind whatever the row order. Rows
    // {Failed: "a", Success: "b"} and {Failed: "c"} give "ac" for Failed and "b" for Success; no
    // separator is added.
    KindTexts texts;
    for (const QModelIndex &index : indexes) {
        if (!index.model())
            continue;
        const QVariant value = index.data(Qt::UserRole);
        if (value.userType() != qMetaTypeId<KindTexts>())
            continue;
        const KindTexts row = value.value<KindTexts>();
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            texts[it.key()] += it.value();
    }
    QString text;
    for (const QString &part : qAsConst(texts))
        text += part;
    return OptimisationRemarksModel::truncateOverlengthRemarkTooltip(text);
}
