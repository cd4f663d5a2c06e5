/*
 * Turns mouse, wheel and modifier-key input over a metric graph into selection changes, vertical
 * zoom and pan, and a matching cursor shape. A press records an anchor time, the selection as it
 * stood and the mouse row; moves measure against these, and the release decides whether the
 * gesture was an undo, a click, an abandoned drag or a finished selection. Selection changes leave
 * as signals, since nothing here writes the selection itself.
 */
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QWhatsThis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QPoint roundedPosition(const QPointF &position)
{
    // Halves go upward on both sides of zero, so 2.5 gives 3 and -1.5 gives -1; a plain cast would
    // truncate toward zero.
    return QPoint(int(std::floor(position.x() + 0.5)), int(std::floor(position.y() + 0.5)));
}

bool hasZoomKey(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

bool hasPanKey(Qt::KeyboardModifiers modifiers)
{
    return modifiers & Qt::ShiftModifier;
}

Qt::KeyboardModifiers modifiersOf(const QInputEvent *event)
{
    return QApplication::keyboardModifiers() | event->modifiers();
}

} // namespace

const QPixmap &AbstractMetricViewGraph::verticalZoomCursor()
{
    // Built on the first call, because a QPixmap needs the application object, which does not
    // exist yet when namespace-level statics are set up.
    static const QPixmap cursor(QStringLiteral(":/zoom/viewmag_vertical.png"));
    return cursor;
}

const QPixmap &AbstractMetricViewGraph::verticalZoomWithDragHintCursor()
{
    static const QPixmap cursor(QStringLiteral(":/zoom/viewmag_vertical2.png"));
    return cursor;
}

int AbstractMetricViewGraph::currentCursorResizeRange() const
{
    // One sample's width in pixels, but at least mResizeRange, so an edge stays easy to grab when
    // samples are narrower than a pixel.
    return std::max(offsetOfSample(1, false) - offsetOfSample(0, false), mResizeRange);
}

void AbstractMetricViewGraph::showWhatsThisText(const QString &text)
{
    QWhatsThis::showText(QCursor::pos(), text, this);
}

void AbstractMetricViewGraph::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = roundedPosition(event->localPos());
    const int x = position.x();
    const int left = offsetOfTimeMs(mSelectionStartMs, false);
    // The selection's end is inclusive, so its right edge is where the next millisecond begins.
    const int right = offsetOfTimeMs(mSelectionEndMs + 1, false);
    const int grab = currentCursorResizeRange();
    // The anchor is the end of the range that stays put. Away from both edges it is the pressed
    // time, which starts a new selection. Near an edge it is the opposite end: with edges at 100
    // and 200 and a grab range of 5, a press at 103 anchors the selection's end and drags its
    // start.
    if (isSelectingAll() || (std::abs(x - left) >= grab && std::abs(x - right) >= grab))
        mDragAnchorTimeMs = displayTimeAt(x);
    else if (std::abs(x - right) >= std::abs(x - left))
        mDragAnchorTimeMs = mSelectionEndMs;
    else
        mDragAnchorTimeMs = mSelectionStartMs;
    mSelectionStartBeforeDragMs = mSelectionStartMs;
    mSelectionEndBeforeDragMs = mSelectionEndMs;
    // The press row stays fixed as the centre of a zoom drag, while the last row follows the mouse
    // to give step sizes.
    mPressMouseY = position.y();
    mLastMouseY = position.y();
    updateCursor(position, modifiersOf(event), event->buttons());
    event->accept();
}

void AbstractMetricViewGraph::mouseMoveEvent(QMouseEvent *event)
{
    if (numSamples() < 1)
        return;
    const QPoint position = roundedPosition(event->localPos());
    const int previousY = mLastMouseY;
    mLastMouseY = position.y();
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    const qint64 t = displayTimeAt(position.x());
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (leftHeld) {
        if (hasZoomKey(modifiers)) {
            // Dragging up 20 pixels gives 3 zoom steps, as many as three wheel notches.
            applyVerticalZoom((previousY - position.y()) * 0.15, mPressMouseY);
            userCustomisedZoomOrPan();
        } else if (hasPanKey(modifiers)) {
            // Six pixels give 120, the angle delta of one wheel notch, so dragging and scrolling
            // pan by the same measure.
            applyVerticalPan((position.y() - previousY) * 20);
            userCustomisedZoomOrPan();
        } else if (t != mDragAnchorTimeMs) {
            // Stays set when the mouse returns to the anchor, which lets the release tell an
            // abandoned drag from a click.
            mSelectionDragged = true;
            emit userSelectionChanging(std::min(mDragAnchorTimeMs, t), std::max(mDragAnchorTimeMs, t));
        }
    }
    if (!isEmpty() && mLumDiffData) {
        const int index = mLumDiffData->indexForDisplayTime(t, mLumDiffProfile);
        const int bin = histogramBinAt(index, position.y());
        // Past this profile's last sample the cursor stays where it was.
        if (t < mLumDiffData->endTimeForLastSample(mLumDiffProfile))
            emit userChangedSampleCursorTimeMs(t);
        emit detailsText(leftHeld ? timeRangeString() : detailsString(index, bin));
    }
    updateCursor(position, modifiers, event->buttons());
    event->accept();
}

