#pragma once

#include <QLabel>

// The metrics panel's details line: one line of rich text that, when it is
// longer than the label is wide, ends in an ellipsis where it is cut instead
// of being clipped, so that a reader sees that more follows (the tool tip
// holds it all). text() keeps the whole line.
class MetricViewDetailsLabel : public QLabel
{
public:
    explicit MetricViewDetailsLabel(QWidget *parent = nullptr);

    // The line as last painted, as plain text: the whole line, or its
    // beginning followed by an ellipsis.
    QString shownText() const { return mShownText; }
    // Where that line ends, in the label's coordinates.
    int shownTextEnd() const { return mShownTextEnd; }
    // How wide the label must be to show the whole line.
    int wholeTextWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mShownText;
    int mShownTextEnd = 0;
    // What the last cut was made for, so that repaints measure nothing.
    QString mCutText;
    int mCutWidth = -1;
    int mCutLength = -1;
};
