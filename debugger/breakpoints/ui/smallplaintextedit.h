#pragma once

#include <QPlainTextEdit>

// A plain-text field a few lines high, for short lists typed one item a
// line (the variables a tracepoint logs).
class SmallPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
