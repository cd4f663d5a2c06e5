/*
 * Tests the communication matrix dialog on profiles that are generated, written as XML and read
 * back, so the dialog sees what a saved profile would give it. threeMatrices() and profile()
 * supply the data, and chooserIndex() finds a matrix by its internal name, whatever order the
 * profile lists them in. Choosing a matrix replaces the heatmap's model and updates legend, cell
 * details and banners. Other tests cover the wide and tall arrangements, the axis labels and the
 * legend by geometry or pixels. The dialog gets a bare pointer to the profile, so the tests
 * declare the profile first and it outlives the dialog.
 */
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/tests/mpifixture.h"
#include "profiler/profile/profilerdata.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QSpacerItem>
#include <QtTest>

// The communication matrix window over a profile written by our profile
// writer and read back: the matrix chooser, banners, legend texts, cell
// details, the arrangement of its parts and the axes.
class TestMpiCommMatrixDialog : public QObject
{
    Q_OBJECT

private slots:
    void matricesInProfileOrder();
    void waitsomeBannerOnlyForTime();
    void noBannersWithoutWarnings();
    void legendLabels_data();
    void legendLabels();
    void selectedCellDetails();
    void emptyCellDetails();
    void switchKeepsZoomAndCell();
    void wideAndTallArrangements();
    void ratioOneIsTall();
    void bannerChangeRearranges();
    void noProfileStaysEmpty();
    void horizontalLabelsRotateFromHundredRanks();
    void shortLegendKeepsEnds();
};

namespace {

// Three ranks; every pair communicates in bucket 0, rank 0 to 2 in the top
// bucket.
QList<MpiCommMatrixData> threeMatrices(int buckets = 20)
{
    // The outer key is the source rank, the inner key a bucket, and the text lists the destination
    // ranks. With 20 buckets, rank 0 reaches ranks 0 and 1 in bucket 0 and rank 2 in bucket 19.
    // More than one bucket is needed, or the two inner keys of rank 0 would be the same and one
    // entry would be lost.
    const QMap<int, QMap<int, QString>> lines {{0, {{0, "0-1"}, {buckets - 1, "2"}}},
                                               {1, {{0, "0-2"}}},
                                               {2, {{0, "0-2"}}}};
    // The maxima differ, so the same bucket stands for another range of values in each matrix.
    return {MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, buckets, 1000, lines, "Calls"),
            MpiFixture::matrix(MPI_COMM_MATRIX_BYTES_TRANSFERRED, buckets, 1000000, lines, "Bytes"),
            MpiFixture::matrix(MPI_COMM_MATRIX_TIME, buckets, 1000000000, lines, "Time")};
}

// Takes the matrices through the writer and the reader. The arguments unsupported and waitsome are
// stored with them and decide which warning banners the dialog builds.
std::unique_ptr<ProfilerData> profile(const QList<MpiCommMatrixData> &matrices, int ranks = 3,
                                      int unsupported = 0, bool waitsome = false)
{
    ProfileGenerator::Options options;
    options.ranks = ranks;
    auto written = ProfileGenerator::profile(options);
    written->setMpiCommMatrixData(matrices, unsupported, waitsome);
    const QByteArray document = written->toXml(ProfilerData::WriteSavedProfile);
    auto read = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(document);
    QString error;
    // A failed read only prints a warning. The profile is returned all the same, and the checks of
    // the calling test are left to notice what is missing.
    if (!read->readXml(reader, &error, nullptr))
        qWarning() << "profile not read back:" << error;
    return read;
}

QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

int chooserIndex(const QComboBox *box, const QString &name)
{
    // Internal names are stored as user data, apart from the displayed text. A name that is not
    // there gives -1, which would clear the chooser's selection.
    return box->findData(name, Qt::UserRole);
}

