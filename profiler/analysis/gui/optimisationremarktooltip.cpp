/*
 * Shows compiler remarks in a popup that can be dragged, sized to its text and placed near the
 * cursor. The constructor prepares the text and measures it in a scratch document to fix the
 * label's width; showing the popup then settles its height and position. A click on a link travels
 * from the label to the popup, which splits it and emits a jump signal. The mouse entering or
 * leaving emits the identifiers to highlight, or an empty set.
 */
#include "profiler/analysis/gui/optimisationremarktooltip.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The longest line of a tip, in average characters.
constexpr int LineCharacters = 80;

// Each remark ends with its passes in brackets: a name such as
// loop-vectorize is not broken at its hyphen (a word joiner follows it).
QString withWholePassNames(const QString &text)
{
    // Matches only a bracketed list that closes a paragraph, so hyphens in the remark itself or in
    // its links are left alone. Excluding angle brackets keeps the match from running across a
    // tag.
    static const QRegularExpression passes(QStringLiteral(R"( \[[^\[\]<>]*\]</p>)"));
    QString shown;
    int done = 0;
    QRegularExpressionMatchIterator it = passes.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one unchanged. The copy after the
        // loop adds the tail, which is the whole text if nothing matched.
        shown += text.midRef(done, match.capturedStart() - done);
        QString names = match.captured();
        names.replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
        shown += names;
        done = match.capturedEnd();
    }
    shown += text.midRef(done);
    return shown;
}

} // namespace

OptimisationRemarkLabel::OptimisationRemarkLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
    , mWindow(parent)
    , mLastGlobalPosition(QCursor::pos())
{
    setContentsMargins(4, 3, 4, 3);
    setWordWrap(true);
}

void OptimisationRemarkLabel::mousePressEvent(QMouseEvent *event)
{
    // Dragging measures from the last known position, so a press has to set it afresh; otherwise
    // the first move would jump by the distance covered since the previous drag.
    if (event->buttons() & Qt::LeftButton)
        mLastGlobalPosition = event->screenPos().toPoint();
    QWidget::mousePressEvent(event);
}

void OptimisationRemarkLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        const QPoint global = event->screenPos().toPoint();
        // Moves by the step since the last event: from (100, 100) to (110, 95) shifts the window
        // by (10, -5). Global coordinates are needed because local ones shift along with the
        // window.
        if (mWindow)
            mWindow->move(mWindow->pos() + (global - mLastGlobalPosition));
        mLastGlobalPosition = global;
    }
    QWidget::mouseMoveEvent(event);
}

void OptimisationRemarkLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);
    // The base class opens its own painter on this widget, and only one may be active at a time.
    // The frame goes first so that the text lies on top of it.
    painter.end();
    QLabel::paintEvent(event);
}

OptimisationRemarkToolTip::OptimisationRemarkToolTip(const QString &text,
                                                     QSet<QString> identifiers,
                                                     const QString &debugPath, QWidget *parent,
                                                     Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , mDebugPath(debugPath)
    , mIdentifiers(std::move(identifiers))
{
    // A popup closes when the mouse is pressed outside it.
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_MouseTracking);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mLabel = new OptimisationRemarkLabel(this);
    mLabel->setText(withWholePassNames(text));
    // As wide as its longest line, up to 80 characters: a word-wrapped
    // label would narrow a short text to a quarter of that and show a
    // one-line remark on five.
    QTextDocument document;
    // The scratch document must use the label's font and its final text, word joiners included, or
    // the measured width would not fit what is shown.
    document.setDefaultFont(mLabel->font());
    document.setHtml(mLabel->text());
    document.setTextWidth(mLabel->fontMetrics().averageCharWidth() * LineCharacters);
    const QMargins margins = mLabel->contentsMargins();
    // Rounded up, since a fraction of a pixel too little would wrap the longest line. An ideal
    // width of 201.3 becomes 202, plus 4 and 4 for the margins, plus twice the label's own margin.
    mLabel->setMinimumWidth(int(std::ceil(document.idealWidth())) + margins.left()
                            + margins.right() + 2 * mLabel->margin());
    connect(mLabel, &QLabel::linkActivated, this, &OptimisationRemarkToolTip::linkActivated);
    layout->addWidget(mLabel);
}

void OptimisationRemarkToolTip::show()
{
    // The base class's show is not virtual, so this placement happens only when the call is made
    // through this type.
    move(QCursor::pos() + QPoint(2, 16));
    adjustSize();
    const QSize hint = sizeHint();
    // For a window, adjustSize stops at two thirds of the screen's size, so a long text can end up
    // lower than its hint. The full height is then forced and the popup is moved up: 800 high on
    // an area of 1040 from 0 starts at 240.
    if (height() < hint.height()) {
        setFixedSize(hint);
        // Null when the position lies on no screen; the widget's own screen serves instead.
        QScreen *screen = QGuiApplication::screenAt(pos());
        if (!screen)
            screen = this->screen();
        // The bottom of the screen's usable area, not of the screen: a
        // second screen or a panel at the bottom moves it.
        const QRect available = screen ? screen->availableGeometry() : QRect();
        move(x(), available.y() + available.height() - hint.height());
    }
    QWidget::show();
}

void OptimisationRemarkToolTip::linkActivated(const QString &link)
{
    const QStringList parts = link.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return;
    const QString &file = parts.at(0);
    // Text that is not a number gives 0, and parts after the third are ignored.
    const int line = parts.at(1).toInt(nullptr, 10);
    const int column = parts.at(2).toInt(nullptr, 10);
    const QString path = mDebugPath.endsWith(file) ? mDebugPath : file;
    emit jumpTo(path, line, column, true);
}

void OptimisationRemarkToolTip::enterEvent(QEvent *event)
{
    emit highlightIdentifiers(mIdentifiers);
    QWidget::enterEvent(event);
}

void OptimisationRemarkToolTip::leaveEvent(QEvent *event)
{
    // The empty set takes the place of the one sent on entering, leaving the receiver nothing to
    // highlight.
    emit highlightIdentifiers(QSet<QString>());
    QWidget::leaveEvent(event);
}
