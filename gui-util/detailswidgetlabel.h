#pragma once

#include "kivutilgui_global.h"

#include <QLabel>

// The summary label of a DetailsWidget: reports clicks on its background,
// that is, releases that did not activate a link.
class KIVUTILGUI_EXPORT DetailsWidgetLabel : public QLabel
{
    Q_OBJECT

public:
    explicit DetailsWidgetLabel(QWidget *parent = nullptr);

signals:
    void labelBackgroundClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void on_linkActivated(const QString &link);

private:
    bool linkActivatedInClick = false;
};
