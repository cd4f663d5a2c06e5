#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/views/lumparallelstackviewitemdelegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

class tst_LUMParallelStackViewItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void expandedRowsLeaveFiguresBlank_data();
    void expandedRowsLeaveFiguresBlank();
    void leafRowsKeepFigures();
    void positionLosesItsStart();
    void mpiNamesTakeTheMpiColour_data();
    void mpiNamesTakeTheMpiColour();
    void namesTakeTheirCategoryColour();
    void destroyedGlyphDelegateSwitchesColouringOff();
    void invalidIndexPaintsPlainly();

private:
    QImage paint(const QStyledItemDelegate &delegate, const QModelIndex &index,
                 QStyle::State extra = {}, Qt::TextElideMode elide = Qt::ElideRight,
                 int width = 160) const;
    bool hasColour(const QImage &image, const QColor &colour) const;

    std::unique_ptr<QStandardItemModel> mModel;
};

void tst_LUMParallelStackViewItemDelegate::init()
{
    // One parent row with a child; every cell holds a figure or a name.
    mModel = std::make_unique<QStandardItemModel>(0, 10);
    QList<QStandardItem *> parent;
    QList<QStandardItem *> child;
    for (int column = 0; column < 10; ++column) {
        parent << new QStandardItem(QStringLiteral("12.3%"));
        child << new QStandardItem(QStringLiteral("4.5%"));
    }
    parent[0]->setText(QStringLiteral("MPI_Send"));
    parent[9]->setText(QStringLiteral("/a/very/long/path/to/the/source/file/solver.c:9"));
    child[0]->setText(QStringLiteral("MPI_Send"));
    parent[0]->appendRow(child);
    // The view asks every cell of a row whether it has children.
    for (int column = 1; column < 10; ++column)
        parent[column]->appendRow(new QStandardItem(QStringLiteral("1.0%")));
    mModel->appendRow(parent);
}

QImage tst_LUMParallelStackViewItemDelegate::paint(const QStyledItemDelegate &delegate,
                                                   const QModelIndex &index, QStyle::State extra,
                                                   Qt::TextElideMode elide, int width) const
{
    QImage image(width, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    option.state = QStyle::State_Enabled | QStyle::State_Active | extra;
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    option.textElideMode = elide;
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

bool tst_LUMParallelStackViewItemDelegate::hasColour(const QImage &image,
                                                     const QColor &colour) const
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

void tst_LUMParallelStackViewItemDelegate::expandedRowsLeaveFiguresBlank_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("blank");

    for (int column = 0; column < 10; ++column)
        QTest::addRow("cpu %d", column) << 0 << column << (column >= 1 && column <= 6);
    for (int column = 0; column < 7; ++column)
        QTest::addRow("gpu %d", column) << 1 << column << (column >= 1 && column <= 3);
    for (int column = 0; column < 8; ++column)
        QTest::addRow("transfers %d", column) << 2 << column << (column >= 2 && column <= 4);
}

void tst_LUMParallelStackViewItemDelegate::expandedRowsLeaveFiguresBlank()
{
    QFETCH(int, mode);
    QFETCH(int, column);
    QFETCH(bool, blank);
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::DelegateMode(mode)};
    const QModelIndex index = mModel->index(0, column);
    // Selected too: not even the selection is painted.
    const QImage open = paint(delegate, index, QStyle::State_Open | QStyle::State_Selected);
    QImage empty(open.size(), QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QCOMPARE(open == empty, blank);
    // Collapsed, every cell shows itself.
    QVERIFY(paint(delegate, index, QStyle::State_Selected) != empty);
}

void tst_LUMParallelStackViewItemDelegate::leafRowsKeepFigures()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    const QModelIndex leaf = mModel->index(0, 2, mModel->index(0, 0));
    QImage empty(160, 20, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QVERIFY(paint(delegate, leaf, QStyle::State_Open | QStyle::State_Selected) != empty);
}

void tst_LUMParallelStackViewItemDelegate::positionLosesItsStart()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    QStyledItemDelegate plain;
    const QModelIndex position = mModel->index(0, 9);
    const QImage painted = paint(delegate, position, {}, Qt::ElideRight, 80);
    QCOMPARE(painted, paint(plain, position, {}, Qt::ElideLeft, 80));
    QVERIFY(painted != paint(plain, position, {}, Qt::ElideRight, 80));

    // In the GPU trees column 9 is no position.
    LUMParallelStackViewItemDelegate gpu{LUMParallelStackViewItemDelegate::Gpu};
    QCOMPARE(paint(gpu, position, {}, Qt::ElideRight, 80),
             paint(plain, position, {}, Qt::ElideRight, 80));
}

