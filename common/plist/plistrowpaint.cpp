/*
 * Draws a row into an off-screen pixmap and copies the exposed part to the widget. paintEvent
 * picks the detailed or the summary painter, and both fill the background, draw the name column
 * and then add cells or text. Sizes, modes, colours and state sets come from the view, while the
 * row supplies its items and selection. Painting also records the tool-tip regions, so they are
 * valid only for the last paint. Each row's summary width feeds the view's widest width, which the
 * summary painter reads back to line up columns across rows.
 */
#include "common/plist/plistrow.h"

#include "common/plist/plistview.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/compactnumberlist.h"
#include "common/widgets/guiutil.h"
#include "debugger/session/vprocess.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {
// A painter opened on a pixmap does not start with the widget's pen, background and font, so they
// are copied over before anything is drawn or measured.
void preparePainter(QPainter &painter, const QWidget *widget)
{
    painter.setPen(widget->palette().color(QPalette::WindowText));
    painter.setBackground(QBrush(widget->palette().color(QPalette::Window)));
    painter.setFont(widget->font());
}
} // namespace

// Faded mode overrides the rest. The name column of a row that is not highlighted counts as black,
// because paintBackground starts its gradient there from black; text colours are derived from this
// result.
QColor PListRow::getBackgroundColor(bool nameColumn) const
{
    if (mView->isFadedMode())
        return mFadedColor;
    if ((mRowSelected && mView->isSelectedRowIndicated()) || !nameColumn)
        return mRowColor;
    return QColor(Qt::black);
}

QColor PListRow::getTextColor(bool nameColumn) const
{
    return ColorUtils::getTextColor(getBackgroundColor(nameColumn));
}

QColor PListRow::getCommentColor() const
{
    return ColorUtils::getCommentTextColor(getBackgroundColor(false));
}

// uncut is written only when the short list reports a cut, so a caller that passes in an empty
// string can test it afterwards to see whether a tool tip is needed.
QString PListRow::getSummaryText(QString *uncut) const
{
    bool cut = false;
    const QString list = CompactNumberList::toString(mItems, 30, 0, true, &cut, true);
    if (uncut && cut)
        *uncut = CompactNumberList::toString(mItems, 150, 80, false, nullptr, true);
    return tr("%1 (%2)").arg(mView->getItemText(getNumItems()), list);
}

int PListRow::getSummaryTextWidth() const
{
    const QString text = getSummaryText();
    const QFont current = font();
    // A null QString compares equal to an empty one, so the isNull test forces the first
    // measurement. After that the width is measured again only when the text or the font differs.
    if (text != mMeasuredSummary || current != mMeasuredFont || mMeasuredSummary.isNull()) {
        mMeasuredSummaryWidth = QFontMetrics(current).horizontalAdvance(text);
        mMeasuredSummary = text;
        mMeasuredFont = current;
    }
    return mMeasuredSummaryWidth;
}

void PListRow::paintEvent(QPaintEvent *event)
{
    // The painters append regions as they draw, so the old ones must go first or they would pile
    // up with every paint.
    mToolTips.clear();
    // A pixmap without area is null and cannot be painted on.
    if (width() <= 0 || height() <= 0)
        return;
    // The pixmap starts with undefined content and paintBackground fills just the exposed part.
    // That is enough because only event->rect() is copied to the widget at the end.
    QPixmap pixmap(size());
    {
        // The inner scope ends this painter before the pixmap is used as a source below.
        QPainter painter(&pixmap);
        preparePainter(painter, this);
        const GroupDisplayView view = getCurrentView();
        switch (view) {
        case DetailedView:
            paintDetailedView(event, painter);
            break;
        case SummaryView:
            paintSummaryView(event, painter);
            break;
        default:
            qWarning("View mode %d not recognised", int(view));
            paintDetailedView(event, painter);
            break;
        }
    }
    QPainter widgetPainter(this);
    preparePainter(widgetPainter, this);
    widgetPainter.drawPixmap(event->rect(), pixmap, event->rect());
}

