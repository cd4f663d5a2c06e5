// The table of tracepoint hits: the jump to a tracepoint's line, the clear,
// and a group made of the selected hits.
#include "debugger/logbook/ui/tracepointlogview.h"

#include "debugger/logbook/ui/tracepointlogmodel.h"

#include "tracepointtext.h"

#include "debugger/session/vprocessgroup.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using tracepointtext::answer;

class TestTracepointLogView : public QObject
{
    Q_OBJECT

private slots:
    void jumpToCode_data();
    void jumpToCode();
    void clearEmptiesTheModelAndDisablesCreateGroup();
    void createGroupTakesTheSelectedRanksAndAFreeName();
};

void TestTracepointLogView::jumpToCode_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("function") << "main (hello.c:12)"
                              << "hello.c" << 12;
    QTest::newRow("file and line") << "hello.c:7"
                                   << "hello.c" << 7;
    QTest::newRow("no colon") << "main" << QString() << -1;
    QTest::newRow("no number") << "a.c:x" << QString() << -1;
}

void TestTracepointLogView::jumpToCode()
{
    QFETCH(QString, label);
    QFETCH(QString, file);
    QFETCH(int, line);
    QStandardItemModel model(1, 3);
    model.setData(model.index(0, 0), label);
    TracepointLogView view(nullptr);
    view.setModel(&model);
    QSignalSpy jumps(&view, &TracepointLogView::jumpTo);
    view.jumpToCode(model.index(0, 2));
    if (line < 0) {
        QCOMPARE(jumps.size(), 0);
        return;
    }
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(jumps.at(0).at(0).toString(), file);
    QCOMPARE(jumps.at(0).at(1).toInt(), line);
}

void TestTracepointLogView::clearEmptiesTheModelAndDisablesCreateGroup()
{
    TracepointLogModel model(nullptr);
    model.addTracepoints(answer({"1/1/0", "2/1/1"}));
    TracepointLogView view(nullptr);
    view.setModel(&model);
    connect(&view, &TracepointLogView::clearTracepoints, &model, &TracepointLogModel::clear);
    QAction *createGroup = view.contextMenu()->actions().at(0);
    QCOMPARE(createGroup->text(), QStringLiteral("&Create Group"));
    QVERIFY(!createGroup->isEnabled());
    view.selectRow(0);
    QVERIFY(createGroup->isEnabled());

    view.clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!createGroup->isEnabled());
}

void TestTracepointLogView::createGroupTakesTheSelectedRanksAndAFreeName()
{
    TracepointLogModel model(nullptr);
    model.addTracepoints(answer({"1/1/0", "2/1/2-3", "3/1/5"}));
    TracepointLogView view(nullptr);
    view.setModel(&model);
    view.selectionModel()->select(model.index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(model.index(1, 2),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(view.selectedRanks().toString(false), QStringLiteral("0,2-3"));

    VProcessGroup taken(QStringLiteral("User Defined 1"), Qt::red);
    QSignalSpy groups(&view, &TracepointLogView::addGroup);
    view.createGroup();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.at(0).at(0).toString(), QStringLiteral("User Defined 2"));
    QCOMPARE(groups.at(0).at(1).value<CompactSet<int>>().toString(false), QStringLiteral("0,2-3"));
}

QTEST_MAIN(TestTracepointLogView)
#include "tst_tracepointlogview.moc"
