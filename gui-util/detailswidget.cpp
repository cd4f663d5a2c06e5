/*
 * Shows a summary bar above a details widget and keeps both in step with one state: expanded,
 * collapsed or without summary. Clicks on the button, the check box or the bar lead to setState(),
 * which stores the state, lets updateControls() derive from it what is visible, enabled and
 * checked, and then emits expanded(). Setters that change other inputs of that derivation, such as
 * the details widget or the use of the check box, call updateControls() themselves. The frame
 * behind it all is painted from two cached pictures, one for the expanded state and one for the
 * others.
 */
#include "detailswidget.h"

#include "detailsbutton.h"
#include "detailswidgetlabel.h"
#include "displaycolour_p.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>

// The panel's data and child widgets. The children belong to the panel through Qt's parent
// relation, so nothing here deletes them; the spacer has no parent and changes owner with the use
// of the check box.
class DetailsWidgetPrivate
{
public:
    explicit DetailsWidgetPrivate(DetailsWidget *panel);

    void updateControls();
    QPixmap cacheBackground(const QSize &size);

    DetailsWidget *q;
    DetailsButton *detailsButton;
    QGridLayout *grid;
    DetailsWidgetLabel *summaryLabel;
    QCheckBox *summaryCheckBox;
    QLabel *additionalSummaryLabel;
    // Guarded: the client may delete either widget itself.
    QPointer<QWidget> toolWidget;
    QPointer<QWidget> widget;
    QSpacerItem *summaryCheckBoxSpacer;
    QPixmap expandedBackground;
    QPixmap collapsedBackground;
    DetailsWidget::State state = DetailsWidget::Collapsed;
    bool useCheckBox = false;
    bool detailButtonVisible = true;
    bool detailButtonEnabled = true;
    // Must stay declared before translucent, whose initialiser reads it.
    bool drawTopGradient;
    bool translucent;
    bool toggleOnSummaryBarClicks = true;
};

