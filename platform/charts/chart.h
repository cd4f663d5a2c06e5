#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPen>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <vector>

class QAbstractItemModel;
class QPainter;

// A small chart kit drawn with QPainter. Diagrams read plain item models:
// rows are the categories, columns the datasets, values in the display or
// edit role. Widgets own their diagrams, legends and axes through Qt
// parenthood; the kit keeps no global state.
namespace Charts {

// How a diagram's texts look: the font (its size in pixels, absolute) and
// the pen.
struct TextAttributes
{
    QFont font;
    QPen pen;
};

// The colours of the datasets. Each type gives every dataset a colour of
// its own for the first dozen, then repeats them lighter.
enum class PaletteType { Default = 1, Subdued = 2, Rainbow = 3 };
QColor datasetColour(PaletteType palette, int dataset);

class AbstractDiagram : public QObject
{
    Q_OBJECT

public:
    explicit AbstractDiagram(QObject *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return mModel; }
    void setPen(const QPen &pen) { mPen = pen; }
    QPen pen() const { return mPen; }
    void setPalette(PaletteType palette) { mPalette = palette; }
    PaletteType palette() const { return mPalette; }
    QColor colour(int dataset) const { return datasetColour(mPalette, dataset); }

    // The number of datasets the legend lists.
    virtual int datasetCount() const = 0;
    // The value of a cell; 0 for an empty or unreadable one, and for a
    // negative or non-finite one (nothing here draws below the axis).
    double value(int row, int column) const;

    virtual void paint(QPainter &painter, const QRectF &area) = 0;
    // The cell drawn at a point of the area last painted; invalid outside.
    virtual QModelIndex indexAt(const QPointF &point) const = 0;

signals:
    void clicked(const QModelIndex &index);
    // The model or a setting changed: the chart repaints.
    void changed();

private:
    QPointer<QAbstractItemModel> mModel;
    QPen mPen;
    PaletteType mPalette = PaletteType::Default;
};

// A value or category axis of a bar diagram.
class CartesianAxis : public QObject
{
    Q_OBJECT

public:
    enum Position { Bottom, Left };

    explicit CartesianAxis(QObject *parent = nullptr);

    void setPosition(Position position) { mPosition = position; }
    Position position() const { return mPosition; }
    // Category texts; the short ones are drawn when the long ones do not fit.
    void setLabels(const QStringList &labels) { mLabels = labels; }
    QStringList labels() const { return mLabels; }
    void setShortLabels(const QStringList &labels) { mShortLabels = labels; }
    QStringList shortLabels() const { return mShortLabels; }
    // Value axis ticks: value to text; empty draws no ticks.
    void setAnnotations(const QMap<double, QString> &annotations) { mAnnotations = annotations; }
    QMap<double, QString> annotations() const { return mAnnotations; }
    void setCustomTickLength(int length) { mTickLength = length; }
    int customTickLength() const { return mTickLength; }
    void setTextAttributes(const TextAttributes &attributes) { mText = attributes; }
    TextAttributes textAttributes() const { return mText; }
    // A title along the axis: below the category texts, or upright left of
    // the value texts; none when empty.
    void setTitleText(const QString &title) { mTitle = title; }
    QString titleText() const { return mTitle; }
    void setTitleTextAttributes(const TextAttributes &attributes) { mTitleText = attributes; }
    TextAttributes titleTextAttributes() const { return mTitleText; }

private:
    Position mPosition = Bottom;
    QString mTitle;
    TextAttributes mTitleText;
    QStringList mLabels;
    QStringList mShortLabels;
    QMap<double, QString> mAnnotations;
    int mTickLength = 3;
    TextAttributes mText;
};

// Bars per category (row): side by side, or stacked from the datasets.
class BarDiagram : public AbstractDiagram
{
    Q_OBJECT

public:
    enum Type { Normal, Stacked };

    explicit BarDiagram(QObject *parent = nullptr);

    void setType(Type type) { mType = type; }
    Type type() const { return mType; }
    // The room between categories, as a share of a category's width.
    void setGroupGapFactor(double factor) { mGroupGap = factor; }
    double groupGapFactor() const { return mGroupGap; }

    // Axes belong to the diagram once added, in that order.
    void addAxis(CartesianAxis *axis);
    const QVector<CartesianAxis *> &axes() const { return mAxes; }
    CartesianAxis *axis(CartesianAxis::Position position) const;

