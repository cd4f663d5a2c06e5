#include "detailswidgetlabel.h"

#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QtMath>

namespace {

const QChar ellipsis(0x2026);

} // namespace

DetailsWidgetLabel::DetailsWidgetLabel(QWidget *parent)
    : QLabel(parent)
{
    connect(this, &QLabel::linkActivated, this, &DetailsWidgetLabel::on_linkActivated);
    measure();
}

void DetailsWidgetLabel::setSummary(const QString &text)
{
    if (text == mSummary)
        return;
    mSummary = text;
    measure();
}

QString DetailsWidgetLabel::summary() const
{
    return mSummary;
}

void DetailsWidgetLabel::setSummaryToolTip(const QString &toolTip)
{
    mToolTip = toolTip;
    elide();
}

void DetailsWidgetLabel::setWrapping(bool on)
{
    if (on == wordWrap())
        return;
    setWordWrap(on);
    // The bar grows with the lines of a wrapped summary.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(on ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    setSizePolicy(policy);
    measure();
}

QSize DetailsWidgetLabel::sizeHint() const
{
    if (!wordWrap())
        return mWholeSizeHint;
    // A wrapping summary asks for a short line's width; a longer one takes
    // more lines at whatever width the bar has.
    const QMargins margins = contentsMargins();
    const int line = 30 * fontMetrics().averageCharWidth() + 2 * margin() + margins.left()
        + margins.right();
    return QSize(qMin(line, mWholeSizeHint.width()), mWholeSizeHint.height());
}

QSize DetailsWidgetLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const int cut = fontMetrics().horizontalAdvance(ellipsis) + 2 * margin() + margins.left()
        + margins.right();
    return QSize(qMin(cut, mWholeSizeHint.width()), mWholeSizeHint.height());
}

void DetailsWidgetLabel::on_linkActivated(const QString &)
{
    linkActivatedInClick = true;
}

void DetailsWidgetLabel::mouseReleaseEvent(QMouseEvent *event)
{
    linkActivatedInClick = false;
    QLabel::mouseReleaseEvent(event);
    if (!linkActivatedInClick)
        emit labelBackgroundClicked();
}

void DetailsWidgetLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void DetailsWidgetLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        measure();
        break;
    default:
        break;
    }
}

// The label's own measure of the whole summary, taken while it holds the
// whole text.
void DetailsWidgetLabel::measure()
{
    // Measured on one line; a wrapping label's height then follows its
    // width (heightForWidth).
    const bool wrap = wordWrap();
    if (wrap)
        setWordWrap(false);
    QLabel::setText(mSummary);
    mWholeSizeHint = QLabel::sizeHint();
    if (wrap)
        setWordWrap(true);
    updateGeometry();
    elide();
}

void DetailsWidgetLabel::elide()
{
    if (wordWrap()) {
        QLabel::setText(mSummary);
        setToolTip(mToolTip);
        return;
    }
    const int width = contentsRect().width() - 2 * margin();
    const QString shown = elidedSummary(width);
    const bool elided = shown != mSummary;
    QLabel::setText(shown);
    setToolTip(!mToolTip.isEmpty() ? mToolTip : elided ? mSummary : QString());
}

QString DetailsWidgetLabel::elidedSummary(int width) const
{
    const bool rich = textFormat() == Qt::RichText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(mSummary));
    if (!rich)
        return fontMetrics().elidedText(mSummary, Qt::ElideRight, width);

    QTextDocument document;
    document.setDefaultFont(font());
    document.setDocumentMargin(0);
    document.setHtml(mSummary);
    if (qCeil(document.idealWidth()) <= width)
        return mSummary;

    // Cut the first line where the ellipsis still fits, then step back
    // until the cut text does; blanks before the ellipsis go too.
    const int room = width - fontMetrics().horizontalAdvance(ellipsis);
    int cut = 0;
    const QTextBlock first = document.firstBlock();
    if (room > 0 && first.layout() && first.layout()->lineCount() > 0)
        cut = first.position()
            + first.layout()->lineAt(0).xToCursor(room, QTextLine::CursorBetweenCharacters);
    QTextCursor cursor(&document);
    cursor.setPosition(cut);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const auto trimBlanks = [&] {
        while (cursor.position() > 0 && document.characterAt(cursor.position() - 1).isSpace())
            cursor.deletePreviousChar();
    };
    trimBlanks();
    // The ellipsis is no part of a link that it cuts.
    QTextCharFormat format = cursor.charFormat();
    format.setAnchor(false);
    format.setAnchorHref(QString());
    format.setAnchorNames(QStringList());
    cursor.insertText(QString(ellipsis), format);
    while (qCeil(document.idealWidth()) > width && cursor.position() > 1) {
        cursor.movePosition(QTextCursor::Left);
        cursor.deletePreviousChar();
        trimBlanks();
        cursor.movePosition(QTextCursor::Right);
    }
    // Only the text and its own formats: the label's font stays the label's.
    return QTextDocumentFragment(&document).toHtml();
}
