#pragma once

#include <QLineEdit>

// A line edit whose size hint is wide enough for the text it holds, up to a
// limit, so that a dialog opening at its size hint shows a path or a type
// whole.
class FittingLineEdit : public QLineEdit
{
public:
    explicit FittingLineEdit(QWidget *parent = nullptr);

    // The hint grows to at most this many average characters.
    void setMaximumHintCharacters(int characters);
    int maximumHintCharacters() const { return mMaximumCharacters; }

    QSize sizeHint() const override;

private:
    int mMaximumCharacters = 80;
};