// The named label must exist, since the pointer is used unchecked.
QString label(const MpiCommMatrixSelectionDetails *details, const char *name)
{
    return details->findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

void TestMpiCommMatrixDialog::matricesInProfileOrder()
{
    auto data = profile(threeMatrices());
    QCOMPARE(data->numTargetProcs(), 3);
    MpiCommMatrixDialog dialog(data.get());
    QCOMPARE(dialog.objectName(), QStringLiteral("MpiCommMatrixDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("MPI Comm Matrix"));
    // In the order the profile lists them, the first one shown.
    QStringList names;
    for (const MpiCommMatrixData &matrix : data->mpiCommMatrixData())
        names.append(MpiCommMatrixDialog::getDisplayName(matrix));
    QCOMPARE(comboTexts(dialog.matrixChooser()), names);
    // Compared as sets, because the order was settled by the check above. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(QSet<QString>(names.begin(), names.end()),
             (QSet<QString> {"Number of MPI calls", "Bytes transferred", "Time blocked in MPI calls"}));
    QCOMPARE(dialog.currentModel()->matrix().internalName(),
             data->mpiCommMatrixData().first().internalName());
    QCOMPARE(dialog.heatmapView()->model(), dialog.currentModel());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("gridHeatmapZoomInButton")));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("gridHeatmapResetButton")));
    // An internal name the dialog does not know falls back to the name stored in the matrix. For
    // the known ones the dialog has its own wording, so "Calls" becomes "Number of MPI calls".
    MpiCommMatrixData other = MpiFixture::matrix(QStringLiteral("mpi_other"), 20, 10, {}, "Other kind");
    QCOMPARE(MpiCommMatrixDialog::getDisplayName(other), QStringLiteral("Other kind"));
}

void TestMpiCommMatrixDialog::waitsomeBannerOnlyForTime()
{
    // One unsupported call and the waitsome flag together ask for both banners.
    auto data = profile(threeMatrices(), 3, 1, true);
    MpiCommMatrixDialog dialog(data.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *banner = dialog.waitsomeBanner();
    QVERIFY(banner);
    QCOMPARE(banner->objectName(), QStringLiteral("MpiCommMatrixDialog::MpiWaitsomeOrWaitallWarning"));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("Comms matrix warning")));
    QCOMPARE(banner->toolTip(), MpiCommMatrixDialog::mpiWaitsomeOrWaitallUsedWarning());
    // The banner exists from the start but is hidden, as the matrix shown first is not the time
    // matrix. The dialog has to be on screen for this to mean anything, because children of a
    // hidden window are never visible.
    QVERIFY(!banner->isVisible());
    QComboBox *chooser = dialog.matrixChooser();
    chooser->setCurrentIndex(chooserIndex(chooser, MPI_COMM_MATRIX_TIME));
    QVERIFY(banner->isVisible());
    chooser->setCurrentIndex(chooserIndex(chooser, MPI_COMM_MATRIX_BYTES_TRANSFERRED));
    QVERIFY(!banner->isVisible());
}

void TestMpiCommMatrixDialog::noBannersWithoutWarnings()
{
    auto data = profile(threeMatrices());
    MpiCommMatrixDialog dialog(data.get());
    // Without a reason to warn, the banners are not built at all, so the container takes no room.
    QVERIFY(!dialog.waitsomeBanner());
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("Comms matrix warning")));
    QCOMPARE(dialog.bannerContainer()->layout()->count(), 0);
}

// Up to 20 buckets all get a label. Beyond that 21 are picked at even steps with both ends kept:
// label i is i * (buckets - 1) / 20, rounded down. For 50 buckets label 3 is 3 * 49 / 20 = 7.35,
// so bucket 7, and label 20 is bucket 49. For 200 buckets label 1 is 199 / 20 = 9.95, so bucket 9.
void TestMpiCommMatrixDialog::legendLabels_data()
{
    QTest::addColumn<int>("buckets");
    QTest::addColumn<QList<int>>("shown");
    QList<int> twenty;
    for (int b = 0; b < 20; ++b)
        twenty.append(b);
    QTest::newRow("20 buckets") << 20 << twenty;
    QTest::newRow("200 buckets") << 200
                                 << QList<int> {0, 9, 19, 29, 39, 49, 59, 69, 79, 89, 99, 109,
                                                119, 129, 139, 149, 159, 169, 179, 189, 199};
    QTest::newRow("50 buckets") << 50
                                << QList<int> {0, 2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 26, 29, 31,
                                               34, 36, 39, 41, 44, 46, 49};
}

void TestMpiCommMatrixDialog::legendLabels()
{
    QFETCH(int, buckets);
    QFETCH(QList<int>, shown);
    auto data = profile(threeMatrices(buckets));
    MpiCommMatrixDialog dialog(data.get());
    const MpiCommHeatmapModel *model = dialog.currentModel();
    // The entry for empty cells comes before the buckets, so 20 buckets give 21 entries and larger
    // numbers give 22.
    QVector<QString> expected {QStringLiteral("No communication")};
    for (int bucket : shown)
        expected.append(model->bucketRangeText(bucket));
    QCOMPARE(dialog.legend()->bucketRangeStrings(), expected);
    // Labels and colours are matched by position, so both lists must be equally long.
    QCOMPARE(dialog.legend()->legendColours().size(), expected.size());
}

