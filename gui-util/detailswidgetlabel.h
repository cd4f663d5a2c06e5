#pragma once

#include "kivutilgui_global.h"

#include <QLabel>

// The summary label of a DetailsWidget: reports clicks on its background,
// that is, releases that did not activate a link. A summary wider than the
// label is cut with an ellipsis, and the whole of it is the label's tip.
class KIVUTILGUI_EXPORT DetailsWidgetLabel : public QLabel
{
    Q_OBJECT

public:
    explicit DetailsWidgetLabel(QWidget *parent = nullptr);

    void setSummary(const QString &text);
    QString summary() const;
    // A tip of the client's own, shown instead of the whole summary.
    void setSummaryToolTip(const QString &toolTip);
    // Wrapping: the whole summary on as many lines as the label's width
    // needs, asking only for the width of an ellipsis.
    void setWrapping(bool on);

    // The size of the whole summary; the label can shrink to an ellipsis.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void labelBackgroundClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_linkActivated(const QString &link);

private:
    void measure();
    void elide();
    QString elidedSummary(int width) const;

    QString mSummary;
    QString mToolTip;
    QSize mWholeSizeHint;
    bool linkActivatedInClick = false;
};