DetailsWidgetPrivate::DetailsWidgetPrivate(DetailsWidget *panel)
    : q(panel),
      detailsButton(new DetailsButton(panel)),
      grid(new QGridLayout(panel)),
      summaryLabel(new DetailsWidgetLabel(panel)),
      summaryCheckBox(new QCheckBox(panel)),
      additionalSummaryLabel(new QLabel(panel)),
      summaryCheckBoxSpacer(new QSpacerItem(6, 6, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      drawTopGradient(isHighColourDisplay()),
      translucent(drawTopGradient)
{
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    summaryLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    summaryLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    summaryLabel->setContentsMargins(6, 6, 6, 6);

    summaryCheckBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    summaryCheckBox->setContentsMargins(6, 6, 6, 6);
    // Hidden and outside the grid until setUseCheckBox() puts it there.
    summaryCheckBox->setVisible(false);

    additionalSummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    additionalSummaryLabel->setContentsMargins(6, 6, 6, 6);
    additionalSummaryLabel->setWordWrap(true);
    additionalSummaryLabel->setVisible(false);

    // Columns of row 0: spacer, check box, summary, tool widget, button. Row 1 holds the
    // additional summary and row 2 the details widget, both across all five columns.
    grid->addWidget(summaryLabel, 0, 2);
    grid->addWidget(detailsButton, 0, 4);
    grid->addWidget(additionalSummaryLabel, 1, 0, 1, 5);
    QWidget::setTabOrder(summaryCheckBox, detailsButton);
}

// Derives the look of the children from the state and the flags, so it has to run after a change
// to either. An unchecked check box in use overrides the state: an Expanded panel then hides its
// details widget and disables the button and the tool widget, yet stays Expanded.
void DetailsWidgetPrivate::updateControls()
{
    const bool checkBoxAllows = !useCheckBox || summaryCheckBox->isChecked();
    if (widget)
        widget->setVisible((state == DetailsWidget::Expanded || state == DetailsWidget::NoSummary) && checkBoxAllows);
    {
        // The button's toggle drives setExpanded; mirroring the state here must
        // not feed back (it would turn NoSummary into Collapsed).
        const QSignalBlocker blocker(detailsButton);
        detailsButton->setChecked(state == DetailsWidget::Expanded && widget);
    }
    detailsButton->setEnabled(detailButtonEnabled && checkBoxAllows);
    detailsButton->setVisible(state != DetailsWidget::NoSummary && detailButtonVisible);
    summaryLabel->setVisible(state != DetailsWidget::NoSummary);
    summaryCheckBox->setVisible(state != DetailsWidget::NoSummary && useCheckBox);
    if (toolWidget)
        toolWidget->setEnabled(checkBoxAllows);

    // Let the surrounding dialog resize in this same event-loop turn.
    for (QWidget *w = q; w; w = w->parentWidget()) {
        // A minimum height left on the dock would keep it from shrinking when the panel collapses.
        if (auto *dock = qobject_cast<QDockWidget *>(w))
            dock->setMinimumHeight(0);
        // Goes from the panel outwards, so that each parent's layout works with sizes its children
        // have already updated.
        if (w->layout())
            w->layout()->activate();
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            // Sent rather than posted: the scroll area handles it before the call returns, so the
            // event can live on the stack.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
        }
    }
}

// Draws the panel's background for one size: a light fill, a gradient behind the bar in
// translucent mode, and a double frame. On an opaque display the colours are blended with the
// palette's background first.
QPixmap DetailsWidgetPrivate::cacheBackground(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const QColor start = translucent ? QColor(Qt::transparent) : q->palette().color(q->backgroundRole());
    const auto shade = [&](const QColor &c) { return translucent ? c : blendOpaque(c, start); };
    QPixmap pixmap(size);
    pixmap.fill(start);
    QPainter p(&pixmap);

    // The gradient ends at the bottom of the tallest of these, not at the end of the additional
    // summary.
    int barHeight = std::max(detailsButton->height(), summaryLabel->height());
    if (useCheckBox)
        barHeight = std::max(barHeight, summaryCheckBox->height());

    p.fillRect(0, 0, w, h, shade(QColor(255, 255, 255, 40)));
    if (drawTopGradient) {
        QLinearGradient top(0, 0, 0, barHeight);
        top.setColorAt(0, QColor(255, 255, 255, 130));
        top.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(0, 0, w, barHeight, top);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(0.5, 0.5);
    p.setPen(shade(QColor(0, 0, 0, 40)));
    p.setBrush(Qt::NoBrush);
    // With the half-pixel shift, a width of 200 puts the dark frame on columns 0 and 199 and the
    // light one on 1 and 198.
    p.drawRoundedRect(QRectF(0, 0, w - 1, h - 1), 2, 2);
    p.setPen(shade(QColor(255, 255, 255, 140)));
    p.drawRoundedRect(QRectF(1, 1, w - 3, h - 3), 2, 2);
    return pixmap;
}

DetailsWidget::DetailsWidget(QWidget *parent)
    : QWidget(parent), d(new DetailsWidgetPrivate(this))
{
    connect(d->detailsButton, &QAbstractButton::toggled, this, &DetailsWidget::setExpanded);
    connect(d->detailsButton, &QAbstractButton::clicked, this, &DetailsWidget::detailsClicked);
    // Connected before summaryCheckBoxToggled, so clients receive checked() before the expanded()
    // that the same click may cause.
    connect(d->summaryCheckBox, &QAbstractButton::toggled, this, &DetailsWidget::checked);
    connect(d->summaryCheckBox, &QAbstractButton::toggled, this, &DetailsWidget::summaryCheckBoxToggled);
    connect(d->summaryLabel, &QLabel::linkActivated, this, &DetailsWidget::linkActivated);
    connect(d->summaryLabel, &DetailsWidgetLabel::labelBackgroundClicked, this,
            &DetailsWidget::on_labelBackgroundClicked);
    // Lets eventFilter() see a mouse release before the label does.
    d->summaryLabel->installEventFilter(this);
    d->updateControls();
}

// Defined here because the unique_ptr needs the complete private class to delete it, and the
// header only declares its name.
DetailsWidget::~DetailsWidget()
{
    if (!d->useCheckBox)
        delete d->summaryCheckBoxSpacer; // the layout owns it only while in use
}

void DetailsWidget::setSummaryText(const QString &text)
{
    d->summaryLabel->setSummary(text);
    // A new text may need a different size, and updateControls() also lays out the surrounding
    // widgets again.
    d->updateControls();
}

QString DetailsWidget::summaryText() const
{
    return d->summaryLabel->summary();
}

void DetailsWidget::setAdditionalSummaryText(const QString &text)
{
    d->additionalSummaryLabel->setText(text);
    // An empty text hides the label, so that row 1 takes no space.
    d->additionalSummaryLabel->setVisible(!text.isEmpty());
}

QString DetailsWidget::additionalSummaryText() const
{
    return d->additionalSummaryLabel->text();
}

void DetailsWidget::setUseCheckBox(bool b)
{
    // Without this return, a repeated call would add the spacer and the check box to the grid a
    // second time.
    if (d->useCheckBox == b)
        return;
    d->useCheckBox = b;
    if (b) {
        d->grid->addItem(d->summaryCheckBoxSpacer, 0, 0);
        d->grid->addWidget(d->summaryCheckBox, 0, 1);
    } else {
        // removeItem() does not delete the spacer but hands it back, which is why the destructor
        // deletes it when the box is not in use.
        d->grid->removeItem(d->summaryCheckBoxSpacer);
        d->grid->removeWidget(d->summaryCheckBox);
    }
    d->summaryCheckBox->setVisible(b);
    d->updateControls();
}

bool DetailsWidget::useCheckBox() const
{
    return d->useCheckBox;
}

void DetailsWidget::setCheckBoxEnabled(bool b)
{
    d->summaryCheckBox->setEnabled(b);
}

bool DetailsWidget::checkBoxEnabled() const
{
    return d->summaryCheckBox->isEnabled();
}

// Takes effect on the box even while the panel does not use it; isChecked() reports false until it
// does.
void DetailsWidget::setChecked(bool b)
{
    d->summaryCheckBox->setChecked(b);
}

bool DetailsWidget::isChecked() const
{
    return d->useCheckBox && d->summaryCheckBox->isChecked();
}

void DetailsWidget::setIcon(const QIcon &icon)
{
    d->summaryCheckBox->setIcon(icon);
}

void DetailsWidget::setSummaryFontBold(bool b)
{
    // Only the weight is set, so both widgets keep inheriting family and size from the panel.
    QFont font;
    font.setWeight(b ? 75 : 50);
    d->summaryCheckBox->setFont(font);
    d->summaryLabel->setFont(font);
}

void DetailsWidget::setSummaryWordWrap(bool on)
{
    d->summaryLabel->setWrapping(on);
}

// An unchanged state returns early and emits nothing. Otherwise the controls are updated before
// the signal, so a listener finds the panel already in its new form. The signal carries false for
// NoSummary too, although the details widget is visible then.
void DetailsWidget::setState(State state)
{
    if (state == d->state)
        return;
    d->state = state;
    d->updateControls();
    emit expanded(state == Expanded);
}

DetailsWidget::State DetailsWidget::state() const
{
    return d->state;
}

bool DetailsWidget::isExpanded() const
{
    return d->state == Expanded;
}

// Takes ownership of the widget and deletes the one it replaces. A null widget leaves the panel
// without details, and a negative margin means 6 while 0 stays 0.
void DetailsWidget::setWidget(QWidget *widget, int margin)
{
    // Setting the current widget again must stop here, or the code below would delete the very
    // widget it is about to add.
    if (d->widget == widget)
        return;
    if (d->widget) {
        d->grid->removeWidget(d->widget);
        delete d->widget;
    }
    d->widget = widget;
    if (widget) {
        const int m = margin < 0 ? 6 : margin;
        widget->setContentsMargins(m, m, m, m);
        d->grid->addWidget(widget, 2, 0, 1, 5);
    }
    // Before updateControls(), because a button that is not checkable ignores setChecked(): a
    // panel set to Expanded before it had a widget gets its button checked only now. Without a
    // widget the button merely reports clicks.
    d->detailsButton->setCheckable(widget != nullptr);
    d->updateControls();
}

QWidget *DetailsWidget::widget() const
{
    return d->widget;
}

void DetailsWidget::setToolWidget(QWidget *widget)
{
    if (d->toolWidget == widget)
        return;
    d->toolWidget = widget;
    if (!widget)
        return;
    widget->adjustSize();
    d->grid->addWidget(widget, 0, 3, 1, 1, Qt::AlignRight);
    // Places the tool widget between check box and button in the tab order, as it stands in the
    // bar.
    setTabOrder(d->summaryCheckBox, widget);
    setTabOrder(widget, d->detailsButton);
}

QWidget *DetailsWidget::toolWidget() const
{
    return d->toolWidget;
}

void DetailsWidget::setDetailButtonVisible(bool b)
{
    d->detailButtonVisible = b;
}

bool DetailsWidget::detailButtonVisible() const
{
    return d->detailButtonVisible;
}

// Disabling the button also collapses an expanded panel, since the user could no longer close it
// with the button. setState() updates the controls itself, so the other branch is needed only when
// the state stays.
void DetailsWidget::setDetailButtonEnabled(bool b)
{
    d->detailButtonEnabled = b;
    if (!b && d->state == Expanded)
        setState(Collapsed);
    else
        d->updateControls();
}

// Answers for the button as it is now: false while an unchecked check box disables it, even if
// setDetailButtonEnabled(true) was called.
bool DetailsWidget::detailButtonEnabled() const
{
    return d->detailsButton->isEnabled();
}

void DetailsWidget::setSummaryToolTip(const QString &toolTip)
{
    d->summaryLabel->setSummaryToolTip(toolTip);
    d->additionalSummaryLabel->setToolTip(toolTip);
    if (d->toolWidget)
        d->toolWidget->setToolTip(toolTip);
}

void DetailsWidget::setDetailButtonText(const QString &text)
{
    d->detailsButton->setDetailButtonText(text, text);
}

void DetailsWidget::setDetailButtonText(const QString &uncheckedText, const QString &checkedText)
{
    d->detailsButton->setDetailButtonText(uncheckedText, checkedText);
}

// Concerns clicks on the summary label only; the button itself works either way.
void DetailsWidget::setToggleDetailsOnSummaryBarClicks(bool b)
{
    d->toggleOnSummaryBarClicks = b;
}

bool DetailsWidget::toggleDetailsOnSummaryBarClicks() const
{
    return d->toggleOnSummaryBarClicks;
}

// Receives the button's toggled(). By then the button has already changed, so updateControls()
// finds it in the right position.
void DetailsWidget::setExpanded(bool on)
{
    setState(on ? Expanded : Collapsed);
}

void DetailsWidget::summaryCheckBoxToggled(bool on)
{
    // The controls follow the check box even when the state stays. A panel
    // that does not use its check box keeps its state: the hidden box only
    // holds a setting for when the panel uses it again.
    const State wanted = on ? Expanded : Collapsed;
    // Tests the stored flag and not the button's isEnabled(): when the box has just been checked,
    // the button is still disabled from the time it was unchecked, and the panel would not expand.
    if (d->useCheckBox && d->detailButtonEnabled && d->detailsButton->isCheckable()
        && d->state != wanted)
        setState(wanted);
    else
        d->updateControls();
}

// Makes the summary bar act like the button: it toggles the details if there are some and
// otherwise emits detailsClicked(). A disabled button blocks the bar as well.
void DetailsWidget::on_labelBackgroundClicked()
{
    if (!d->detailsButton->isEnabled() || !d->toggleOnSummaryBarClicks)
        return;
    if (!d->detailsButton->isCheckable()) {
        emit detailsClicked();
        return;
    }
    setState(d->state == Collapsed ? Expanded : Collapsed);
}

// A left click on the summary text toggles the check box when there is one
// to toggle; otherwise the label reports a background click.
bool DetailsWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->summaryLabel && event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // On a release, buttons() holds those still down, so letting go of the left button while
        // the right is held does not toggle.
        if (me->button() == Qt::LeftButton && me->buttons() == Qt::NoButton && d->summaryCheckBox->isVisible()
            && d->summaryCheckBox->isEnabled()) {
            d->summaryCheckBox->toggle();
            // Keeps the release from the label, which would report a background click as well: the
            // box would expand a collapsed panel and the click would collapse it again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DetailsWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
}

void DetailsWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
}

void DetailsWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect contents = contentsRect();
    // With one picture for each look, toggling at an unchanged size draws nothing anew. NoSummary
    // shares the collapsed one. A picture not made yet has size 0 by 0 and so fails the comparison
    // below.
    QPixmap &cache = d->state == Expanded ? d->expandedBackground : d->collapsedBackground;
    // The picture is made at the contents' size, so that is the size a
    // cached one must have (the widget's size would miss whenever the
    // widget has contents margins, and redraw the picture every time).
    if (cache.size() != contents.size())
        cache = d->cacheBackground(contents.size());
    painter.drawPixmap(contents, cache);
}
