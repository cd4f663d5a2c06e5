/*
 * Measures and paints the label's text through a QTextDocument, so that rich text can be shortened
 * without cutting into its markup. A paint compares the document's ideal width with the room
 * inside the margins: text that fits is left to QLabel, longer text is cut and drawn here. Both
 * ways record the text shown and where it ends.
 */
#include "profiler/timelines/panel/metricviewdetailslabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

#include <memory>

namespace {

const QChar ellipsis(0x2026);

void fill(QTextDocument &document, const QLabel &label)
{
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    // Under AutoText this makes the same guess as QLabel, so tags are measured as formatting
    // wherever QLabel would draw them as such.
    const bool rich = label.textFormat() == Qt::RichText
            || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (rich)
        document.setHtml(label.text());
    else
        document.setPlainText(label.text());
}

// The document cut after its first `length` characters, an ellipsis in the
// format of the last one kept.
std::unique_ptr<QTextDocument> cut(const QTextDocument &document, int length)
{
    // Works on a clone, because the search below cuts the same full document again at other
    // lengths.
    std::unique_ptr<QTextDocument> result(document.clone());
    QTextCursor cursor(result.get());
    cursor.setPosition(length);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(QString(ellipsis));
    return result;
}

} // namespace

MetricViewDetailsLabel::MetricViewDetailsLabel(QWidget *parent)
    : QLabel(parent)
{
}

int MetricViewDetailsLabel::wholeTextWidth() const
{
    QTextDocument document;
    fill(document, *this);
    const QMargins frame = contentsMargins();
    return qCeil(document.idealWidth()) + frame.left() + frame.right() + 2 * margin();
}

void MetricViewDetailsLabel::paintEvent(QPaintEvent *event)
{
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextDocument document;
    fill(document, *this);
    if (document.idealWidth() <= room.width()) {
        mShownText = document.toPlainText();
        mShownTextEnd = room.left() + qCeil(document.idealWidth());
        QLabel::paintEvent(event);
        return;
    }
    // The search lays out a new document for each trial, so it runs only when the text or the room
    // has changed.
    if (text() != mCutText || room.width() != mCutWidth) {
        // The longest beginning that fits with its ellipsis.
        int low = 0;
        // characterCount includes the final paragraph separator, so one less is the last position
        // a cursor can take.
        int high = document.characterCount() - 1;
        while (low < high) {
            // Rounding up keeps the loop moving: with low 4 and high 5 it tries 5 and ends at 5 or
            // 4, while rounding down would try 4 for ever. If nothing fits, low stays 0 and the
            // ellipsis stands alone.
            const int middle = (low + high + 1) / 2;
            if (cut(document, middle)->idealWidth() <= room.width())
                low = middle;
            else
                high = middle - 1;
        }
        mCutText = text();
        mCutWidth = room.width();
        mCutLength = low;
    }
    const std::unique_ptr<QTextDocument> shown = cut(document, mCutLength);
    mShownText = shown->toPlainText();
    mShownTextEnd = room.left() + qCeil(shown->idealWidth());

    QPainter painter(this);
    drawFrame(&painter);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(0, 0, room.width(), room.height());
    const qreal height = shown->size().height();
    const qreal top = alignment() & Qt::AlignTop ? 0
            : alignment() & Qt::AlignBottom     ? room.height() - height
                                                : (room.height() - height) / 2;
    painter.translate(room.left(), room.top() + top);
    painter.setClipRect(context.clip);
    shown->documentLayout()->draw(&painter, context);
}
