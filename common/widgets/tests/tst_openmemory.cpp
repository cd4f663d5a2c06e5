/*
 * Checks that a tree view gets its expanded rows, current row and scroll position back after its
 * model was reset. OpenMemory saves on one model signal, restores on another and can also restore
 * on one in between; some tests trigger this through the model's signals, others by calling the
 * save and restore methods directly. fill() builds a model from paths and find() turns a path back
 * into an index, which is needed because a reset invalidates the indexes taken before it. The view
 * must get the model before the memory does, so that its own reset runs ahead of the restore.
 */
#include "common/widgets/openmemory.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {
// Builds rows from "top/child" paths, in order.
void fill(QStandardItemModel &model, const QStringList &paths)
{
    model.clear();
    // Maps a path to the latest item made for it. When a path occurs twice, children listed after
    // the second occurrence go to the second item, which is how two equal top-level rows get
    // different children.
    QHash<QString, QStandardItem *> made;
    for (const QString &path : paths) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        auto *item = new QStandardItem(path.mid(slash + 1));
        // "main/a/x" splits into the parent "main/a" and the text "x"; a path without a slash
        // gives -1 and lands at the top level. A parent must be listed before its children, since
        // the lookup would otherwise return null and the next line would use it.
        QStandardItem *parent
            = slash < 0 ? model.invisibleRootItem() : made.value(path.left(slash));
        parent->appendRow(item);
        made.insert(path, item);
    }
}

// Walks down one level per path part and takes the first row with that text, so the second of two
// equal siblings cannot be reached this way. If the last part has no match, the returned index is
// invalid.
QModelIndex find(QStandardItemModel &model, const QString &path)
{
    QModelIndex index;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        QModelIndex next;
        for (int row = 0; row < model.rowCount(index); ++row) {
            if (model.index(row, 0, index).data().toString() == part) {
                next = model.index(row, 0, index);
                break;
            }
        }
        index = next;
    }
    return index;
}

} // namespace

// A model that can be reset on demand, with the extra signal that some tests use as the
// intermediate restore point.
class ResettingModel : public QStandardItemModel
{
    Q_OBJECT

public:
    void rebuild(const QStringList &paths)
    {
        // Announces the reset while the old rows are still in place, which is the last moment at
        // which a listener can save their state.
        beginResetModel();
        emit modelAboutToFinishRefresh();
        // clear() and appendRow() emit signals of their own. Blocking them makes the rebuild look
        // like one single reset; otherwise the reset inside clear() would trigger a second save
        // and an early restore.
        blockSignals(true);
        fill(*this, paths);
        blockSignals(false);
        // Signals must be unblocked before this, since it emits modelReset(), on which the view
        // rebuilds itself and the memory restores.
        endResetModel();
    }

    // Resets without touching the rows, so the outcome depends on saving and restoring alone.
    void resetUnchanged()
    {
        beginResetModel();
        endResetModel();
    }

signals:
    void modelAboutToFinishRefresh();
};

class tst_OpenMemory : public QObject
{
    Q_OBJECT

private slots:
    void restoresExpansionAndCurrent();
    void renamedTopLevelComesBackCollapsed();
    void equalSiblingsKeepTheirOwn();
    void restoreWithoutSaveDoesNothing();
    void secondSaveKeepsFirst();
    void intermediateSignal();
    void walkBelowARowWithCallersState();
    void longFlatModelRestoresEveryTarget_data();
    void longFlatModelRestoresEveryTarget();
};

