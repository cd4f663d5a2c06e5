#pragma once

#include "common/widgets/nodetopologyitem.h"

#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QVector>

class QGraphicsScene;
class QGroupBox;
class QPushButton;
class QTimer;

// A zoomable, pannable view of one node's topology. Items are clicked or
// selected by label; selected items get a moving dashed outline.
class NodeTopologyView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit NodeTopologyView(QWidget *parent = nullptr);
    ~NodeTopologyView() override;

    // Deletes the tree shown before; the scene owns root from here.
    void setNode(NodeTopologyItem *root);
    void selectItems(const QStringList &labels, bool zoom);
    void setPalettes(const QMap<QString, NodeTopologyItemPalette> &palettes);
    void setItemsInheritBackgroundPalettes(bool inherit);
    void applyItemsInheritBackgroundPalettes();
    void resetSelectionAndZoom();
    void setupZoomAnimation(double amount, int duration, int updateInterval);

    double scheduledScalings() const { return mScheduledScalings; }
    QGroupBox *zoomBox() const { return mZoomBox; }

signals:
    void itemsSelected(const QVector<const NodeTopologyItem *> &items);

public slots:
    void selectionChanged();
    void rationedScale();
    void scalingFinished();
    void resetScaling();
    void zoomInClicked();
    void zoomOutClicked();
    void paintSelectedItems();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVector<NodeTopologyItem *> topologyItems() const;
    QPushButton *addZoomButton(const QString &icon);
    // Shows the scene area whole and centred, enlarged no further than
    // reads.
    void zoomTo(const QRectF &area);

    QGraphicsScene *mScene;
    QGroupBox *mZoomBox;
    QTimer *mDashTimer;
    double mScheduledScalings = 0;
    double mZoomDivisor = 300.0;
    QPoint mLastMousePosition;
    bool mDragging = false;
    bool mDragCursorSet = false;
    bool mHandCursorPushed = false;
    bool mItemsInheritBackgroundPalettes = false;
};