// Splits the exposed area at nameEnd: gradient or flat colour to the left, flat colour to the
// right. An exposed area that lies wholly on one side skips the other part.
void PListRow::paintBackground(QPaintEvent *event, QPainter &painter)
{
    const QRect r = event->rect();
    const int nameEnd = mView->getNameSize() + 2 * mView->getBorderSize();
    const bool faded = mView->isFadedMode();
    const bool highlighted = mRowSelected && mView->isSelectedRowIndicated();
    if (r.left() < nameEnd) {
        const QRect nameRect(QPoint(r.left(), r.top()), QPoint(nameEnd - 1, r.bottom()));
        if (faded) {
            painter.fillRect(nameRect, mFadedColor);
        } else if (highlighted) {
            painter.fillRect(nameRect, mHighlightColor);
        } else {
            const QPen pen = painter.pen();
            for (int x = r.left(); x < nameEnd; ++x) {
                // The shade depends on the absolute x, so a partial repaint continues the same
                // gradient. With nameEnd 148 and a red value of 200, x = 74 gives a factor of 0.5
                // and a red of 100.
                const float f = float(x) / float(nameEnd);
                painter.setPen(QColor(int(mRowColor.red() * f), int(mRowColor.green() * f),
                                      int(mRowColor.blue() * f)));
                painter.drawLine(x, r.top(), x, r.bottom() + 1);
            }
            painter.setPen(pen);
        }
    }
    if (r.right() >= nameEnd) {
        // The name part ends at nameEnd - 1, so this part starts at nameEnd at the earliest and
        // the two never overlap.
        const QRect rest(QPoint(std::max(nameEnd, r.left()), r.top()), r.bottomRight());
        painter.fillRect(rest, faded ? mFadedColor : highlighted ? mHighlightColor : mRowColor);
    }
}

// Draws with the pen the caller has set, so the name column's text colour must be chosen first.
// mNameLayout records the outcome: 2 for name above button, 1 for a name wider than the column, 0
// for one that fits.
void PListRow::paintName(QPaintEvent *, QPainter &painter)
{
    const int b = mView->getBorderSize();
    const int n = mView->getNameSize();
    const bool button = shouldShowButton();
    int h = height();
    QString text = mName;
    int flags = Qt::AlignVCenter | Qt::TextWordWrap;
    if (button) {
        // Name and button share the height. With a row 60 high and a border of 4, the name gets 0
        // to 30 and the button starts at 32 with a height of 26.
        h = height() / 2;
        text = mDisplayName;
        mNameLayout = 2;
        flags = Qt::AlignVCenter | Qt::TextSingleLine;
    }
    if (mView->isFadedMode())
        text = makeFadedName(text);

    QPalette buttonPalette = mShowButton->palette();
    buttonPalette.setColor(QPalette::All, QPalette::Button, getBackgroundColor(false));
    buttonPalette.setColor(QPalette::All, QPalette::ButtonText, getTextColor(false));
    mShowButton->setPalette(buttonPalette);

    painter.drawText(QRect(b, 0, n, h), flags, text);

    if (button) {
        mShowButton->setGeometry(b, h + b / 2, n - 4 * b, h - b);
        // Queued, so the button's visibility changes only after control is back in the event loop
        // and not in the middle of the paint.
        QMetaObject::invokeMethod(mShowButton, "show", Qt::QueuedConnection);
    } else {
        mNameLayout = fontMetrics().horizontalAdvance(text) > n ? 1 : 0;
        QMetaObject::invokeMethod(mShowButton, "hide", Qt::QueuedConnection);
    }
}

