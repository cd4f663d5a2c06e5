/*
 * Lays the parts of the matrix window out on one grid and switches between a wide and a tall
 * arrangement on each resize. A resize measures the parts, takes everything off the grid, clears
 * the old stretches, places the parts again and gives the heat map's column or row a stretch equal
 * to the side of a square. Two spacers take up the room that is left and keep the map centred. The
 * panel for the selected cell is built here too; it is a plain set of labels that its callers fill
 * and clear.
 */
#include "profiler/analysis/gui/mpicommmatrixlayoutwidget.h"

#include "profiler/analysis/mpicommheatmapmodel.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSpacerItem>

#include <algorithm>

MpiCommMatrixLayoutWidget::MpiCommMatrixLayoutWidget(QWidget *view, QWidget *sourceTitle,
                                                     QWidget *destinationTitle, QWidget *banners,
                                                     QWidget *panel, QWidget *hAxisBar,
                                                     QWidget *vAxisBar, QWidget *legend,
                                                     QWidget *zoomButtons, QWidget *parent)
    : QWidget(parent)
    , mView(view)
    , mSourceTitle(sourceTitle)
    , mDestinationTitle(destinationTitle)
    , mBanners(banners)
    , mPanel(panel)
    , mHAxisBar(hAxisBar)
    , mVAxisBar(vAxisBar)
    , mLegend(legend)
    , mZoomButtons(zoomButtons)
{
    // Giving the grid this widget as parent installs it as the widget's layout; parts added to it
    // later become children of this widget.
    mLayout = new QGridLayout(this);
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(0);
    mFirstSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    mSecondSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // The spacers must exist before this call, which hands them to the grid.
    placeWide();
    if (mView) {
        // The map may not shrink below the length of either title beside it. With a source title
        // at least 120 high and a destination title at least 150 wide, the minimum is 150 by 150.
        const int side = std::max(mSourceTitle ? mSourceTitle->minimumSizeHint().height() : 0,
                                  mDestinationTitle ? mDestinationTitle->minimumSizeHint().width() : 0);
        mView->setMinimumSize(side, side);
    }
}

MpiCommMatrixLayoutWidget::~MpiCommMatrixLayoutWidget()
{
    // In the grid, the spacers are deleted along with it; deleting them here as well would free
    // them twice.
    if (!mSpacersInGrid) {
        delete mFirstSpacer;
        delete mSecondSpacer;
    }
}

void MpiCommMatrixLayoutWidget::resetRowColumnStretch()
{
    // Wide stretches columns 0, 3 and 6, tall stretches rows 0, 4 and 6. Stretches left from the
    // other arrangement would go on pulling at the wrong cells, so all are zeroed before new ones
    // are set.
    for (int row = 0; row < mLayout->rowCount(); ++row)
        mLayout->setRowStretch(row, 0);
    for (int column = 0; column < mLayout->columnCount(); ++column)
        mLayout->setColumnStretch(column, 0);
}

namespace {

// A part may be null, either from the start or because it was destroyed since; its cells then stay
// empty.
void place(QGridLayout *layout, QWidget *widget, int row, int column, int rows = 1, int columns = 1)
{
    if (widget)
        layout->addWidget(widget, row, column, rows, columns);
}

} // namespace

void MpiCommMatrixLayoutWidget::placeWide()
{
    // The map sits at row 3, column 3. Columns 0 and 6 hold the spacers, so equal stretches on
    // them centre the map sideways.
    mWide = true;
    place(mLayout, mBanners, 0, 0, 1, 6);
    mLayout->addItem(mFirstSpacer, 1, 0, 4, 1);
    place(mLayout, mDestinationTitle, 1, 3);
    // The two axis bars share the corner cell at row 2, column 2: this one runs on over the map's
    // column, the vertical one down the map's row. That lets both reach past the map's edge to its
    // corner.
    place(mLayout, mHAxisBar, 2, 2, 1, 2);
    place(mLayout, mVAxisBar, 2, 2, 2, 1);
    place(mLayout, mSourceTitle, 3, 1);
    place(mLayout, mView, 3, 3);
    place(mLayout, mLegend, 3, 4);
    place(mLayout, mPanel, 3, 5);
    place(mLayout, mZoomButtons, 4, 3);
    mLayout->addItem(mSecondSpacer, 1, 6, 4, 1);
    mSpacersInGrid = true;
}

void MpiCommMatrixLayoutWidget::placeTall()
{
    // The same picture moved one column left and one row down: the map is at row 4, column 2, and
    // the spacers fill rows 0 and 6 to centre it vertically.
    mWide = false;
    mLayout->addItem(mFirstSpacer, 0, 0, 1, 5);
    place(mLayout, mBanners, 1, 0, 1, 5);
    place(mLayout, mDestinationTitle, 2, 2);
    place(mLayout, mHAxisBar, 3, 1, 1, 2);
    place(mLayout, mVAxisBar, 3, 1, 2, 1);
    place(mLayout, mSourceTitle, 4, 0);
    place(mLayout, mView, 4, 2);
    place(mLayout, mLegend, 4, 3);
    place(mLayout, mPanel, 4, 4);
    place(mLayout, mZoomButtons, 5, 2);
    mLayout->addItem(mSecondSpacer, 6, 0, 1, 5);
    mSpacersInGrid = true;
}

