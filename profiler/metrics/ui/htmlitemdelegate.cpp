/*
 * Measures and draws item text with a QTextDocument built anew for the purpose. sizeHint() keeps
 * its results by text, while paint() lays the text out again at each call. Neither wraps lines, so
 * the drawn text fits the size the view was told.
 */
#include "profiler/metrics/ui/htmlitemdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace {

constexpr int kMaxCachedSizes = 20000;

} // namespace

void HtmlItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem options = option;
    initStyleOption(&options, index);

    // The background only: the text below is drawn as rich text.
    QStyle *style = QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);

    painter->save();
    // The clip is given in the painter's coordinates before the move, so it must be set before
    // translate(); the document then draws from its own origin.
    painter->setClipRect(options.rect);
    painter->translate(options.rect.topLeft());

    QPalette::ColorGroup group = QPalette::Active;
    if (!(options.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(options.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role
        = (options.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    // The document takes its default text colour from the Text role, so even the highlighted
    // colour is stored there.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, options.palette.color(group, role));

    QTextDocument document;
    document.setHtml(options.text);
    document.setTextWidth(-1);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize HtmlItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto it = m_sizes.constFind(text);
    if (it != m_sizes.constEnd())
        return it.value();
    QTextDocument document;
    document.setHtml(text);
    const QSize size(int(document.idealWidth()), int(document.size().height()));
    // The whole cache goes at the limit, so it holds 20000 sizes at most.
    if (m_sizes.size() >= kMaxCachedSizes)
        m_sizes.clear();
    m_sizes.insert(text, size);
    return size;
}
