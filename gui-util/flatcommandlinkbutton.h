/*
 * Stores one colour per visual state for the painting in paintEvent, and offers the text fonts and
 * rectangles it uses. The setters only store; a new colour shows at the next repaint. An invalid
 * QColor, the default, means unset.
 */
#pragma once

#include "kivutilgui_global.h"
#include "widercommandlinkbutton.h"

#include <QColor>

// A command-link button painted flat, with configurable colours for its
// background states, bottom line, title and description. An unset colour
// skips its painting step. Clicking never changes its checked state.
class KIVUTILGUI_EXPORT FlatCommandLinkButton : public WiderCommandLinkButton
{
    Q_OBJECT

public:
    explicit FlatCommandLinkButton(QWidget *parent = nullptr);

    void setSunkenColour(const QColor &colour) { sunken = colour; }
    QColor sunkenColour() const { return sunken; }
    void setRaisedColour(const QColor &colour) { raised = colour; }
    QColor raisedColour() const { return raised; }
    void setHoverColour(const QColor &colour) { hover = colour; }
    QColor hoverColour() const { return hover; }
    void setPressedColour(const QColor &colour) { pressed = colour; }
    QColor pressedColour() const { return pressed; }
    void setDisabledColour(const QColor &colour) { disabled = colour; }
    QColor disabledColour() const { return disabled; }
    void setLineColour(const QColor &colour) { line = colour; }
    QColor lineColour() const { return line; }
    void setTitleColour(const QColor &colour) { title = colour; }
    QColor titleColour() const { return title; }
    void setDescriptionColour(const QColor &colour) { descriptionColour_ = colour; }
    QColor descriptionColour() const { return descriptionColour_; }

    // This and descriptionFont keep the widget font's family but fix the size at 9 points; the
    // title has weight 75.
    QFont titleFont() const;
    QFont descriptionFont() const;
    int textOffset() const;
    int descriptionOffset() const;
    QRect titleRect() const;
    QRect descriptionRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    // Also stands in for the pressed colour when that is unset.
    QColor sunken;
    // The fallback for an unset hover or disabled colour, besides the normal state.
    QColor raised;
    QColor hover;
    // Used only while the mouse is over a down, unchecked button.
    QColor pressed;
    QColor disabled;
    QColor line;
    QColor title;
    QColor descriptionColour_;
};