void TestMpiCommMatrixDialog::selectedCellDetails()
{
    // 20 buckets of 1000 calls: bucket 0 holds 0 to 49 calls, and with a
    // maximum of 19 every bucket holds one value.
    auto data = profile(threeMatrices());
    MpiCommMatrixDialog dialog(data.get());
    MpiCommMatrixSelectionDetails *details = dialog.selectionDetails();
    QComboBox *chooser = dialog.matrixChooser();
    chooser->setCurrentIndex(chooserIndex(chooser, MPI_COMM_MATRIX_NUM_CALLS));
    // The x coordinate is the destination and y the source, so this is rank 0 sending to rank 2,
    // the one cell in the top bucket.
    dialog.heatmapView()->createSelectedSquare(QPoint(2, 0));
    QCOMPARE(label(details, "mSourceRankValue"), QStringLiteral("0"));
    QCOMPARE(label(details, "mDestRankValue"), QStringLiteral("2"));
    QCOMPARE(label(details, "mDataValue"), dialog.currentModel()->bucketRangeText(19));
    QCOMPARE(label(details, "mDataDesc"), QStringLiteral("Calls range:"));

    const QMap<int, QMap<int, QString>> lines {{0, {{3, "1"}}}};
    // With a maximum of 19 spread over 20 buckets, bucket 3 stands for exactly 3 calls. The
    // details then give a number and drop the word "range".
    auto single = profile({MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 20, 19, lines, "Calls")});
    MpiCommMatrixDialog oneValue(single.get());
    oneValue.heatmapView()->createSelectedSquare(QPoint(1, 0));
    QCOMPARE(label(oneValue.selectionDetails(), "mDataValue"), QStringLiteral("3"));
    QCOMPARE(label(oneValue.selectionDetails(), "mDataDesc"), QStringLiteral("Calls:"));
    // An invalid index means no cell, and the labels must be emptied so they do not keep the last
    // cell's values.
    oneValue.updateSelected(QModelIndex());
    QCOMPARE(label(oneValue.selectionDetails(), "mSourceRankValue"), QString());
    QCOMPARE(label(oneValue.selectionDetails(), "mDataValue"), QString());
}

void TestMpiCommMatrixDialog::emptyCellDetails()
{
    const QMap<int, QMap<int, QString>> lines {{0, {{3, "1"}}}};
    auto data = profile({MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 20, 19, lines, "Calls")});
    MpiCommMatrixDialog dialog(data.get());
    // Rank 1 has no line in this matrix. The ranks are still named, but there is no value and so
    // no description.
    dialog.heatmapView()->createSelectedSquare(QPoint(2, 1));
    MpiCommMatrixSelectionDetails *details = dialog.selectionDetails();
    QCOMPARE(label(details, "mSourceRankValue"), QStringLiteral("1"));
    QCOMPARE(label(details, "mDestRankValue"), QStringLiteral("2"));
    QCOMPARE(label(details, "mDataValue"), QStringLiteral("No communication"));
    QCOMPARE(label(details, "mDataDesc"), QString());
}

