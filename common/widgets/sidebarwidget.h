#pragma once

#include <QColor>
#include <QWidget>

// A plain panel filled with a background colour and edged by a one-pixel
// line on one side. Invalid colours draw nothing. Setters do not repaint.
class SideBarWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(LinePosition linePosition READ linePosition WRITE setLinePosition)
    Q_PROPERTY(QColor backgroundColour READ backgroundColour WRITE setBackgroundColour)
    Q_PROPERTY(QColor lineColour READ lineColour WRITE setLineColour)

public:
    enum LinePosition { North = 0, South = 1, West = 2, East = 3 };
    Q_ENUM(LinePosition)

    explicit SideBarWidget(QWidget *parent = nullptr);

    LinePosition linePosition() const { return mLinePosition; }
    void setLinePosition(LinePosition position) { mLinePosition = position; }
    QColor backgroundColour() const { return mBackgroundColour; }
    void setBackgroundColour(const QColor &colour) { mBackgroundColour = colour; }
    QColor lineColour() const { return mLineColour; }
    void setLineColour(const QColor &colour) { mLineColour = colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LinePosition mLinePosition = East;
    QColor mBackgroundColour;
    QColor mLineColour;
};
