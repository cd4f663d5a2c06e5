#pragma once

#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QWidget>

class QLabel;
class QSpacerItem;

// Arranges the parts of the communication matrix window on a grid so that
// the heat map stays about square and centred with its rank axes along its
// edges: legend and side panel beside it when the room is wider than tall,
// below the banners with spacers above and below otherwise.
class MpiCommMatrixLayoutWidget : public QWidget
{
    Q_OBJECT

public:
    MpiCommMatrixLayoutWidget(QWidget *view, QWidget *sourceTitle, QWidget *destinationTitle,
                              QWidget *banners, QWidget *panel, QWidget *hAxisBar,
                              QWidget *vAxisBar, QWidget *legend, QWidget *zoomButtons,
                              QWidget *parent = nullptr);
    ~MpiCommMatrixLayoutWidget() override;

    void resetRowColumnStretch();
    bool isWide() const { return mWide; }
    QGridLayout *gridLayout() const { return mLayout; }
    QSpacerItem *firstSpacer() const { return mFirstSpacer; }
    QSpacerItem *secondSpacer() const { return mSecondSpacer; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeWide();
    void placeTall();
    void takeAll();

    QPointer<QGridLayout> mLayout;
    QPointer<QWidget> mView;
    QPointer<QWidget> mSourceTitle;
    QPointer<QWidget> mDestinationTitle;
    QPointer<QWidget> mBanners;
    QPointer<QWidget> mPanel;
    QPointer<QWidget> mHAxisBar;
    QPointer<QWidget> mVAxisBar;
    QPointer<QWidget> mLegend;
    QPointer<QWidget> mZoomButtons;
    // Owned here while out of the grid, by the grid while in it.
    QSpacerItem *mFirstSpacer = nullptr;
    QSpacerItem *mSecondSpacer = nullptr;
    bool mSpacersInGrid = false;
    bool mWide = true;
};

// The "Selected" panel: the source rank, destination rank and value of the
// selected cell.
class MpiCommMatrixSelectionDetails : public QGroupBox
{
    Q_OBJECT

public:
    explicit MpiCommMatrixSelectionDetails(QWidget *parent = nullptr);

    void setSourceRank(int rank);
    void setDestRank(int rank);
    void setDataDesc(const QString &text);
    void setDataValue(const QString &text);
    void setNoCommunication();
    void clearSourceRank();
    void clearDestRank();
    void clearDataDesc();
    void clearDataValue();

private:
    QLabel *mSourceRankDesc;
    QLabel *mSourceRankValue;
    QLabel *mDestRankDesc;
    QLabel *mDestRankValue;
    QLabel *mDataDesc;
    QLabel *mDataValue;
};
