/*
 * Shows a profile's MPI communication matrices as a zoomable heat map with rank axes, a legend and
 * details of the selected cell. setModels makes one model per matrix and lists it in the combo
 * box, whose stored internal name is the key by which currentModel finds the model again. Choosing
 * another matrix goes through updateCurrentModel to the view, banners and legend, while the view's
 * own signals drive the axes, legend and details. Without a profile the dialog is still built,
 * with no model and an empty legend.
 */
#include "profiler/analysis/gui/mpicommmatrixdialog.h"

#include "common/editor/breakpointresource.h"
#include "common/widgets/elidedlabel.h"
#include "profiler/analysis/gui/gridheatmapview.h"
#include "profiler/analysis/gui/mpicommmatrixaxisbar.h"
#include "profiler/analysis/gui/mpicommmatrixlayoutwidget.h"
#include "profiler/analysis/gui/mpicommmatrixlegend.h"
#include "profiler/analysis/mpicommheatmapmodel.h"
#include "profiler/profile/profilerdata.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTransform>
#include <QVBoxLayout>

MpiCommMatrixDialog::MpiCommMatrixDialog(const ProfilerData *profile, QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MpiCommMatrixDialog"));
    resize(970, 600);
    mVerticalLayout = new QVBoxLayout(this);
    mVerticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    mCloseButton = new QDialogButtonBox(this);
    mCloseButton->setObjectName(QStringLiteral("mCloseButton"));
    mCloseButton->setOrientation(Qt::Horizontal);
    mCloseButton->setStandardButtons(QDialogButtonBox::Close);
    mVerticalLayout->addWidget(mCloseButton);
    setWindowTitle(QCoreApplication::translate("MpiCommMatrixDialog", "MPI Comm Matrix"));
    connect(mCloseButton, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The view and the combo box must exist before setModels fills them, and setModels must run
    // before the banners are built, since it reads the two flags that decide which banners exist.
    // buildLayout comes last because it takes the finished widgets.
    mView = new GridHeatmapView(this);
    mComboBox = new QComboBox(this);
    setModels(profile);

    buildWarningBanners();
    buildYAxisLabel();
    buildXAxisBar();
    buildYAxisBar();
    buildXAxisLabel();
    buildDetailsPanel();
    buildLegend();
    buildZoomButtons();
    buildLayout();

    // Connecting only now means that filling the combo box, which makes its first entry current,
    // does not call updateCurrentModel on a half-built dialog.
    connect(mView, &GridHeatmapView::itemSelectionChanged, this, &MpiCommMatrixDialog::updateSelected);
    connect(mView, &GridHeatmapView::viewUpdated, mHAxisBar, qOverload<>(&QWidget::update));
    connect(mView, &GridHeatmapView::viewUpdated, mVAxisBar, qOverload<>(&QWidget::update));
    connect(mComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MpiCommMatrixDialog::updateCurrentModel);
    connect(mView, &GridHeatmapView::viewUpdated, this, &MpiCommMatrixDialog::populateAndUpdateLegend);
    connect(mZoomInButton, &QPushButton::clicked, mView, &GridHeatmapView::zoomInClicked);
    connect(mZoomOutButton, &QPushButton::clicked, mView, &GridHeatmapView::zoomOutClicked);
    connect(mResetButton, &QPushButton::clicked, mView, &GridHeatmapView::resetScaling);
}

// Members such as mModels are destroyed before the QWidget base deletes its children, so a view
// left to Qt would outlive that map.
MpiCommMatrixDialog::~MpiCommMatrixDialog()
{
    // The view goes before the models its guarded pointer and pictures name.
    delete mView.data();
}

QString MpiCommMatrixDialog::unsupportedCommunicatorWarning()
{
    return QCoreApplication::translate(
        "MpiCommMatrixDialog",
        "MPI communication outside of MPI_COMM_WORLD was detected. This communication will not "
        "be present in the MPI Comms data.");
}

QString MpiCommMatrixDialog::mpiWaitsomeOrWaitallUsedWarning()
{
    return QCoreApplication::translate(
        "MpiCommMatrixDialog",
        "Time spent in MPI_Waitsome and/or MPI_Waitall cannot be attributed to specific ranks, "
        "and so is not present in the MPI Comms data.");
}

// Known matrices get translated wording; any other internal name falls back to the matrix's own
// display name, so it still has a text in the combo box.
QString MpiCommMatrixDialog::getDisplayName(const MpiCommMatrixData &matrix)
{
    const QString &name = matrix.internalName();
    if (name == MPI_COMM_MATRIX_NUM_CALLS)
        return tr("Number of MPI calls");
    if (name == MPI_COMM_MATRIX_BYTES_TRANSFERRED)
        return tr("Bytes transferred");
    if (name == MPI_COMM_MATRIX_TIME)
        return tr("Time blocked in MPI calls");
    return matrix.displayName();
}

void MpiCommMatrixDialog::setModels(const ProfilerData *profile)
{
    mModels.clear();
    if (profile) {
        for (const MpiCommMatrixData &matrix : profile->mpiCommMatrixData()) {
            // mModels holds the model by shared pointer, while the combo entry added next carries
            // the same internal name as user data. That name is the only tie between the two.
            mModels.insert(matrix.internalName(), QSharedPointer<MpiCommHeatmapModel>::create(
                                                      profile->numTargetProcs(), matrix));
            mComboBox->addItem(getDisplayName(matrix), matrix.internalName());
        }
        mUnsupportedCommunicator = profile->getUnsupportedCommunicator();
        mMpiWaitsomeOrWaitallUsed = profile->isMpiWaitsomeOrWaitallUsed();
    }
    mView->setModel(currentModel());
    // The null tests in updateWarningBanners let this call run before the banners and the layout
    // exist.
    updateWarningBanners();
}

// Gives null when nothing is selected, and also when the name has no entry, since the map then
// returns an empty shared pointer. The result stays owned by mModels, so it must not be kept past
// a clear of the map.
MpiCommHeatmapModel *MpiCommMatrixDialog::currentModel() const
{
    if (!mComboBox || mComboBox->currentIndex() < 0)
        return nullptr;
    return mModels.value(mComboBox->currentData(Qt::UserRole).toString()).data();
}

void MpiCommMatrixDialog::updateCurrentModel()
{
    mView->setModel(currentModel());
    updateWarningBanners();
    populateAndUpdateLegend();
    // Without a model no selection stays to describe.
    if (!currentModel())
        updateSelected(QModelIndex());
}

QWidget *MpiCommMatrixDialog::bannerRow(const QString &text, const QString &objectName)
{
    auto *row = new QWidget(mBannerContainer);
    row->setObjectName(objectName);
    row->setToolTip(text);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(row);
    icon->setPixmap(BreakpointResource::instance(16)->m_warning_pixmap);
    layout->addWidget(icon);
    // A zero minimum and the Ignored policy stop a long warning from dictating the dialog's width;
    // the row's tooltip still gives the full text.
    auto *label = new ElidedLabel(text, row);
    label->setMinimumSize(0, 0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
    return row;
}

void MpiCommMatrixDialog::buildWarningBanners()
{
    mBannerContainer = new QWidget(this);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Which rows exist is settled here. The communicator warning does not depend on the chosen
    // matrix; the other row is kept in mWaitsomeBanner because updateWarningBanners shows it for
    // the time matrix only.
    if (mUnsupportedCommunicator != 0)
        layout->addWidget(bannerRow(unsupportedCommunicatorWarning(),
                                    QStringLiteral("Comms matrix warning")));
    if (mMpiWaitsomeOrWaitallUsed) {
        mWaitsomeBanner = bannerRow(mpiWaitsomeOrWaitallUsedWarning(),
                                    QStringLiteral("MpiCommMatrixDialog::MpiWaitsomeOrWaitallWarning"));
        layout->addWidget(mWaitsomeBanner);
    }
    updateWarningBanners();
    mBannerContainer->setLayout(layout);
}

void MpiCommMatrixDialog::updateWarningBanners()
{
    if (mWaitsomeBanner) {
        const bool time = mComboBox && mComboBox->currentData(Qt::UserRole).toString() == MPI_COMM_MATRIX_TIME;
        mWaitsomeBanner->setVisible(time);
    }
    // Showing or hiding a row need not change the layout widget's size, so Qt may send it no
    // resize event. The layouts are brought up to date first, inner before outer, then an event
    // with equal old and new sizes is sent. sendEvent delivers it before returning, so the event
    // can live on the stack.
    if (mLayoutWidget) {
        if (mBannerContainer && mBannerContainer->layout())
            mBannerContainer->layout()->activate();
        if (mLayoutWidget->layout())
            mLayoutWidget->layout()->activate();
        QResizeEvent event(mLayoutWidget->size(), mLayoutWidget->size());
        QApplication::sendEvent(mLayoutWidget, &event);
    }
}

void MpiCommMatrixDialog::buildYAxisLabel()
{
    mYAxisLabel = new QLabel(tr("Source Rank"), this);
    mYAxisLabel->setStyleSheet(mYAxisLabel->styleSheet() + QStringLiteral("font-size: 16pt;"));
    // The label needs its full size before grab, which draws it as it stands. The rotated picture
    // then replaces the text, so later font or palette changes do not redraw it. Margins are set
    // afterwards and so stay out of the picture.
    mYAxisLabel->adjustSize();
    const QPixmap upright = mYAxisLabel->grab();
    mYAxisLabel->setPixmap(upright.transformed(QTransform().rotate(270)));
    mYAxisLabel->setContentsMargins(0, 2, 2, 2);
    mYAxisLabel->setAlignment(Qt::AlignCenter);
}

void MpiCommMatrixDialog::buildXAxisLabel()
{
    mXAxisLabel = new QLabel(tr("Destination Rank"), this);
    mXAxisLabel->setStyleSheet(mXAxisLabel->styleSheet() + QStringLiteral("font-size: 16pt;"));
    mXAxisLabel->setMargin(2);
    mXAxisLabel->setAlignment(Qt::AlignCenter);
}

void MpiCommMatrixDialog::buildXAxisBar()
{
    mHAxisBar = new MpiCommMatrixHAxisBar(mView, this);
    mHAxisBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void MpiCommMatrixDialog::buildYAxisBar()
{
    mVAxisBar = new MpiCommMatrixVAxisBar(mView, this);
    mVAxisBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

void MpiCommMatrixDialog::buildDetailsPanel()
{
    mSelectionDetails = new MpiCommMatrixSelectionDetails(this);
    mDetailsPanel = new QWidget(this);
    auto *layout = new QVBoxLayout(mDetailsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mComboBox);
    layout->addStretch(1);
    layout->addWidget(mSelectionDetails);
}

void MpiCommMatrixDialog::buildLegend()
{
    mLegend = new MpiCommMatrixLegend(this);
    mLegend->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    populateAndUpdateLegend();
}

void MpiCommMatrixDialog::buildZoomButtons()
{
    const auto button = [this](const QString &icon, const QString &name) {
        auto *b = new QPushButton(this);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("border: none;"));
        b->setIcon(QIcon(icon));
        b->setIconSize(QSize(32, 32));
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        b->setObjectName(name);
        return b;
    };
    mZoomInButton = button(QStringLiteral(":/zoom/viewmag+.png"), QStringLiteral("gridHeatmapZoomInButton"));
    mZoomOutButton = button(QStringLiteral(":/zoom/viewmag-.png"), QStringLiteral("gridHeatmapZoomOutButton"));
    mResetButton = button(QStringLiteral(":/metrics/reset.png"), QStringLiteral("gridHeatmapResetButton"));
    mZoomGroup = new QGroupBox(this);
    mZoomGroup->setStyleSheet(mZoomGroup->styleSheet() + QStringLiteral("border: none;"));
    mZoomGroup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(mZoomGroup);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mZoomInButton);
    layout->addWidget(mZoomOutButton);
    layout->addWidget(mResetButton);
    layout->addStretch();
}

void MpiCommMatrixDialog::buildLayout()
{
    mLayoutWidget = new MpiCommMatrixLayoutWidget(mView, mYAxisLabel, mXAxisLabel, mBannerContainer,
                                                  mDetailsPanel, mHAxisBar, mVAxisBar, mLegend,
                                                  mZoomGroup, this);
    // Index 0 puts the matrix above the Close button, which joined the layout first.
    mVerticalLayout->insertWidget(0, mLayoutWidget);
}

void MpiCommMatrixDialog::populateAndUpdateLegend()
{
    if (!mLegend)
        return;
    const MpiCommHeatmapModel *model = currentModel();
    // The labels change with the model only: a paint of the view (every
    // zoom step, every dash of the selection) does not make them again.
    if (model == mLegendModel && !mLegend->legendColours().isEmpty())
        return;
    mLegendModel = model;
    if (!model) {
        // No matrix: an empty legend, not one read from a missing model.
        mLegend->setLegendColours({});
        mLegend->setBucketRangeStrings({});
        mLegend->update();
        return;
    }
    // Entry 0 stands for no communication, which leaves 20 of the 21 requested colours for
    // buckets. The loop adds one label per colour, so both lists stay equally long.
    const QVector<QRgb> colours = mView->getColourTableSubset(21);
    mLegend->setLegendColours(colours);
    const int buckets = int(model->maxValue());
    // Up to 20 buckets map one to one. Beyond that the labels sample them: 41 buckets give a step
    // of 2, so entries 1, 2 and 3 show buckets 0, 2 and 4.
    const float step = buckets <= 20 ? 1.0f : float(buckets - 1) / 20.0f;
    QVector<QString> labels;
    labels.reserve(colours.size());
    for (int i = 0; i < colours.size(); ++i) {
        if (i == 0) {
            labels.append(tr("No communication"));
            continue;
        }
        const int bucket = int(float(i - 1) * step);
        labels.append(model->bucketRangeText(bucket));
    }
    mLegend->setBucketRangeStrings(labels);
    mLegend->calculateDrawingSizes();
    mLegend->updateGeometry();
    mLegend->update();
}

void MpiCommMatrixDialog::updateSelected(const QModelIndex &index)
{
    if (!mSelectionDetails)
        return;
    MpiCommHeatmapModel *model = currentModel();
    // A cleared selection or a missing model empties all four fields, so nothing of an earlier
    // cell remains.
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !model) {
        mSelectionDetails->clearSourceRank();
        mSelectionDetails->clearDestRank();
        mSelectionDetails->clearDataDesc();
        mSelectionDetails->clearDataValue();
        return;
    }
    // The cell is looked up again by row and column, so the current model is asked with an index
    // of its own.
    const QModelIndex cell = model->index(index.row(), index.column());
    mSelectionDetails->setSourceRank(model->data(cell, Qt::UserRole).toInt());
    mSelectionDetails->setDestRank(model->data(cell, Qt::UserRole + 1).toInt());
    const QVariant value = model->data(cell, Qt::DisplayRole);
    // An invalid value means that the pair did not communicate: the ranks stay shown and a notice
    // takes the place of the value.
    if (!value.isValid()) {
        mSelectionDetails->clearDataDesc();
        mSelectionDetails->setNoCommunication();
        return;
    }
    bool single = false;
    // Cell values count buckets from 1 but bucketRangeText counts from 0, so a value of 1 asks for
    // bucket 0, the one legend entry 1 shows. The call also sets single, which picks the wording
    // with or without "range".
    const QString text = model->bucketRangeText(value.toInt() - 1, &single);
    const QString name = model->matrix().displayName();
    mSelectionDetails->setDataValue(text);
    mSelectionDetails->setDataDesc(single ? tr("%1:").arg(name) : tr("%1 range:").arg(name));
}

void MpiCommMatrixDialog::resizeEvent(QResizeEvent *event)
{
    // Each resize of the dialog drops the user's zoom, through the same call as the reset button.
    if (mView)
        mView->resetScaling();
    QDialog::resizeEvent(event);
}
