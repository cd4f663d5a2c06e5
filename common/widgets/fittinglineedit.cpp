#include "common/widgets/fittinglineedit.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// The number of 'x' widths that QLineEdit's own hint makes room for.
constexpr int BaseHintCharacters = 17;

} // namespace

FittingLineEdit::FittingLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

void FittingLineEdit::setMaximumHintCharacters(int characters)
{
    mMaximumCharacters = std::max(BaseHintCharacters, characters);
    updateGeometry();
}

QSize FittingLineEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    const int average = metrics.horizontalAdvance(QLatin1Char('x'));
    // The frame, margins and cursor room of the base hint stay as they are;
    // only its room for text grows.
    const int room = BaseHintCharacters * average;
    const int padding = std::max(0, hint.width() - room);
    const int wanted = metrics.horizontalAdvance(text()) + metrics.averageCharWidth();
    const int limit = mMaximumCharacters * average;
    hint.setWidth(padding + std::clamp(wanted, room, std::max(room, limit)));
    return hint;
}