// A selected row is split into two lines: summary and state counts above, the current-item field
// and extra information below. Other rows use their full height for the first line.
void PListRow::paintSummaryView(QPaintEvent *event, QPainter &painter)
{
    paintBackground(event, painter);
    painter.setPen(getTextColor(true));
    paintName(event, painter);
    const QColor textColor = getTextColor(false);
    painter.setPen(textColor);

    const QFontMetrics metrics = fontMetrics();
    const int b = mView->getBorderSize();
    const int x0 = xOrigin();
    const int lineHeight = mRowSelected ? height() / 2 : height();
    const QString currentlySelected = tr("Currently selected:");
    // The view's widest summary is used instead of this row's own, so the state columns start at
    // the same x in all rows. The label of the second line shares the column and may widen it.
    const int colW = std::max(mView->getWidestSummaryTextWidth(),
                              metrics.horizontalAdvance(currentlySelected));

    QString uncut;
    const QString summary = getSummaryText(&uncut);
    QRect drawn;
    painter.drawText(QRect(x0, 0, colW, lineHeight), Qt::AlignVCenter, summary, &drawn);
    if (!uncut.isEmpty())
        mToolTips.append(qMakePair(drawn, uncut));

    const int gap = metrics.horizontalAdvance(QStringLiteral("0000000"));
    int x = x0 + colW + gap;
    const int states = mView->getNumItemStates();
    QVector<int> leftEdges(states, 0);
    // Columns are sized for the job's total and not for the current count, so they stay put as
    // counts change. A total of 12345 reserves five digits, a total of 16 still four.
    const int digits = std::max(4, int(QString::number(VProcess::getTotal()).size()));
    const QColor commentColor = getCommentColor();
    for (int s = 0; s < states; ++s) {
        leftEdges[s] = x;
        const QString label = mView->getStateName(s) + QStringLiteral(": ");
        const int columnWidth = metrics.horizontalAdvance(label)
                + digits * metrics.horizontalAdvance(QLatin1Char('0'));
        // The view's state sets span all rows; the intersection leaves this row's share.
        const CompactSet<int> inState = mView->getStateItems(s).intersected(mItems);
        const int c = PListSets::count(inState);
        painter.setPen(c == 0 ? commentColor : textColor);
        painter.drawText(QRect(x, 0, columnWidth, lineHeight), Qt::AlignVCenter,
                         label + QString::number(c), &drawn);
        mToolTips.append(qMakePair(
                drawn, CompactNumberList::toString(inState, 150, 80, true, nullptr, true)));
        x += columnWidth + b;
    }
    painter.setPen(textColor);

    if (!mRowSelected) {
        // The pointer is tested directly because it stays null until a field exists, and there is
        // then nothing to hide.
        if (mItemEdit)
            mItemEdit->hide();
        return;
    }

    painter.drawText(QRect(x0, lineHeight, width(), lineHeight), Qt::AlignVCenter,
                     currentlySelected);
    QLineEdit *field = itemField();
    QPalette editPalette = field->palette();
    editPalette.setColor(QPalette::All, QPalette::WindowText, textColor);
    editPalette.setColor(QPalette::All, QPalette::Window, getBackgroundColor(false));
    field->setPalette(editPalette);
    field->setGeometry(x0 + colW + gap, lineHeight + b / 2, gap, lineHeight - b);
    field->show();

    if (mSelection.isEmpty())
        return;
    // With several items selected, the smallest one supplies the information.
    QString info = mView->getExtraInfoText(PListSets::first(mSelection));
    if (info.isEmpty())
        return;
    info = HtmlUtil::toText(info);
    const int editorEnd = field->x() + field->width() + b;
    // Beside the current-item field when no state column starts beyond it.
    int infoX = editorEnd;
    // State 0 starts at the field's own left edge and so never qualifies. State 1 does when column
    // 0 is at least gap wide; the text then lines up under that column.
    for (int s = 0; s < states; ++s) {
        if (leftEdges[s] >= editorEnd) {
            infoX = leftEdges[s];
            break;
        }
    }
    const QRect infoRect(infoX, lineHeight, width(), lineHeight);
    if (info.contains(QLatin1Char('\n'))) {
        // The dot also matches newlines here, so everything from the first line break on is
        // replaced at once: "a\nb\nc" becomes "a ...". The full text goes into the tool tip.
        static const QRegularExpression rest(QStringLiteral("\n.*"),
                                             QRegularExpression::DotMatchesEverythingOption);
        QString firstLine = info;
        firstLine.replace(rest, QStringLiteral(" ..."));
        painter.drawText(infoRect, Qt::AlignVCenter, firstLine, &drawn);
        mToolTips.append(qMakePair(drawn, info));
    } else {
        painter.drawText(infoRect, Qt::AlignVCenter, info);
    }
}

