/*
 * Asks the base class for its size answers, widens the hint to fit the description, and keeps the
 * results between calls. Both size queries first compare a key built from the button's present
 * state with the stored one and drop the kept sizes when it differs, so no setter has to
 * invalidate them.
 */
#include "widercommandlinkbutton.h"

WiderCommandLinkButton::WiderCommandLinkButton(QWidget *parent)
    : QCommandLinkButton(parent)
{
    fixFontSize();
}

WiderCommandLinkButton::WiderCommandLinkButton(const QString &text, QWidget *parent)
    : QCommandLinkButton(text, parent)
{
    fixFontSize();
}

WiderCommandLinkButton::WiderCommandLinkButton(const QString &text, const QString &description, QWidget *parent)
    : QCommandLinkButton(text, description, parent)
{
    fixFontSize();
}

// Makes the point size count as explicitly set on the widget.
void WiderCommandLinkButton::fixFontSize()
{
    QFont f = font();
    f.setPointSize(f.pointSize());
    setFont(f);
}

QString WiderCommandLinkButton::answersKey() const
{
    const QSize icons = iconSize();
    // The null characters keep the texts apart: text "ab" with description "c" gives another key
    // than "a" with "bc".
    return text() + QChar(0) + description() + QChar(0) + font().key() + QChar(0)
        + QString::number(icon().cacheKey()) + QLatin1Char(' ') + QString::number(icons.width())
        + QLatin1Char('x') + QString::number(icons.height()) + QLatin1Char(' ')
        + QString::number(quintptr(style())) + QLatin1Char(' ') + QString::number(quintptr(menu()))
        + QLatin1Char(isDefault() ? 'd' : '-') + QLatin1Char(autoDefault() ? 'a' : '-');
}

void WiderCommandLinkButton::checkAnswersKey() const
{
    const QString key = answersKey();
    if (key == mAnswersKey)
        return;
    mAnswersKey = key;
    // An invalid size means "not computed yet" to sizeHint().
    mSizeHint = QSize();
    mHeights.clear();
}

int WiderCommandLinkButton::heightForWidth(int width) const
{
    checkAnswersKey();
    // The 33rd different width empties the table before it is stored.
    const auto kept = mHeights.constFind(width);
    if (kept != mHeights.constEnd())
        return *kept;
    // A window being resized asks for many widths: a few are kept.
    if (mHeights.size() >= 32)
        mHeights.clear();
    const int height = QCommandLinkButton::heightForWidth(width);
    mHeights.insert(width, height);
    return height;
}

QSize WiderCommandLinkButton::sizeHint() const
{
    checkAnswersKey();
    if (mSizeHint.isValid())
        return mSizeHint;
    QSize hint = QCommandLinkButton::sizeHint();
    if (!description().isEmpty()) {
        // With a 200 pixel description and a 20 pixel icon, wanted is 237: a base width of 180
        // grows to that, 300 stays.
        const int wanted =
            fontMetrics().horizontalAdvance(description()) + icon().actualSize(iconSize()).width() + 17;
        hint.setWidth(std::max(hint.width(), wanted));
    }
    mSizeHint = hint;
    return hint;
}