void TestMpiCommMatrixDialog::switchKeepsZoomAndCell()
{
    auto data = profile(threeMatrices());
    MpiCommMatrixDialog dialog(data.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    GridHeatmapView *view = dialog.heatmapView();
    QComboBox *chooser = dialog.matrixChooser();
    chooser->setCurrentIndex(chooserIndex(chooser, MPI_COMM_MATRIX_TIME));
    view->createSelectedSquare(QPoint(2, 0));
    // The test scales the view directly and not through the zoom buttons, so it also clears this
    // flag itself.
    view->mFitInView = false;
    view->scale(2, 2);
    // Taken after scaling and compared as a whole, so a changed scroll or scale part of the
    // transform would show up.
    const QTransform zoom = view->transform();
    chooser->setCurrentIndex(chooserIndex(chooser, MPI_COMM_MATRIX_BYTES_TRANSFERRED));
    QCOMPARE(view->transform(), zoom);
    // The selection is kept as a position. The details below must be read anew from the bytes
    // matrix for the same cell.
    QCOMPARE(view->selectedCell(), QPoint(2, 0));
    QCOMPARE(label(dialog.selectionDetails(), "mDataDesc"), QStringLiteral("Bytes range:"));
    // Entry 0 is the one for no communication, so bucket 0 is at 1.
    QCOMPARE(dialog.legend()->bucketRangeStrings().at(1), dialog.currentModel()->bucketRangeText(0));
}

void TestMpiCommMatrixDialog::wideAndTallArrangements()
{
    auto data = profile(threeMatrices());
    MpiCommMatrixDialog dialog(data.get());
    dialog.resize(1400, 500);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    MpiCommMatrixLayoutWidget *layout = dialog.layoutWidget();
    // Resizing is settled by later events, so the arrangement is polled and not checked at once.
    QTRY_VERIFY(layout->isWide());
    QWidget *view = dialog.heatmapView();
    QTRY_VERIFY(dialog.legend()->geometry().left() >= view->geometry().right());
    QGridLayout *grid = layout->gridLayout();
    // The grid has seven columns when wide. Equal stretch on the outer two keeps the parts
    // centred, and column 3 in the middle also takes a share of the space.
    QCOMPARE(grid->columnStretch(0), grid->columnStretch(6));
    QVERIFY(grid->columnStretch(3) > 0);
    const QRect left = layout->firstSpacer()->geometry();
    const QRect right = layout->secondSpacer()->geometry();
    // An odd number of spare pixels cannot be split evenly, hence the small tolerance.
    QVERIFY(qAbs(left.width() - right.width()) <= 2);

    dialog.resize(500, 1400);
    QTRY_VERIFY(!layout->isWide());
    // When tall, the rows take over the role the columns had.
    QCOMPARE(grid->rowStretch(0), grid->rowStretch(6));
    QTRY_VERIFY(dialog.legend()->geometry().top() < view->geometry().bottom());

    // Back to wide: the view settles square between equal spacers.
    dialog.resize(1400, 500);
    QTRY_VERIFY(layout->isWide());
    QTRY_VERIFY(qAbs(view->width() - view->height()) <= 2);
    QTRY_VERIFY(qAbs(layout->firstSpacer()->geometry().width()
                     - layout->secondSpacer()->geometry().width())
                <= 2);
    QVERIFY(layout->firstSpacer()->geometry().width() > 0);
}

void TestMpiCommMatrixDialog::ratioOneIsTall()
{
    // The layout widget takes the parts as its children.
    QWidget *parts[9];
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    for (QWidget *&part : parts) {
        part = new QWidget;
        part->setFixedSize(10, 10);
    }
    MpiCommMatrixLayoutWidget layout(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5],
                                     parts[6], parts[7], parts[8]);
    // Four parts across and four down take 40 pixels each way.
    const auto arrange = [&layout](QSize size) {
        // A widget that was never shown gets no resize event from resize(), so the event is sent
        // by hand to make the layout choose its arrangement.
        layout.resize(size);
        QResizeEvent event(size, size);
        QApplication::sendEvent(&layout, &event);
    };
    // Less the 40 pixels, 241 by 240 leaves 201 by 200, a ratio just above one, which is wide. 240
    // by 240 leaves 200 by 200, exactly one, which counts as tall.
    arrange(QSize(241, 240));
    QVERIFY(layout.isWide());
    arrange(QSize(240, 240));
    QVERIFY(!layout.isWide());
    // No room at all must still give a definite answer, without a division by zero.
    arrange(QSize(0, 0));
    QVERIFY(!layout.isWide());
}

void TestMpiCommMatrixDialog::bannerChangeRearranges()
{
    // The waitsome flag alone is set, so the one banner in play is the one that appears with the
    // time matrix.
    auto data = profile(threeMatrices(), 3, 0, true);
    MpiCommMatrixDialog dialog(data.get());
    dialog.resize(900, 600);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *view = dialog.heatmapView();
    QTRY_VERIFY(view->height() > 0);
    // Measured while the banner is hidden. Showing it takes height from the container above, and
    // the view has to move.
    const int before = view->geometry().top();
    QComboBox *chooser = dialog.matrixChooser();
    chooser->setCurrentIndex(chooserIndex(chooser, MPI_COMM_MATRIX_TIME));
    // At once, without a resize by the user.
    QVERIFY(dialog.waitsomeBanner()->isVisible());
    QVERIFY(dialog.bannerContainer()->height() > 0);
    QTRY_VERIFY(view->geometry().top() != before);
}

