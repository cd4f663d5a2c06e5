/*
 * Paints a details button from cached pixmaps, one for each combination of flags. Entering or
 * leaving with the mouse moves a fade value, gradually on a translucent display and at once on an
 * opaque one, and each change of it asks for a repaint. paintEvent() turns the button's flags into
 * a key, reuses the pixmap stored for it if size and text still match, and otherwise has
 * cacheRendering() draw a new one. The focus frame, and the pressed shade in translucent mode, go
 * on top of the pixmap at each paint.
 */
#include "detailsbutton.h"

#include "displaycolour_p.h"
#include "focusframe_p.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <tuple>

// Orders keys field by field for the map. A field left out here would let two different states
// share one rendering.
bool DetailsButton::PixmapCacheKey::operator<(const PixmapCacheKey &other) const
{
    return std::tie(width, height, arrow, checked, pressed, hovered, enabled)
        < std::tie(other.width, other.height, other.arrow, other.checked, other.pressed, other.hovered,
                   other.enabled);
}

// gradient is initialised from translucent, which works because the class declares translucent
// first.
DetailsButton::DetailsButton(QWidget *parent)
    : QAbstractButton(parent), translucent(isHighColourDisplay()), gradient(translucent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    // Only the base class's text: what is painted and measured comes from the texts set here or
    // the default "Details".
    setText(tr("Details..."));
}

// Also the write side of the "fader" property, so a running animation calls it at each step.
void DetailsButton::setFader(float value)
{
    fade = value;
    update();
}

void DetailsButton::setDetailButtonText(const QString &unchecked, const QString &checked)
{
    uncheckedText = unchecked;
    checkedText = checked;
    update();
    updateGeometry();
}

QString DetailsButton::detailButtonText() const
{
    if (!uncheckedText.isEmpty() || !checkedText.isEmpty()) {
        QString text = isChecked() ? checkedText : uncheckedText;
        if (isCheckable())
            text += QLatin1String("...");
        return text;
    }
    return isCheckable() ? tr("Details") : tr("Details...");
}

int DetailsButton::cachedRenderingCount() const
{
    return int(renderings.size());
}

// Takes the wider of the two texts, so that toggling does not change the hint: texts 40 and 50
// pixels wide both give 82 by 34.
QSize DetailsButton::sizeHint() const
{
    const QFontMetrics fm(font());
    int width = 0;
    if (!uncheckedText.isEmpty() || !checkedText.isEmpty())
        width = std::max(fm.horizontalAdvance(uncheckedText), fm.horizontalAdvance(checkedText));
    else
        width = fm.horizontalAdvance(isCheckable() ? tr("Details") : tr("Details..."));
    return QSize(width + 32, 34);
}

void DetailsButton::fadeTo(float value)
{
    if (translucent) {
        // No start value is set, so the fade sets out from its current value, even when the mouse
        // leaves halfway through fading in. The animation deletes itself when it stops.
        auto *animation = new QPropertyAnimation(this, "fader", this);
        animation->setDuration(200);
        animation->setEndValue(value);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setFader(value);
    }
}

bool DetailsButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        fadeTo(1.0f);
        return true;
    case QEvent::Leave:
        fadeTo(0.0f);
        return true;
    default:
        return QAbstractButton::event(event);
    }
}

void DetailsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect contents = contentsRect();
    PixmapCacheKey key;
    key.width = contents.width();
    key.height = contents.height();
    key.checked = isChecked();
    // In translucent mode these two stay false, which leaves at most four renderings: checked or
    // not, enabled or not. In opaque mode they exclude each other, as a button held down does not
    // count as hovered.
    key.pressed = translucent ? false : isDown();
    key.hovered = translucent ? false : (!isDown() && fade > 0);
    key.enabled = isEnabled();
    const QString text = detailButtonText();
    PixmapCacheKey state = key;
    state.width = 0;
    state.height = 0;
    // A state seen for the first time gets an empty entry here, whose null pixmap forces the first
    // drawing below.
    Rendering &rendering = renderings[state];
    if (rendering.pixmap.isNull() || rendering.pixmap.size() != contents.size() || rendering.text != text)
        rendering = {cacheRendering(contents.size(), key), text};
    painter.drawPixmap(contents, rendering.pixmap);
    // The translucent rendering knows nothing of being pressed, so the shade is laid over it here.
    if (translucent && isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 20));
        painter.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), 1, 1);
    }
    // Not part of the cached rendering: it follows the focus, not the state.
    drawFocusFrame(this, &painter, contents.adjusted(3, 3, -4, -4));
}

QPixmap DetailsButton::cacheRendering(const QSize &size, const PixmapCacheKey &key)
{
    const int w = size.width();
    const int h = size.height();
    QColor background = translucent ? QColor(Qt::transparent) : palette().color(backgroundRole());
    QPixmap pixmap(size);
    pixmap.fill(background);
    QPainter p(&pixmap);
    // Holds background by reference: in opaque mode, colours after the hover or pressed fill are
    // blended with that fill, not with the plain palette colour.
    const auto shade = [&](const QColor &c) { return translucent ? c : blendOpaque(c, background); };

    if (key.hovered) {
        const QColor c = shade(QColor(255, 255, 255, int(fade * 180)));
        p.fillRect(QRect(1, 1, width() - 3, height() - 3), c);
        background = c;
    }
    if (key.pressed) {
        const QColor c = shade(QColor(0, 0, 0, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), 1, 1);
        background = c;
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    // Moves one-pixel lines onto pixel centres, so that antialiasing does not smear them over two
    // pixels.
    p.translate(0.5, 0.5);
    p.setPen(Qt::NoPen);
    // Leaves the outermost pixels free for the dark lines below: at a width of 100 the outline
    // covers columns 1 to 98.
    const QRectF shape(1, 1, w - 3, h - 3);
    if (gradient) {
        QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
        if (key.checked) {
            fill.setColorAt(0, QColor(255, 255, 255, 0));
            fill.setColorAt(1, QColor(255, 255, 255, 50));
        } else {
            fill.setColorAt(0, QColor(0, 0, 0, 10));
            fill.setColorAt(1, QColor(0, 0, 0, 16));
        }
        p.setBrush(fill);
        p.setPen(QColor(255, 255, 255, 140));
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(shade(QColor(255, 255, 255, 140)));
    }
    p.drawRoundedRect(shape, 1, 1);

    p.setPen(shade(QColor(0, 0, 0, 40)));
    p.drawLine(QPointF(0, 1), QPointF(0, h - 2));
    if (key.checked)
        p.drawLine(QPointF(1, h - 1), QPointF(w - 1, h - 1));

    p.setPen(palette().color(QPalette::Text));
    const QString text = detailButtonText();
    // The box is centred but the text is left-aligned in it, so the 15 extra pixels end up to the
    // right of the text.
    QRect textRect(QPoint(0, 0), fontMetrics().boundingRect(text).size() + QSize(15, 4));
    textRect.moveCenter(rect().center());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}
