/*
 * Checks how the library pane and the entry point pane of a tab stay in step. Libraries turns two
 * written stacks into the models a tab needs; each test gives its LibraryTabModel to a tab,
 * selects a library or a row, and looks at what the panes show or announce. In each test the data
 * is declared before the tab, so the views are destroyed before the models they were given.
 */
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/librarytab.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/samplestext.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The library models of a merged tree of samples written as text.
struct Libraries
{
    explicit Libraries(const QString &samples)
    {
        const QList<Sample *> list = SamplesText::samples({samples}, owner);
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        root->setCoresPerProcess(1000);
        // restructure() hands back its trees through these pointers. They start as null, so a tree
        // that is not made leaves an empty unique_ptr, and the ones made are owned by this struct
        // from reset() on.
        MultiSamplePSVModelRootItem *omp = nullptr;
        MultiSamplePSVModelRootItem *functions = nullptr;
        LibraryTabModel *libraries = nullptr;
        MultiSamplePSVModelProgress progress;
        root->restructure(0.0, ExternalCodeContext::take(nullptr), DataScope::Threads, &omp,
                          &functions, &libraries, nullptr, &progress);
        regions.reset(omp);
        flat.reset(functions);
        tab.reset(libraries);
    }

    // Members are destroyed in reverse order: the models go first and the samples they were built
    // from last, so owner has to stay at the top.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
    std::unique_ptr<MultiSamplePSVModelRootItem> regions;
    std::unique_ptr<MultiSamplePSVModelRootItem> flat;
    std::unique_ptr<LibraryTabModel> tab;
};

const QString samples = QStringLiteral("main@m.c:1%app>solve@a.c:12%libm.so ac=5\n"
                                       "main@m.c:1%app>put@p.c:3%libc.so ac=2");

} // namespace

class tst_LibraryTab : public QObject
{
    Q_OBJECT

private slots:
    void firstModelsSelectTheLibraryWithMostSelfTime();
    void anotherLibraryShowsItsEntryPoints();
    void unknownLibraryShowsTheEmptyRoot();
    void onlyTheEntryPaneAnnouncesPositions();
};

void tst_LibraryTab::firstModelsSelectTheLibraryWithMostSelfTime()
{
    const Libraries data(samples);
    QVERIFY(data.tab);
    LibraryTab tab(nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(tab.libraryView()->objectName(), QStringLiteral("LibraryTab::mLibraryView"));
    tab.setModel(nullptr, nullptr);
    QVERIFY(!tab.model());

    tab.setModel(data.tab.get(), nullptr);
    // Asked from the model, so the test checks that the tab follows the model and not which
    // library wins.
    const QString expected = data.tab->mostSignificantSelfTimeLibrary(DataScope::Threads);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(tab.selectedLibrary(), expected);
    QCOMPARE(tab.libraryView()->selectedLibrary(), expected);
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(tab.libraryEntryPointsView()->getPsvData(),
             static_cast<PSVModelItem *>(data.tab->libraryEntryPointModel(expected)));
}

void tst_LibraryTab::anotherLibraryShowsItsEntryPoints()
{
    const Libraries data(samples);
    LibraryTab tab(nullptr, nullptr, nullptr, nullptr);
    tab.setModel(data.tab.get(), nullptr);
    const QString first = tab.selectedLibrary();
    // Picks whichever of the two libraries is not selected, so the test holds for either first
    // choice.
    const QString other = first == QLatin1String("libc.so") ? QStringLiteral("libm.so")
                                                             : QStringLiteral("libc.so");
    QVERIFY(data.tab->libraryEntryPointModel(other));
    // The library pane is already on the other library when it announces it.
    tab.libraryView()->setSelectedLibrary(other);
    QCOMPARE(tab.selectedLibrary(), other);
    QCOMPARE(tab.libraryView()->selectedLibrary(), other);
    QCOMPARE(tab.libraryEntryPointsView()->getPsvData(),
             static_cast<PSVModelItem *>(data.tab->libraryEntryPointModel(other)));

    // New models keep the library chosen.
    tab.setModel(data.tab.get(), nullptr);
    QCOMPARE(tab.selectedLibrary(), other);
}

void tst_LibraryTab::unknownLibraryShowsTheEmptyRoot()
{
    const Libraries data(samples);
    LibraryTab tab(nullptr, nullptr, nullptr, nullptr);
    tab.setModel(data.tab.get(), nullptr);
    // A library the model does not know clears both panes: the entry points fall back to the tab's
    // own empty root, and the library pane loses its current row.
    tab.setSelectedLibrary(QStringLiteral("libnowhere.so"));
    QCOMPARE(tab.libraryEntryPointsView()->getPsvData(),
             static_cast<PSVModelItem *>(tab.emptyRoot()));
    QVERIFY(!tab.libraryView()->currentIndex().isValid());
}

void tst_LibraryTab::onlyTheEntryPaneAnnouncesPositions()
{
    const Libraries data(samples);
    LibraryTab tab(nullptr, nullptr, nullptr, nullptr);
    tab.setModel(data.tab.get(), nullptr);
    QSignalSpy announced(&tab, &LibraryTab::selectedPositionChanged);

    LUMParallelStackView *libraries = tab.libraryView();
    libraries->itemSelected(libraries->model()->index(0, 0));
    QCOMPARE(announced.count(), 0);

    LUMParallelStackView *entries = tab.libraryEntryPointsView();
    QVERIFY(entries->model()->rowCount() > 0);
    entries->expandAll();
    QModelIndex row = entries->model()->index(0, 0);
    // Goes down the first children to a leaf, the innermost row below the first entry point.
    while (entries->model()->rowCount(row) > 0)
        row = entries->model()->index(0, 0, row);
    entries->itemSelected(row);
    QCOMPARE(announced.count(), 1);
}

QTEST_MAIN(tst_LibraryTab)
#include "tst_librarytab.moc"