void TestMpiCommMatrixDialog::noProfileStaysEmpty()
{
    MpiCommMatrixDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.currentModel());
    QCOMPARE(dialog.matrixChooser()->count(), 0);
    QVERIFY(dialog.legend()->legendColours().isEmpty());
    // These calls have no result to compare. They must simply get through without a model,
    // painting included.
    dialog.populateAndUpdateLegend();
    dialog.updateSelected(QModelIndex());
    dialog.heatmapView()->zoomInClicked();
    dialog.grab();
    // A profile that was read but lists no matrices must behave like no profile, even at size
    // zero.
    auto empty = profile({});
    MpiCommMatrixDialog withoutMatrices(empty.get());
    QVERIFY(!withoutMatrices.currentModel());
    withoutMatrices.resize(0, 0);
    withoutMatrices.grab();
}

void TestMpiCommMatrixDialog::horizontalLabelsRotateFromHundredRanks()
{
    // Returns how far the labels reach above the axis line, in pixels. With an image 60 high and
    // the topmost ink in row 32, that is 60 - 12 - 32 = 16. If the window never shows, the result
    // is -1, and if nothing is drawn it is -12; both fail the check for a positive height below.
    const auto inkHeight = [](int ranks) {
        auto data = profile({MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 20, 19, {}, "Calls")}, ranks);
        MpiCommMatrixDialog dialog(data.get());
        QFont font = dialog.font();
        // A fixed pixel size keeps the limits below independent of the platform's default font.
        font.setPixelSize(20);
        dialog.hAxisBar()->setFont(font);
        dialog.resize(1200, 900);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return -1;
        const QImage image = dialog.hAxisBar()->grab().toImage();
        // The corner pixel serves as the background, so no label may reach into it.
        const QRgb background = image.pixel(0, 0);
        int top = image.height();
        // Above the line and its ticks: only the labels.
        for (int y = 0; y < image.height() - 12; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background)
                    top = std::min(top, y);
            }
        }
        return image.height() - 12 - top;
    };
    const int upright = inkHeight(99);
    const int rotated = inkHeight(100);
    // Upright labels are about one line of the 20-pixel font high, so below 22.
    QVERIFY2(upright > 0 && upright < 22, qPrintable(QString::number(upright)));
    // At 100 ranks the text is turned, and its height becomes the length of the two-digit label.
    // The margin of 4 pixels keeps small rendering differences from passing as a rotation.
    QVERIFY2(rotated > upright + 4, qPrintable(QStringLiteral("%1 %2").arg(upright).arg(rotated)));
}

void TestMpiCommMatrixDialog::shortLegendKeepsEnds()
{
    MpiCommMatrixLegend legend;
    QVector<QRgb> colours;
    QVector<QString> labels;
    // 22 entries are the most the dialog produces: one for no communication and 21 buckets.
    for (int i = 0; i < 22; ++i) {
        colours.append(qRgb(i * 10, 0, 0));
        labels.append(QString::number(i));
    }
    legend.setLegendColours(colours);
    legend.setBucketRangeStrings(labels);
    // Called once both lists are set, as the sizes depend on the entries.
    legend.calculateDrawingSizes();
    // Room for about eight lines of text, far fewer than the 22 entries.
    legend.resize(200, 8 * legend.fontMetrics().height());
    // Painting decides which entries fit, and grab() paints without showing the widget, so
    // drawnEntries() is read after it.
    legend.grab();
    const QVector<int> drawn = legend.drawnEntries();
    QVERIFY(drawn.size() < 22);
    // Entries are dropped from the middle. The first two, which in the dialog are no communication
    // and the lowest bucket, and the last one always have to stay.
    QCOMPARE(drawn.first(), 0);
    QCOMPARE(drawn.at(1), 1);
    QCOMPARE(drawn.last(), 21);
    // Tall enough for all: every entry.
    legend.resize(200, 30 * legend.fontMetrics().height());
    legend.grab();
    QCOMPARE(legend.drawnEntries().size(), 22);
}

QTEST_MAIN(TestMpiCommMatrixDialog)
#include "tst_mpicommmatrixdialog.moc"
