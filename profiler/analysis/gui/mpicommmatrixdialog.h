/*
 * Keeps the heat map models of a profile under string keys, together with the widgets that present
 * whichever model is current. The parts of the window come from separate virtual build methods, so
 * a subclass can replace one and keep the others. The public slots then bring the selection,
 * model, banners and legend up to date. Most widgets are held through guarded pointers, so code
 * here has to expect null once a widget is gone.
 */
#pragma once

#include "profiler/analysis/gui/gridheatmapview.h"
#include "profiler/analysis/gui/mpicommmatrixaxisbar.h"
#include "profiler/analysis/gui/mpicommmatrixlayoutwidget.h"
#include "profiler/analysis/gui/mpicommmatrixlegend.h"
#include "profiler/analysis/mpicommheatmapmodel.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QPointer>
#include <QSharedPointer>

// Forward declarations are enough because this header uses these types only through pointers and
// references; code that calls into them needs the full headers.
class ProfilerData;
class QDialogButtonBox;
class QModelIndex;
class QVBoxLayout;

// The MPI communication matrices of one profile: a chooser of the matrix,
// the zoomable heat map with rank axes and titles, the colour legend, the
// details of the selected cell, zoom buttons and banners about
// communication the matrices cannot hold.
class MpiCommMatrixDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MpiCommMatrixDialog(const ProfilerData *profile, QWidget *parent = nullptr);
    ~MpiCommMatrixDialog() override;

    static QString unsupportedCommunicatorWarning();
    static QString mpiWaitsomeOrWaitallUsedWarning();

    MpiCommHeatmapModel *currentModel() const;
    static QString getDisplayName(const MpiCommMatrixData &matrix);

    // The accessors pass on what the guarded pointers hold, without handing over ownership. The
    // result is null before the widget is assigned and after it is destroyed.
    GridHeatmapView *heatmapView() const { return mView; }
    QComboBox *matrixChooser() const { return mComboBox; }
    MpiCommMatrixLegend *legend() const { return mLegend; }
    MpiCommMatrixSelectionDetails *selectionDetails() const { return mSelectionDetails; }
    MpiCommMatrixLayoutWidget *layoutWidget() const { return mLayoutWidget; }
    QWidget *waitsomeBanner() const { return mWaitsomeBanner; }
    QWidget *bannerContainer() const { return mBannerContainer; }
    MpiCommMatrixHAxisBar *hAxisBar() const { return mHAxisBar; }
    MpiCommMatrixVAxisBar *vAxisBar() const { return mVAxisBar; }

public slots:
    // A model index is good only until its model changes, so it is to be used during the call and
    // not stored.
    void updateSelected(const QModelIndex &index);
    void updateCurrentModel();
    void updateWarningBanners();
    void populateAndUpdateLegend();

protected:
    // A virtual call made while this class's constructor runs reaches the version of this class,
    // never a subclass's override, because the subclass part of the object does not exist yet.
    virtual void buildWarningBanners();
    virtual void buildYAxisLabel();
    virtual void buildXAxisLabel();
    virtual void buildDetailsPanel();
    virtual void buildXAxisBar();
    virtual void buildYAxisBar();
    virtual void buildLegend();
    virtual void buildZoomButtons();
    virtual void buildLayout();

    void resizeEvent(QResizeEvent *event) override;

private:
    void setModels(const ProfilerData *profile);
    QWidget *bannerRow(const QString &text, const QString &objectName);

    // Plain pointers, unlike the guarded ones below: they do not turn null when the object they
    // point to is deleted.
    QVBoxLayout *mVerticalLayout = nullptr;
    QDialogButtonBox *mCloseButton = nullptr;
    // The shared pointers keep a model alive for as long as its entry, or another holder, exists.
    // Iteration follows the sorted keys, not the order of insertion.
    QMap<QString, QSharedPointer<MpiCommHeatmapModel>> mModels;
    QPointer<GridHeatmapView> mView;
    int mUnsupportedCommunicator = 0;
    bool mMpiWaitsomeOrWaitallUsed = false;
    QPointer<QWidget> mWaitsomeBanner;
    QPointer<QLabel> mYAxisLabel;
    QPointer<QLabel> mXAxisLabel;
    QPointer<QWidget> mBannerContainer;
    QPointer<MpiCommMatrixHAxisBar> mHAxisBar;
    QPointer<MpiCommMatrixVAxisBar> mVAxisBar;
    QPointer<MpiCommMatrixSelectionDetails> mSelectionDetails;
    QPointer<QWidget> mDetailsPanel;
    QPointer<QComboBox> mComboBox;
    QPointer<MpiCommMatrixLegend> mLegend;
    QPointer<QGroupBox> mZoomGroup;
    QPointer<QPushButton> mZoomInButton;
    QPointer<QPushButton> mZoomOutButton;
    QPointer<QPushButton> mResetButton;
    QPointer<MpiCommMatrixLayoutWidget> mLayoutWidget;
    // The legend's texts belong to a model: made again only when it changes.
    const MpiCommHeatmapModel *mLegendModel = nullptr;
};