// Covers the usual case: the same rows come back and both expansion and current row are restored,
// silently.
void tst_OpenMemory::restoresExpansionAndCurrent()
{
    ResettingModel model;
    const QStringList paths = {"main", "main/a", "main/a/x", "main/b", "other", "other/c"};
    fill(model, paths);
    QTreeView view;
    view.setModel(&model);
    OpenMemory memory(&view, &view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    QCOMPARE(memory.model(), &model);

    view.expand(find(model, "main"));
    view.expand(find(model, "main/a"));
    view.setCurrentIndex(find(model, "main/a/x"));

    // The spies start after the setup, so they count the reset alone. Expecting zero means the
    // restore must set the current row without telling listeners, who would otherwise take a
    // refresh for a choice by the user.
    QSignalSpy currentChanged(view.selectionModel(), &QItemSelectionModel::currentChanged);
    QSignalSpy selectionChanged(view.selectionModel(), &QItemSelectionModel::selectionChanged);
    model.rebuild(paths);
    QCOMPARE(currentChanged.count(), 0);
    QCOMPARE(selectionChanged.count(), 0);

    QVERIFY(view.isExpanded(find(model, "main")));
    QVERIFY(view.isExpanded(find(model, "main/a")));
    QVERIFY(!view.isExpanded(find(model, "other")));
    QCOMPARE(view.currentIndex(), find(model, "main/a/x"));
    // The current row and the selected row are separate in Qt, and the restore has to bring back
    // both.
    QVERIFY(view.selectionModel()->isSelected(find(model, "main/a/x")));
}

void tst_OpenMemory::renamedTopLevelComesBackCollapsed()
{
    ResettingModel model;
    fill(model, {"main", "main/a", "other", "other/c"});
    QTreeView view;
    view.setModel(&model);
    OpenMemory memory(&view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    view.expand(find(model, "main"));
    view.expand(find(model, "other"));

    model.rebuild({"renamed", "renamed/a", "other", "other/c"});
    // State is kept by row text, not by position: the renamed row stands where "main" stood but
    // has no saved entry, so it stays collapsed.
    QVERIFY(!view.isExpanded(find(model, "renamed")));
    QVERIFY(view.isExpanded(find(model, "other")));
}

void tst_OpenMemory::equalSiblingsKeepTheirOwn()
{
    ResettingModel model;
    model.clear();
    // Three rows all named "x", with the children a, b and c. Their texts are equal, so the saved
    // keys have to tell them apart by order.
    for (int i = 0; i < 3; ++i) {
        auto *top = new QStandardItem("x");
        top->appendRow(new QStandardItem(QString(QLatin1Char('a' + i))));
        model.appendRow(top);
    }
    QTreeView view;
    view.setModel(&model);
    OpenMemory memory(&view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    view.expand(model.index(1, 0));

    model.resetUnchanged();
    // Checking the neighbours as well catches keys that collide, which could open all three rows
    // or the wrong one.
    QVERIFY(!view.isExpanded(model.index(0, 0)));
    QVERIFY(view.isExpanded(model.index(1, 0)));
    QVERIFY(!view.isExpanded(model.index(2, 0)));
}

void tst_OpenMemory::restoreWithoutSaveDoesNothing()
{
    ResettingModel model;
    QStringList paths;
    for (int i = 0; i < 200; ++i)
        paths << QStringLiteral("row%1").arg(i);
    fill(model, paths);
    QTreeView view;
    view.setModel(&model);
    view.resize(200, 100);
    view.show();
    // The scroll bar gets its range once the view is laid out. With 200 rows in 100 pixels of
    // height the value 50 lies well within it.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    OpenMemory memory(&view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    view.verticalScrollBar()->setValue(50);
    // Nothing was saved, so this must not move the view to a default position such as the top.
    memory.restoreDisplayState();
    QCOMPARE(view.verticalScrollBar()->value(), 50);
}

void tst_OpenMemory::secondSaveKeepsFirst()
{
    ResettingModel model;
    fill(model, {"main", "main/a"});
    QTreeView view;
    view.setModel(&model);
    OpenMemory memory(&view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    view.expand(find(model, "main"));
    memory.saveDisplayState();
    view.collapse(find(model, "main"));
    // A state is already pending, so this second save is ignored. Otherwise the collapsed row
    // would be stored and the restore would leave "main" closed.
    memory.saveDisplayState();
    memory.restoreDisplayState();
    QVERIFY(view.isExpanded(find(model, "main")));
}

void tst_OpenMemory::intermediateSignal()
{
    ResettingModel model;
    fill(model, {"main", "main/a"});
    QTreeView view;
    view.setModel(&model);
    OpenMemory memory(&view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()),
                    SIGNAL(modelAboutToFinishRefresh()));
    view.expand(find(model, "main"));
    memory.saveDisplayState();
    view.collapse(find(model, "main"));
    // The intermediate restore applies the saved state but keeps it.
    emit model.modelAboutToFinishRefresh();
    QVERIFY(view.isExpanded(find(model, "main")));
    // Still saved: the final restore runs too.
    view.collapse(find(model, "main"));
    memory.restoreDisplayState();
    QVERIFY(view.isExpanded(find(model, "main")));
    view.collapse(find(model, "main"));
    // The restore before this one used up the saved state, so a further call does nothing and the
    // row stays collapsed.
    memory.restoreDisplayState();
    QVERIFY(!view.isExpanded(find(model, "main")));

    // Without an intermediate signal nothing is connected to it.
    OpenMemory plain(&view);
    plain.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    view.expand(find(model, "main"));
    plain.saveDisplayState();
    view.collapse(find(model, "main"));
    // Detaches the first memory, so that "plain" is the one left that could react. Null for model
    // and signals must be accepted.
    memory.setModel(nullptr, nullptr, nullptr);
    emit model.modelAboutToFinishRefresh();
    QVERIFY(!view.isExpanded(find(model, "main")));
}

// Calls the recursive walk directly, with the key set, the expansion map and the selected key
// owned by the caller, and checks what Save writes into them and what Restore reads back.
void tst_OpenMemory::walkBelowARowWithCallersState()
{
    ResettingModel model;
    fill(model, {"main", "main/a", "main/a/x", "main/b", "main/b/y", "other", "other/c"});
    QTreeView view;
    view.setModel(&model);
    OpenMemory memory(&view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    const QModelIndex main = find(model, "main");
    view.expand(main);
    view.expand(find(model, "main/b"));
    view.expand(find(model, "other"));
    view.setCurrentIndex(find(model, "main/b/y"));

    QSet<QString> seen;
    QMap<QString, bool> expanded;
    QString selected;
    memory.storedExpandedStatus(main, QStringLiteral("M"), seen, expanded, selected,
                                OpenMemory::Save);
    // Only the rows below "main" are walked, keyed from the given path.
    const QMap<QString, bool> wanted
        = {{"M", true}, {"M/a", false}, {"M/b", true}, {"M/b/y", false}};
    // "main/a" is collapsed, so its child x is not visited and has no entry, whereas y below the
    // expanded "main/b" has one.
    QCOMPARE(expanded, wanted);
    QCOMPARE(selected, QStringLiteral("M/b/y"));
    QCOMPARE(seen, QSet<QString>({"M", "M/a", "M/b", "M/b/y"}));

    view.collapse(find(model, "main/b"));
    view.expand(find(model, "main/a"));
    view.setCurrentIndex(find(model, "other/c"));
    // The restore needs an empty set of seen keys. It then forms the same keys as the save did;
    // with the used set the rows would get new keys and match nothing in the map.
    QSet<QString> seenAgain;
    memory.storedExpandedStatus(main, QStringLiteral("M"), seenAgain, expanded, selected,
                                OpenMemory::Restore);
    QVERIFY(view.isExpanded(find(model, "main/b")));
    QVERIFY(!view.isExpanded(find(model, "main/a")));
    // "other" lies outside the walked subtree, so its expansion is left as it was.
    QVERIFY(view.isExpanded(find(model, "other")));
    QCOMPARE(view.currentIndex(), find(model, "main/b/y"));

    // A second walk over keys already seen gives the rows below the start
    // keys of their own; the start row keeps the key it was given.
    QMap<QString, bool> second;
    QString none;
    memory.storedExpandedStatus(main, QStringLiteral("M"), seen, second, none,
                                OpenMemory::Save);
    // Four rows are visited again, "main", a, b and y, and none of the new keys may overwrite
    // another.
    QCOMPARE(second.size(), 4);
    QVERIFY(second.contains(QStringLiteral("M")));
    for (auto it = second.cbegin(); it != second.cend(); ++it) {
        if (it.key() != QLatin1String("M"))
            QVERIFY2(!expanded.contains(it.key()), qPrintable(it.key()));
    }
}

void tst_OpenMemory::longFlatModelRestoresEveryTarget_data()
{
    // Each case runs with the option off and on. The option may shorten the walk but must not
    // change the result, so the expectations are the same.
    QTest::addColumn<bool>("onlyRestoreOpens");
    QTest::addColumn<QStringList>("expand");
    QTest::addColumn<QString>("current");

    for (const bool early : {false, true}) {
        const char *walk = early ? "ends early" : "whole walk";
        QTest::addRow("%s, nothing open", walk) << early << QStringList() << QString();
        QTest::addRow("%s, first row", walk) << early << QStringList{"r0"} << QString();
        QTest::addRow("%s, last row", walk) << early << QStringList{"r999"} << QString();
        QTest::addRow("%s, current only", walk) << early << QStringList() << QStringLiteral("r700");
        // The current row lies in front of the last expanded one, so a walk cannot stop at the
        // current row.
        QTest::addRow("%s, current before the last expanded", walk)
                << early << QStringList{"r3", "r500"} << QStringLiteral("r3/c");
        // Two levels must be opened near the end before the current row can be reached.
        QTest::addRow("%s, nested, far down", walk)
                << early << QStringList{"r998", "r998/c"} << QStringLiteral("r998/c/d");
        QTest::addRow("%s, second of two equal names", walk)
                << early << QStringList{"twin#1"} << QString();
    }
}

// A large flat model: the restore finds expanded rows and the current row
// wherever they stand, nested ones included.
void tst_OpenMemory::longFlatModelRestoresEveryTarget()
{
    QFETCH(bool, onlyRestoreOpens);
    QFETCH(QStringList, expand);
    QFETCH(QString, current);

    QStringList paths;
    // Each of the 1000 rows has a child and a grandchild, so there are levels below that a walk
    // could enter.
    for (int row = 0; row < 1000; ++row) {
        const QString top = QStringLiteral("r%1").arg(row);
        paths << top << top + QStringLiteral("/c") << top + QStringLiteral("/c/d");
    }
    // The repeated path makes two top-level rows named "twin", at positions 1000 and 1001, with
    // the children a and b.
    paths << QStringLiteral("twin") << QStringLiteral("twin/a") << QStringLiteral("twin")
          << QStringLiteral("twin/b");
    ResettingModel model;
    fill(model, paths);
    QTreeView view;
    view.setModel(&model);
    OpenMemory memory(&view);
    memory.setModel(&model, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()));
    memory.setOnlyRestoreOpensRows(onlyRestoreOpens);

    // "twin#1" is the second top-level row named "twin".
    const auto indexOf = [&model](const QString &path) {
        // find() would stop at the first twin, so the second is taken by position: it is the last
        // row.
        if (path == QLatin1String("twin#1"))
            return model.index(model.rowCount() - 1, 0);
        return find(model, path);
    };
    for (const QString &path : expand)
        view.expand(indexOf(path));
    if (!current.isEmpty())
        view.setCurrentIndex(indexOf(current));

    model.rebuild(paths);
    // Goes through all top-level rows, so a row that was opened by mistake fails just as one that
    // stayed closed. The first twin keeps the plain name, which is in none of the lists, and must
    // be collapsed.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex top = model.index(row, 0);
        const QString name = row == model.rowCount() - 1 ? QStringLiteral("twin#1")
                                                         : top.data().toString();
        QCOMPARE(view.isExpanded(top), expand.contains(name));
    }
    // The loop above sees the top level alone; this one also covers nested paths such as "r998/c".
    for (const QString &path : expand)
        QVERIFY2(view.isExpanded(indexOf(path)), qPrintable(path));
    if (!current.isEmpty())
        QCOMPARE(view.currentIndex(), indexOf(current));
}

QTEST_MAIN(tst_OpenMemory)
#include "tst_openmemory.moc"
