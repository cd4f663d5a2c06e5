#pragma once

#include <QLabel>

// A label that may be narrower than its text (down to 10 pixels) and then
// shows the text cut on the right with an ellipsis.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr,
                         Qt::WindowFlags flags = {});

    // Where the ellipsis goes; on the right unless set.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return mElideMode; }

    // The text as last painted.
    QString elidedText() const { return mElidedText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mElidedText;
    QString mSourceText;
    int mAvailableWidth = 0;
    Qt::TextElideMode mElideMode = Qt::ElideRight;
};
