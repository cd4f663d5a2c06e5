#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QVector>

class QGraphicsSimpleTextItem;

// The colours of one box of the node topology.
struct NodeTopologyItemPalette {
    QColor backgroundColour;
    QColor textColour;
    Qt::BrushStyle pattern = Qt::SolidPattern;

    // Follows the editor theme: light unless a dark theme is configured.
    static NodeTopologyItemPalette defaultPalette();
    // How well one colour reads on the other: 1 (the same) to 21 (black
    // and white).
    static double contrast(const QColor &a, const QColor &b);
};

// One box of a node's processor topology (machine, package, cache, core,
// processing unit, memory node, bridge, device) with its children, laid out
// while it paints: label, then the group box, the child grid and the side
// items. Its bounding rectangle follows from where its children went.
class NodeTopologyItem : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(int uid READ uid WRITE setUid)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(QColor backgroundColour READ backgroundColour)
    Q_PROPERTY(QColor textColour READ textColour)
    Q_PROPERTY(Qt::BrushStyle pattern READ pattern)

public:
    enum Flag : unsigned int {
        DenseChildren = 0x01,
        CaptionStrip = 0x02,
        IntoGroup = 0x04,
        IntoSideList = 0x08,
        LineStyle = 0x10,
    };

    // A root (no parent) restarts the creation numbers at 0.
    NodeTopologyItem(const QString &label, NodeTopologyItem *parent,
                     NodeTopologyItem *paletteOwner, unsigned int flags);
    ~NodeTopologyItem() override;

    NodeTopologyItem *addItem(const QString &label, unsigned int flags);

    void setPalette(const NodeTopologyItemPalette &palette);
    // Background, text colour and pattern only; the group keeps its own.
    void resetPalette(const NodeTopologyItemPalette &palette);
    NodeTopologyItemPalette palette() const { return mPalette; }

    int uid() const { return mUid; }
    void setUid(int uid) { mUid = uid; }
    QString label() const;
    QColor backgroundColour() const { return mPalette.backgroundColour; }
    QColor textColour() const { return mPalette.textColour; }
    Qt::BrushStyle pattern() const { return mPalette.pattern; }
    unsigned int flags() const { return mFlags; }
    double margin() const { return mMargin; }
    void setMargin(double margin) { mMargin = margin; }

    NodeTopologyItem *groupItem() const { return mGroupItem; }
    const QVector<NodeTopologyItem *> &gridItems() const { return mChildItems; }
    const QVector<NodeTopologyItem *> &sideItems() const { return mSideItems; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;
    int computeColumns() const;

    // Dash offset of the selection outline, shared by all items.
    static double sDashOffset;

signals:
    void itemClicked(const NodeTopologyItem *item);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    NodeTopologyItem *childPaletteOwner();
    void layout();

    QGraphicsSimpleTextItem *mLabel;
    NodeTopologyItem *mPaletteOwner;
    NodeTopologyItem *mGroupItem = nullptr;
    QVector<NodeTopologyItem *> mChildItems;
    QVector<NodeTopologyItem *> mSideItems;
    NodeTopologyItemPalette mPalette;
    unsigned int mFlags;
    int mUid;
    double mMargin = 10.0;
    double mSpacing = 5.0;
    QPointF mPressPosition;
    QRectF mBounds;
    // Results of the last layout that the drawing needs.
    double mGridRight = 0;
    QPointF mConnectorStart;
    QPointF mConnectorEnd;
    bool mHasConnector = false;
};
