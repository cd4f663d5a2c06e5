#include "smallplaintextedit.h"

namespace {

// Room for a few short expressions without making the dialog tall.
constexpr int Width = 192;
constexpr int Height = 64;

} // namespace

QSize SmallPlainTextEdit::sizeHint() const
{
    return QSize(Width, Height);
}

QSize SmallPlainTextEdit::minimumSizeHint() const
{
    return QSize(Width, Height);
}
