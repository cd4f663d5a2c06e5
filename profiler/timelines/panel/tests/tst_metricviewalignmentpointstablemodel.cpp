/*
 * Checks a model with a single, dataless cell that, once it is handed a selection holding a pair
 * of profiles, emits a signal asking for a widget to be set on that cell. The cases run from no
 * selection at all to a full pair, and one destroys the selection while the model still exists.
 * The test owns the profiles and passes the selection raw pointers, so they are declared before it
 * and outlive it.
 */
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/panel/metricviewalignmentpointstablemodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_MetricViewAlignmentPointsTableModel : public QObject
{
    Q_OBJECT

private slots:
    void oneEmptyCell()
    {
        MetricViewAlignmentPointsTableModel model(nullptr, nullptr);
        // The tester checks the model's consistency on creation and again as its signals arrive,
        // and in QtTest mode it reports a breach as a failure of the running test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 1);
        const QModelIndex cell = model.index(0, 0);
        QVERIFY(cell.isValid());
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::UserRole)})
            QVERIFY(!model.data(cell, role).isValid());
        // The cell has no rows of its own, so a tree walk ends there.
        QCOMPARE(model.rowCount(cell), 0);
        QVERIFY(!static_cast<const QAbstractItemModel &>(model).hasChildren(cell));
    }

    void asksOnlyForAPair_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::addColumn<int>("requests");
        QTest::newRow("no selection") << -1 << 0;
        QTest::newRow("empty selection") << 0 << 0;
        QTest::newRow("one profile") << 1 << 0;
        QTest::newRow("two profiles") << 2 << 1;
    }

    void asksOnlyForAPair()
    {
        QFETCH(int, profiles);
        QFETCH(int, requests);
        auto current = ProfileGenerator::profile(ProfileGenerator::Options());
        auto baseline = ProfileGenerator::profile(ProfileGenerator::Options());
        ProfilerDataSelection selection;
        // With 0 the selection object exists but holds nothing, which differs from the -1 case,
        // where the model gets a null pointer.
        if (profiles > 0)
            selection.setProfilerData(current.get(), profiles > 1 ? baseline.get() : nullptr);

        MetricViewAlignmentPointsTableModel model(nullptr, nullptr);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy asks(&model, &MetricViewAlignmentPointsTableModel::indexWidgetNeedsSetting);
        ProfilerDataSelection *given = profiles < 0 ? nullptr : &selection;
        // The same pointer is set twice to show that a repeat is not skipped: a pair gives 1 and
        // then 2 requests, while each call resets the model whatever it is given.
        for (int call = 1; call <= 2; ++call) {
            model.setProfilerData(given);
            QCOMPARE(resets.count(), call);
            QCOMPARE(asks.count(), requests * call);
        }
        for (const QList<QVariant> &ask : asks) {
            QCOMPARE(ask.at(0).toString(), QStringLiteral("bigglyph_alignment_points"));
            QCOMPARE(ask.at(1).toString(), QStringLiteral("big_timeglyph"));
            QCOMPARE(ask.at(2).toString(), QString());
            // The request carries the index of the one cell, so the receiver knows where the
            // widget belongs.
            const QModelIndex index = ask.at(3).value<QModelIndex>();
            QCOMPARE(index.row(), 0);
            QCOMPARE(index.column(), 0);
            QCOMPARE(index.model(), &model);
        }
    }

    void destroyedSelectionAsksNoMore()
    {
        auto current = ProfileGenerator::profile(ProfileGenerator::Options());
        auto baseline = ProfileGenerator::profile(ProfileGenerator::Options());
        auto selection = std::make_unique<ProfilerDataSelection>();
        selection->setProfilerData(current.get(), baseline.get());
        MetricViewAlignmentPointsTableModel model(selection.get(), nullptr);
        selection.reset();
        // Attached after construction, so a request made for the pair passed to the constructor is
        // not counted.
        QSignalSpy asks(&model, &MetricViewAlignmentPointsTableModel::indexWidgetNeedsSetting);
        model.setProfilerData(nullptr);
        QCOMPARE(asks.count(), 0);
        QCOMPARE(model.rowCount(), 1);
    }
};

QTEST_MAIN(tst_MetricViewAlignmentPointsTableModel)
#include "tst_metricviewalignmentpointstablemodel.moc"