void MpiCommMatrixLayoutWidget::takeAll()
{
    // Removing an item does not delete it, so the spacers belong to this class again until the
    // next placement. Adding them without this step would list them in the grid twice, and the
    // grid would delete them twice.
    mLayout->removeItem(mFirstSpacer);
    mLayout->removeItem(mSecondSpacer);
    mSpacersInGrid = false;
    for (QWidget *widget : {mView.data(), mSourceTitle.data(), mDestinationTitle.data(),
                            mBanners.data(), mPanel.data(), mHAxisBar.data(), mVAxisBar.data(),
                            mLegend.data(), mZoomButtons.data()}) {
        if (widget)
            mLayout->removeWidget(widget);
    }
}

void MpiCommMatrixLayoutWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const auto w = [](QWidget *widget) { return widget ? widget->width() : 0; };
    const auto h = [](QWidget *widget) { return widget ? widget->height() : 0; };
    // Room the map cannot have: the parts beside it and the parts above and below it, at their
    // present sizes. A missing part counts as 0.
    const int widths = w(mSourceTitle) + w(mVAxisBar) + w(mPanel) + w(mLegend);
    const int heights = h(mDestinationTitle) + h(mBanners) + h(mHAxisBar) + h(mZoomButtons);
    const QSize size = event->size();
    const int availableWidth = size.width() - widths;
    const int availableHeight = size.height() - heights;
    // A widget with no room left either way is arranged tall, without a
    // division by zero.
    const float ratio = availableHeight > 0 ? float(availableWidth) / float(availableHeight) : 0.0f;
    takeAll();
    resetRowColumnStretch();
    // At 1000 by 600, with 300 taken in width and 100 in height, 700 by 500 remains and the ratio
    // 1.4 selects wide. An exact square, or a negative width, goes to the tall branch.
    if (ratio > 1) {
        placeWide();
        // In the example above the side is 600 - 100 = 500 and 1000 - 300 - 500 = 200 is spare, so
        // the columns stretch 100, 500 and 100. Halves are rounded up here: 201 spare gives 101 on
        // both sides.
        const int side = std::max(0, height() - heights);
        const int spare = std::max(0, width() - widths - side);
        mLayout->setColumnStretch(3, side);
        mLayout->setColumnStretch(0, (spare + 1) / 2);
        mLayout->setColumnStretch(6, (spare + 1) / 2);
    } else {
        placeTall();
        // Here the width limits the square. At 600 by 900 with the same 300 and 100 taken, the
        // side is 300, 500 is spare, and the rows stretch 250, 300 and 250.
        const int side = std::max(0, width() - widths);
        const int spare = std::max(0, height() - heights - side);
        mLayout->setRowStretch(4, side);
        mLayout->setRowStretch(0, spare / 2);
        mLayout->setRowStretch(6, spare / 2);
    }
}

MpiCommMatrixSelectionDetails::MpiCommMatrixSelectionDetails(QWidget *parent)
    : QGroupBox(tr("Selected"), parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    // Makes a label owned by this panel and names it, so that it can be found by object name. An
    // empty alignment keeps the label's default.
    const auto label = [this, layout](const char *name, const QString &text, int row, int column,
                                      Qt::Alignment alignment) {
        auto *widget = new QLabel(text, this);
        widget->setObjectName(QLatin1String(name));
        if (alignment)
            widget->setAlignment(alignment);
        layout->addWidget(widget, row, column);
        return widget;
    };
    mSourceRankDesc = label("mSourceRankDesc", tr("Source rank:"), 0, 0, {});
    mSourceRankValue = label("mSourceRankValue", QString(), 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    mDestRankDesc = label("mDestRankDesc", tr("Destination rank:"), 1, 0, {});
    mDestRankValue = label("mDestRankValue", QString(), 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    mDataDesc = label("mDataDesc", QString(), 2, 0, {});
    mDataValue = label("mDataValue", QString(), 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Room for the longest texts, kept when they are short or empty.
    mDataDesc->setText(QStringLiteral("XXXXX range:"));
    mDataValue->setText(MPI_COMM_MATRIX_MAX_RANGE_STRING_FORMAT);
    // Has to run while the sample texts are still set; after the clearing below the hint would be
    // smaller, and the panel would change width with the selection.
    setMinimumSize(sizeHint());
    mDataDesc->clear();
    mDataValue->clear();
}

void MpiCommMatrixSelectionDetails::setSourceRank(int rank)
{
    mSourceRankValue->setText(QString::number(rank));
}

void MpiCommMatrixSelectionDetails::setDestRank(int rank)
{
    mDestRankValue->setText(QString::number(rank));
}

void MpiCommMatrixSelectionDetails::setDataDesc(const QString &text)
{
    mDataDesc->setText(text);
}

void MpiCommMatrixSelectionDetails::setDataValue(const QString &text)
{
    mDataValue->setText(text);
}

// Replaces only the value; the description beside it stays as last set.
void MpiCommMatrixSelectionDetails::setNoCommunication()
{
    mDataValue->setText(tr("No communication"));
}

// Empties the number only. The rank descriptions are fixed texts, whereas the data description
// varies and has its own setter and clearer.
void MpiCommMatrixSelectionDetails::clearSourceRank()
{
    mSourceRankValue->clear();
}

void MpiCommMatrixSelectionDetails::clearDestRank()
{
    mDestRankValue->clear();
}

void MpiCommMatrixSelectionDetails::clearDataDesc()
{
    mDataDesc->clear();
}

void MpiCommMatrixSelectionDetails::clearDataValue()
{
    mDataValue->clear();
}
