#pragma once

#include <QColor>
#include <QStyle>
#include <QToolButton>

// A tool button painted flat, in colours for its states. Unset (invalid)
// colours paint nothing, so the parent shows through. A checkable flat
// button does not toggle itself: its owner sets the checked state.
class FlatButton : public QToolButton
{
public:
    explicit FlatButton(QWidget *parent = nullptr);

    void setSunkenColour(const QColor &colour) { mSunkenColour = colour; }
    QColor sunkenColour() const { return mSunkenColour; }
    void setRaisedColour(const QColor &colour) { mRaisedColour = colour; }
    QColor raisedColour() const { return mRaisedColour; }
    void setHoverColour(const QColor &colour) { mHoverColour = colour; }
    QColor hoverColour() const { return mHoverColour; }
    void setPressedColour(const QColor &colour) { mPressedColour = colour; }
    QColor pressedColour() const { return mPressedColour; }
    void setDisabledColour(const QColor &colour) { mDisabledColour = colour; }
    QColor disabledColour() const { return mDisabledColour; }
    void setLineColour(const QColor &colour) { mLineColour = colour; }
    QColor lineColour() const { return mLineColour; }

    // The background and whether the bottom line is drawn, for the state
    // flags of a style option; first match wins.
    void backgroundFor(QStyle::State state, QColor *background, bool *line) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    QColor mSunkenColour;
    QColor mRaisedColour;
    QColor mHoverColour;
    QColor mPressedColour;
    QColor mDisabledColour;
    QColor mLineColour;
};