void tst_LUMParallelStackViewItemDelegate::mpiNamesTakeTheMpiColour_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("glyphDelegate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("coloured");

    QTest::newRow("cpu") << 0 << true << "MPI_Send" << true;
    QTest::newRow("cpu, no glyph delegate") << 0 << false << "MPI_Send" << false;
    QTest::newRow("cpu, no mpi call") << 0 << true << "solve" << false;
    QTest::newRow("gpu") << 1 << true << "MPI_Send" << false;
    QTest::newRow("transfers") << 2 << true << "MPI_Send" << false;
}

void tst_LUMParallelStackViewItemDelegate::mpiNamesTakeTheMpiColour()
{
    QFETCH(int, mode);
    QFETCH(bool, glyphDelegate);
    QFETCH(QString, name);
    QFETCH(bool, coloured);
    mModel->item(0, 0)->setText(name);
    TimeGlyphDelegate glyphs(nullptr);
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::DelegateMode(mode)};
    if (glyphDelegate)
        delegate.setTimeGlyphDelegate(&glyphs);
    const QColor mpi = CpuTimeGlyphDataCategoryInfo::instance().textColourForCategoryId(
        ApplicationActivityCategoryPhylum::instance().MPI_P2P_MAIN_THREAD);
    QVERIFY(mpi.rgb() != QColor(Qt::black).rgb());
    const QImage image = paint(delegate, mModel->index(0, 0));
    QCOMPARE(hasColour(image, mpi), coloured);
    QVERIFY(hasColour(image, Qt::black) || coloured);
}

void tst_LUMParallelStackViewItemDelegate::namesTakeTheirCategoryColour()
{
    const ApplicationActivityCategoryPhylum &phylum = ApplicationActivityCategoryPhylum::instance();
    const CategoryRef collective = phylum.MPI_COLLECTIVE_MAIN_THREAD;
    QVERIFY(collective->useCategoryColourInPSV());
    const QColor colour =
        CpuTimeGlyphDataCategoryInfo::instance().textColourForCategoryId(collective);
    QVERIFY(colour.rgb() != QColor(Qt::black).rgb());
    mModel->item(0, 0)->setText(QStringLiteral("solve"));
    mModel->item(0, 0)->setData(QVariant::fromValue(collective), Qt::UserRole + 1);
    TimeGlyphDelegate glyphs(nullptr);
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    delegate.setTimeGlyphDelegate(&glyphs);
    QVERIFY(hasColour(paint(delegate, mModel->index(0, 0)), colour));

    // A value of another kind reads as no category.
    mModel->item(0, 0)->setData(QStringLiteral("collective"), Qt::UserRole + 1);
    QVERIFY(!hasColour(paint(delegate, mModel->index(0, 0)), colour));
    QVERIFY(hasColour(paint(delegate, mModel->index(0, 0)), Qt::black));
}

void tst_LUMParallelStackViewItemDelegate::destroyedGlyphDelegateSwitchesColouringOff()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    const QColor mpi = CpuTimeGlyphDataCategoryInfo::instance().textColourForCategoryId(
        ApplicationActivityCategoryPhylum::instance().MPI_P2P_MAIN_THREAD);
    {
        TimeGlyphDelegate glyphs(nullptr);
        delegate.setTimeGlyphDelegate(&glyphs);
        QVERIFY(hasColour(paint(delegate, mModel->index(0, 0)), mpi));
    }
    QVERIFY(!hasColour(paint(delegate, mModel->index(0, 0)), mpi));
}

void tst_LUMParallelStackViewItemDelegate::invalidIndexPaintsPlainly()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    QStyledItemDelegate plain;
    QCOMPARE(paint(delegate, QModelIndex(), QStyle::State_Open),
             paint(plain, QModelIndex(), QStyle::State_Open));
}

QTEST_MAIN(tst_LUMParallelStackViewItemDelegate)
#include "tst_lumparallelstackviewitemdelegate.moc"
