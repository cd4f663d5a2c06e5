#include "common/widgets/samplewidthcolumns.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

enum Column { Name, Position, Library, Source, Columns };

// Short names, positions and libraries beside long source lines; the source
// column stretches, the others are sized from wide samples, but for the
// position, whose sample is narrower than its header.
struct Table
{
    Table()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Name"),
                                         QStringLiteral("Position in the file"),
                                         QStringLiteral("Library"), QStringLiteral("Source")});
        const char *rows[][Columns] = {
            {"main", "m.c:3", "slow", "int main(int argc, char **argv) { return run(argc); }"},
            {"run", "m.c:12", "libm.so", "    for (int i = 0; i < n; ++i) sum += sqrt(a[i]);"},
        };
        for (const auto &row : rows) {
            QList<QStandardItem *> items;
            for (const char *text : row)
                items << new QStandardItem(QLatin1String(text));
            model.appendRow(items);
        }
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        view.header()->setSectionResizeMode(Source, QHeaderView::Stretch);
        const QFontMetrics metrics(view.font());
        samples
            = {{Name,
                metrics.horizontalAdvance(
                    QStringLiteral("A_long_class_name::some_long_function_name"))},
               {Position, metrics.horizontalAdvance(QStringLiteral("m.c:9"))},
               {Library, metrics.horizontalAdvance(QStringLiteral("AModeratelyLongLibrary.so"))}};
        columns = new SampleWidthColumns(&view, samples);
    }

    // What the column's rows and header take.
    int need(int column) const
    {
        const QAbstractItemView &base = view;
        return qMax(base.sizeHintForColumn(column), view.header()->sectionSizeHint(column));
    }

    // A view with this much room beside its stretched column's rows.
    void showWithRoom(int room)
    {
        view.resize(room + need(Source) + 2 * view.frameWidth(), 300);
        view.show();
    }

    int width(int column) const { return view.columnWidth(column); }

    QStandardItemModel model;
    QTreeView view;
    QHash<int, int> samples;
    SampleWidthColumns *columns = nullptr;
};

} // namespace

class tst_SampleWidthColumns : public QObject
{
    Q_OBJECT

private slots:
    void headerWinsOverANarrowerSample();
    void narrowViewGivesWayDownToTheRows();
    void userSizedColumnKeepsItsWidth();
    void withoutTheStretchedColumnTheSamplesComeBack();
    void sampleMeasuredAtEachFitFollowsTheFont();
};

void tst_SampleWidthColumns::headerWinsOverANarrowerSample()
{
    Table t;
    const int header = t.view.header()->sectionSizeHint(Position);
    QVERIFY(header > t.samples.value(Position));
    QCOMPARE(t.width(Position), header);
    QCOMPARE(t.columns->wantedWidth(Position), header);
    QCOMPARE(t.width(Name), t.samples.value(Name));
    QCOMPARE(t.width(Library), t.samples.value(Library));
    // A view not shown has no room to fit to yet.
    t.view.resize(100, 100);
    t.columns->fit();
    QCOMPARE(t.width(Name), t.samples.value(Name));
}

void tst_SampleWidthColumns::narrowViewGivesWayDownToTheRows()
{
    Table t;
    const int wanted = t.samples.value(Name) + t.width(Position) + t.samples.value(Library);
    const int least = t.need(Name) + t.need(Position) + t.need(Library);
    QVERIFY(least < wanted);
    // Half way between: every column takes its share and the source its rows.
    t.showWithRoom((least + wanted) / 2);
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));
    QTRY_VERIFY(t.width(Name) < t.samples.value(Name));
    QVERIFY(t.width(Name) > t.need(Name));
    QVERIFY(t.width(Library) < t.samples.value(Library));
    QCOMPARE(t.width(Position), t.view.header()->sectionSizeHint(Position));
    QVERIFY(t.width(Source) >= t.need(Source));

    // Less room than the rows take: each column keeps its rows and header.
    t.showWithRoom(least / 2);
    QTRY_COMPARE(t.width(Name), t.need(Name));
    QCOMPARE(t.width(Library), t.need(Library));
    QCOMPARE(t.width(Position), t.need(Position));

    // Room again: the samples' widths.
    t.showWithRoom(wanted + 50);
    QTRY_COMPARE(t.width(Name), t.samples.value(Name));
    QCOMPARE(t.width(Library), t.samples.value(Library));
    QVERIFY(t.width(Source) >= t.need(Source) + 50);
}

void tst_SampleWidthColumns::userSizedColumnKeepsItsWidth()
{
    Table t;
    t.showWithRoom(2000);
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));
    const int sized = t.samples.value(Name) + 40;
    t.view.header()->resizeSection(Name, sized);
    t.showWithRoom(t.need(Position) + t.need(Library));
    QTRY_COMPARE(t.width(Library), t.need(Library));
    QCOMPARE(t.width(Name), sized);
}

void tst_SampleWidthColumns::withoutTheStretchedColumnTheSamplesComeBack()
{
    Table t;
    t.showWithRoom(t.need(Name) + t.need(Position) + t.need(Library));
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));
    QTRY_COMPARE(t.width(Name), t.need(Name));
    // Nothing to make room for.
    t.view.setColumnHidden(Source, true);
    QTRY_COMPARE(t.width(Name), t.samples.value(Name));
    QCOMPARE(t.width(Library), t.samples.value(Library));
    // And room to make again.
    t.view.setColumnHidden(Source, false);
    QTRY_COMPARE(t.width(Name), t.need(Name));
}

// A sample measured at each fit rather than once: the column follows the
// font the view has when it fits.
void tst_SampleWidthColumns::sampleMeasuredAtEachFitFollowsTheFont()
{
    Table t;
    // Its columns measured anew at each fit instead.
    delete t.columns;
    const QString sample = QStringLiteral("A_long_class_name::some_long_function_name");
    const auto measured
        = [&t, &sample](int) { return QFontMetrics(t.view.font()).horizontalAdvance(sample); };
    t.columns = new SampleWidthColumns(&t.view, {Name}, measured);
    QCOMPARE(t.width(Name), measured(Name));
    // Room beside the other columns too.
    t.showWithRoom(3 * measured(Name));
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));
    QTRY_COMPARE(t.width(Name), measured(Name));
    QFont larger = t.view.font();
    larger.setPointSizeF(2 * QFontInfo(larger).pointSizeF());
    t.view.setFont(larger);
    QVERIFY(measured(Name) > t.width(Name));
    t.showWithRoom(3 * measured(Name));
    QTRY_COMPARE(t.width(Name), measured(Name));
    QCOMPARE(t.columns->wantedWidth(Name), measured(Name));
}

QTEST_MAIN(tst_SampleWidthColumns)
#include "tst_samplewidthcolumns.moc"