// Lays the items out in ascending order, left to right, and wraps after the view's number of
// columns.
void PListRow::paintDetailedView(QPaintEvent *event, QPainter &painter)
{
    if (mItemEdit)
        mItemEdit->hide();
    paintBackground(event, painter);
    painter.setPen(getTextColor(true));
    paintName(event, painter);

    const int b = mView->getBorderSize();
    const int w = mView->getItemWidth();
    const int h = mView->getItemHeight();
    // With zero columns the wrap test below would never match and all cells would run on in one
    // line.
    const int columns = std::max(1, mView->getNumColumns());
    const int x0 = xOrigin();
    const bool faded = mView->isFadedMode();
    const bool states = mView->usingStates();
    const int lastItem = mView->getLastItem();
    const bool focused = hasFocus();
    int x = x0;
    int y = b;
    int column = 0;
    int cells = 0;
    for (const Range<int> range : mItems) {
        // At most 128 cells are drawn per row, however large the set is; further ranges fail this
        // test at once.
        for (int item = range.first; item < range.end && cells < 128; ++item, ++cells) {
            const bool selected = mRowSelected && PListSets::contains(mSelection, item);
            QPen pen(Qt::black, 1, Qt::SolidLine);
            // The dotted outline marks the view's last item, and only in the selected row while it
            // has the keyboard focus.
            if (item == lastItem && mRowSelected && focused)
                pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            const QBrush oldBrush = painter.brush();
            if (states) {
                // The highlight reaches one border beyond the cell on each side and must be filled
                // before the shape, which is drawn over it.
                if (faded && selected)
                    painter.fillRect(QRect(x - b, y - b, w + 2 * b, h + 2 * b), mHighlightColor);
                painter.setBrush(mView->getItemColor(item, selected));
            } else if (selected) {
                painter.setBrush(QColor(191, 255, 191));
            } else {
                painter.setBrush(faded ? QColor(127, 127, 127) : QColor(136, 223, 136));
            }
            drawItem(painter, x + 1, y + 1, w - 2, h - 2);
            // Back to a solid pen, since the dotted one was meant for the outline alone.
            painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
            painter.setBrush(oldBrush);

            const QString label =
                    mView->usingNames() ? mView->getItemName(item) : QString::number(item);
            painter.drawText(QRect(x, y, w, h),
                             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, label);
            // Icons are indexed by item number, not by position in the row, and the list may be
            // shorter than the highest item.
            if (item >= 0 && item < mIcons.size() && !mIcons.at(item).isNull()) {
                const QPixmap &icon = mIcons.at(item);
                // The icon's lower right corner lies one border outside the cell, in the gap to
                // its neighbours.
                painter.drawPixmap(x + w + b - icon.width(), y + h + b - icon.height(), icon);
            }
            x += w + b;
            if (++column == columns) {
                column = 0;
                x = x0;
                y += h + b;
            }
        }
    }
}

// Expects a rectangle already inset by one pixel and the brush set by the caller. The ellipse
// grows back to the full cell, while the rectangle is filled and then outlined with the brush
// switched off, which is restored afterwards. Other shapes draw nothing.
void PListRow::drawItem(QPainter &painter, int x, int y, int w, int h)
{
    switch (mView->getItemShape()) {
    case EllipseShape:
        painter.drawEllipse(x - 1, y - 1, w + 2, h + 2);
        break;
    case RectangleShape: {
        painter.fillRect(QRect(x, y, w, h), painter.brush());
        const QBrush brush = painter.brush();
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(x, y, w, h);
        painter.setBrush(brush);
        break;
    }
    default:
        break;
    }
}