    // The upper end of the value range: the largest bar (a stack's sum),
    // raised to the last annotation when the value axis has any.
    double verticalRangeEnd() const;
    // The grid of the value axis; a step of 0 draws no grid.
    void setGridSteps(double step, double subStep);
    double gridStep() const { return mGridStep; }
    double gridSubStep() const { return mGridSubStep; }
    void setSubGridPen(const QPen &pen) { mSubGridPen = pen; }
    QPen subGridPen() const { return mSubGridPen; }

    int datasetCount() const override;
    void paint(QPainter &painter, const QRectF &area) override;
    QModelIndex indexAt(const QPointF &point) const override;

private:
    double largestBar() const;

    QVector<CartesianAxis *> mAxes;
    Type mType = Normal;
    double mGroupGap = 0.5;
    double mGridStep = 0;
    double mGridSubStep = 0;
    QPen mSubGridPen {Qt::lightGray};
    // What the last paint drew, for clicks.
    struct Segment
    {
        QRectF rect;
        int row;
        int column;
    };
    std::vector<Segment> mSegments;
};

// One slice per dataset (column) of the first row.
class PieDiagram : public AbstractDiagram
{
    Q_OBJECT

public:
    explicit PieDiagram(QObject *parent = nullptr);

    // How far exploded slices stand out, as a share of the radius.
    void setExplodeFactor(double factor) { mExplodeFactor = factor; }
    double explodeFactor() const { return mExplodeFactor; }
    void setExploded(int column, bool exploded);
    bool isExploded(int column) const { return mExploded.contains(column); }
    // A rim of this many pixels under the pie; 0 draws it flat.
    void setThreeDDepth(int depth) { mDepth = depth; }
    int threeDDepth() const { return mDepth; }

    int datasetCount() const override;
    void paint(QPainter &painter, const QRectF &area) override;
    QModelIndex indexAt(const QPointF &point) const override;

private:
    QSet<int> mExploded;
    double mExplodeFactor = 0;
    int mDepth = 0;
    QRectF mPie;
    QVector<double> mStartAngles; // degrees, counter-clockwise from 3 o'clock
};

// The names and colours of a diagram's datasets.
class Legend : public QObject
{
    Q_OBJECT

public:
    enum Position { East, South };

    explicit Legend(AbstractDiagram *diagram, QObject *parent = nullptr);

    AbstractDiagram *diagram() const { return mDiagram; }
    void setPosition(Position position) { mPosition = position; }
    Position position() const { return mPosition; }
    void setOrientation(Qt::Orientation orientation) { mOrientation = orientation; }
    Qt::Orientation orientation() const { return mOrientation; }
    void setTitleText(const QString &title) { mTitle = title; }
    QString titleText() const { return mTitle; }
    void setTextAttributes(const TextAttributes &attributes) { mText = attributes; }
    void setTitleTextAttributes(const TextAttributes &attributes) { mTitleText = attributes; }

    // The text of a dataset; one never set reads "Series <n>".
    void setText(int dataset, const QString &text);
    QString text(int dataset) const;
    void resetTexts() { mTexts.clear(); }
    // The datasets listed: those of the diagram.
    int datasetCount() const;

    void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }
    QSize minimumSizeHint() const;
    void setMaximumSize(const QSize &size) { mMaximum = size; }
    QSize maximumSize() const { return mMaximum; }

    void paint(QPainter &painter, const QRectF &area) const;

private:
    QPointer<AbstractDiagram> mDiagram;
    QMap<int, QString> mTexts;
    QString mTitle;
    TextAttributes mText;
    TextAttributes mTitleText;
    QSize mMaximum {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    Position mPosition = East;
    Qt::Orientation mOrientation = Qt::Vertical;
    bool mVisible = true;
};

// A chart: a header above, one diagram, its legend beside it.
class Chart : public QWidget
{
    Q_OBJECT

public:
    explicit Chart(QWidget *parent = nullptr);

    void setHeaderText(const QString &text);
    QString headerText() const { return mHeader; }
    void setHeaderTextAttributes(const TextAttributes &attributes) { mHeaderText = attributes; }

    // Takes the diagram (reparented to the chart); the previous one is
    // deleted.
    void replaceDiagram(AbstractDiagram *diagram);
    AbstractDiagram *diagram() const { return mDiagram; }
    void addLegend(Legend *legend);
    Legend *legend() const { return mLegend; }

    // The diagram's area in widget coordinates, as the last layout made it.
    QRectF diagramArea() const;
    QModelIndex indexAt(const QPoint &point) const;

    QSize sizeHint() const override { return QSize(400, 300); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString mHeader;
    TextAttributes mHeaderText;
    QPointer<AbstractDiagram> mDiagram;
    QPointer<Legend> mLegend;
};

} // namespace Charts