void AbstractMetricViewGraph::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint position = roundedPosition(event->localPos());
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (event->button() == Qt::RightButton) {
        if (mSampleSelectionUndoAvailable)
            emit userUndoSampleSelection();
    } else if (modifiers == Qt::NoModifier) {
        const qint64 t = displayTimeAt(position.x());
        if (!mSelectionDragged && t == mDragAnchorTimeMs && mSelectionStartMs <= t
            && t <= mSelectionEndMs) {
            if (isFullyHorizontallyZoomed())
                showWhatsThisText(tr("<p>The maximum horizontal zoom has been reached.<p>Right "
                                     "click on the graph to zoom out."));
            else
                setHorizontalZoomToFitSelection();
        } else if (t == mDragAnchorTimeMs) {
            // The drag came back to its anchor, so the range saved at the press is announced
            // again.
            if (mSelectionDragged) {
                emit userSelectionChanging(mSelectionStartBeforeDragMs, mSelectionEndBeforeDragMs);
                emit userSelectionChanged(mSelectionStartBeforeDragMs, mSelectionEndBeforeDragMs);
            }
        } else {
            emit userSelectionChanged(mSelectionStartMs, mSelectionEndMs);
        }
    }
    // Cleared after every release, whatever the button or modifiers, so the next press starts as a
    // possible click.
    mSelectionDragged = false;
    updateCursor(position, modifiers, event->buttons());
    event->accept();
}

void AbstractMetricViewGraph::mouseDoubleClickEvent(QMouseEvent *event)
{
    const qint64 t = displayTimeAt(roundedPosition(event->localPos()).x());
    if (t < mSelectionStartMs || t > mSelectionEndMs) {
        emit userSelectAll();
        // Runs after the signal, so it fits the selection that directly connected receivers have
        // set by then.
        setHorizontalZoomToFitSelection();
    }
    event->accept();
}

void AbstractMetricViewGraph::wheelEvent(QWheelEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int delta = event->angleDelta().y();
    if (hasZoomKey(modifiers)) {
        applyVerticalZoom(delta / 120.0, int(event->position().y()));
        userCustomisedZoomOrPan();
        event->accept();
    } else if (isVerticallyZoomed() && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        applyVerticalPan(delta);
        userCustomisedZoomOrPan();
        event->accept();
    } else {
        // An ignored wheel event goes on to the parent widget, which can scroll with it.
        event->ignore();
    }
}

void AbstractMetricViewGraph::leaveEvent(QEvent *event)
{
    emit userChangedSampleCursorTimeMs(-1);
    emit detailsText(QString());
    QAbstractItemView::leaveEvent(event);
}

void AbstractMetricViewGraph::contextMenuEvent(QContextMenuEvent *event)
{
    // The right button undoes a selection on release, so the menu request ends here instead of
    // reaching a parent.
    event->accept();
}

void AbstractMetricViewGraph::updateCursor(const QPoint &position,
                                           Qt::KeyboardModifiers modifiers,
                                           Qt::MouseButtons buttons)
{
    const int x = position.x();
    const int left = offsetOfTimeMs(mSelectionStartMs, false);
    const int right = offsetOfTimeMs(mSelectionEndMs, false);
    const int grab = currentCursorResizeRange();
    const bool all = isSelectingAll();
    const bool leftHeld = buttons & Qt::LeftButton;
    // The order of the tests is their priority: a selection edge within reach wins over the zoom
    // and pan keys.
    if (!all && (std::abs(x - left) < grab || std::abs(x - right) < grab)) {
        setCursor(Qt::SizeHorCursor);
    } else if (!all && modifiers == Qt::NoModifier && leftHeld) {
        setCursor(Qt::SizeHorCursor);
    } else if (hasZoomKey(modifiers)) {
        const QPixmap &pixmap = leftHeld ? verticalZoomWithDragHintCursor() : verticalZoomCursor();
        // Without its picture the zoom cursor falls back to the pan cursor's shape.
        if (pixmap.isNull())
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
    } else if (hasPanKey(modifiers)) {
        setCursor(Qt::SizeVerCursor);
    } else if (left < x && x < right && !all) {
        if (!isFullyHorizontallyZoomed()) {
            if (cursor().shape() != Qt::PointingHandCursor)
                setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
    } else if (cursor().shape() != Qt::ArrowCursor) {
        // A picture cursor reports a bitmap shape, so this also removes a zoom cursor once its key
        // is up.
        unsetCursor();
    }
}

void AbstractMetricViewGraph::modifierKeyChanged()
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    // A key press brings no mouse event, so the state is asked of the system instead of taken from
    // the last event.
    if (rect().contains(position))
        updateCursor(position, QApplication::queryKeyboardModifiers(), QApplication::mouseButtons());
}
