/*
 * Tests MetricsEnabler, which fills a tree with metric groups and checkable metrics, describes the
 * selection in a label and shows load errors in a text box. Most tests call make() and then hand
 * over definitions built in code through populateMetricsList(), so they need no waiting. The
 * loading tests instead write XML below the fixture's install or user directory, and wait with the
 * QTRY macros for the reader's answer to arrive through the portal. Tree, label and error box are
 * shared between the page that parents them and the enabler that deletes them, so the order of
 * teardown matters.
 */
#include "profiler/mainwindow/metricsenabler.h"

#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "profiler/metrics/metricdefinitions.h"
#include "testing/inprocessportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Opening with WriteOnly truncates, so a second call for the same path replaces the content. A
// short write counts as failure, and the file is closed when the function returns.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

Metric::EnabledSetting setting(const QString &flag)
{
    if (flag == QLatin1String("always"))
        return Metric::EnabledAlways;
    if (flag == QLatin1String("default_no"))
        return Metric::EnabledDefaultNo;
    if (flag == QLatin1String("never"))
        return Metric::EnabledNever;
    // An empty flag ends here too: a metric written as just "b" has no second part, so it is
    // enabled by default.
    return Metric::EnabledDefaultYes;
}

// Definitions built in code: each metric "id:flag", each group
// "id=metric,metric".
MetricDefinitions definitions(const QStringList &metrics, const QStringList &groups)
{
    // For example "alpha:default_no" gives the id alpha, the display name ALPHA and the
    // description "about alpha", unchecked by default. The group "g=a,b" is displayed as "g
    // metrics" and described as "the g".
    MetricDefinitions result;
    for (const QString &text : metrics) {
        const QStringList parts = text.split(QLatin1Char(':'));
        Metric metric(parts.at(0));
        metric.setDisplayName(parts.at(0).toUpper());
        metric.setDescription(QStringLiteral("about ") + parts.at(0));
        metric.setEnabledSetting(setting(parts.value(1)));
        result.addDefinition(metric);
    }
    for (const QString &text : groups) {
        const QStringList parts = text.split(QLatin1Char('='));
        MetricGroup group(parts.at(0), parts.at(0) + QStringLiteral(" metrics"),
                          QStringLiteral("the ") + parts.at(0));
        // Ids are added without looking them up, so a group can name a metric that has no
        // definition. "e=" gives a group with no metrics at all.
        for (const QString &id : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            group.addMetricId(id);
        result.addGroup(group);
    }
    return result;
}

// The group entry with that display name.
QTreeWidgetItem *group(QTreeWidget *tree, const QString &id)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == id + QStringLiteral(" metrics"))
            return tree->topLevelItem(i);
    }
    return nullptr;
}

// Gives the first entry of the metric in that group, such as "ALPHA (alpha)" for the id alpha, or
// null when the group or the metric is absent. A metric listed twice in one group has a second
// entry that this never returns.
QTreeWidgetItem *entry(QTreeWidget *tree, const QString &groupId, const QString &id)
{
    QTreeWidgetItem *parent = group(tree, groupId);
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == QStringLiteral("%1 (%2)").arg(id.toUpper(), id))
            return parent->child(i);
    }
    return nullptr;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A valid file with one metric that is never offered and no group. It lets the load succeed while
// leaving the tree empty, so that tests can supply their own definitions.
const QByteArray kNothingOffered = R"(<metricdefinitions>
<metric id="hidden"><enabled>never</enabled></metric>
</metricdefinitions>)";

QByteArray groupFile(const QString &metricId)
{
    // arg() replaces every %1, so one id serves the group's reference, the metric and its texts.
    // For "sys" the group G holds one metric displayed as "sys name (sys)", enabled by default.
    return QStringLiteral(R"(<metricdefinitions>
<metricGroup id="g"><displayName>G</displayName><description>grouped</description>
<metric ref="%1"/></metricGroup>
<metric id="%1"><enabled>default_yes</enabled><display><displayName>%1 name</displayName>
<description>the %1</description></display></metric>
</metricdefinitions>)")
        .arg(metricId)
        .toUtf8();
}

} // namespace

// QtTest runs init() and cleanup() around each test slot, so no test sees another's files, portal
// or widgets. setUp() is an ordinary test of the enabler's initial state, not a fixture hook.
class TestMetricsEnabler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setUp();
    void blackListedGroupsGiveAnEmptyTree();
    void groupOfNeverMetricsIsAbsent();
    void entriesAndOrder();
    void uncheckingAGroupKeepsItsAlwaysMetric();
    void metricInTwoGroupsSharesItsCheck();
    void storedChoiceIgnoresUnknownAndAlwaysIds();
    void restores();
    void sessionRestoreSettlesEveryEntryByTheFirst();
    void badDefinitionsNeverCrash();
    void descriptionOfTheSelection();
    void contextMenu();
    void loadsFromTheInstallAndTheUsersDirectory();
    void failedLoadShowsTheError();
    void loadAfterAnErrorShowsTheTreeAgain();
    void connectionChangeRebuildsFromTheNewHost();
    void widgetsGoWithTheEnabler();

private:
    void make();
    // Both paths come from mGlobals, so they can be used only between init() and cleanup().
    QString systemDir() const { return mGlobals->installPath() + QStringLiteral("/lum/metrics"); }
    QString userDir() const { return mGlobals->localConfigDir() + QStringLiteral("/lum/metrics"); }

    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<InProcessPortal> mPortal;
    std::unique_ptr<QWidget> mPage;
    // Not owned here: these three are children of mPage and are also deleted by the enabler. They
    // dangle once either is gone, until make() sets them again.
    QTreeWidget *mTree = nullptr;
    QLabel *mLabel = nullptr;
    QPlainTextEdit *mErrors = nullptr;
    std::unique_ptr<MetricsEnabler> mEnabler;
};

void TestMetricsEnabler::init()
{
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    QVERIFY(QDir().mkpath(systemDir()));
    // The install directory gets a readable file before any enabler exists. Tests that need other
    // definitions overwrite or remove it before calling make().
    QVERIFY(writeFile(systemDir() + QStringLiteral("/main.xml"), kNothingOffered));
    // Made after the globals, so that its host's configuration directory is
    // the fixture's.
    mPortal = std::make_unique<InProcessPortal>();
    Portal::setRemote(mPortal.get(), false);
}

void TestMetricsEnabler::cleanup()
{
    // The enabler goes first, while its widgets and the portal still exist. The global portal
    // pointer is cleared before mPortal is destroyed, so it never points at a deleted object.
    mEnabler.reset();
    mPage.reset();
    Portal::setRemote(nullptr, false);
    mPortal.reset();
    mGlobals.reset();
}

void TestMetricsEnabler::make()
{
    // Assigning a new page destroys any earlier one, so a test that calls make() twice must reset
    // mEnabler first.
    mPage = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(mPage.get());
    mErrors = new QPlainTextEdit;
    mTree = new QTreeWidget;
    mLabel = new QLabel;
    // Adding a widget to the layout makes mPage its parent, which is why the three are created
    // without one.
    layout->addWidget(mErrors);
    layout->addWidget(mTree);
    layout->addWidget(mLabel);
    // The result of loading is not there yet when make() returns. A test that depends on it has to
    // let the event loop run, as the QTRY macros do.
    mEnabler = std::make_unique<MetricsEnabler>(mTree, mLabel, mErrors);
    mPage->show();
}

void TestMetricsEnabler::setUp()
{
    make();
    QVERIFY(mEnabler->reader());
    QCOMPARE(mTree->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(mTree->isHeaderHidden());
    QVERIFY(mLabel->isHidden());
    QVERIFY(mLabel->wordWrap());
    QCOMPARE(mLabel->textFormat(), Qt::RichText);
    QVERIFY(mErrors->isHidden());
    QVERIFY(mErrors->isReadOnly());
    QCOMPARE(mTree->topLevelItemCount(), 0);
}

void TestMetricsEnabler::blackListedGroupsGiveAnEmptyTree()
{
    make();
    // Both metrics are enabled by default, so only the ids of the two groups can keep them out.
    // The enabled and disabled lists are empty as well, because a metric without an entry is in
    // neither.
    mEnabler->populateMetricsList(definitions(
        {QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("activityGroup=a,b"), QStringLiteral("defaultGroup=a,b")}));
    QCOMPARE(mTree->topLevelItemCount(), 0);
    QVERIFY(mEnabler->getEnabledMetrics().isEmpty());
    QVERIFY(mEnabler->getDisabledMetrics().isEmpty());
}

void TestMetricsEnabler::groupOfNeverMetricsIsAbsent()
{
    make();
    mEnabler->populateMetricsList(
        definitions({QStringLiteral("a:never"), QStringLiteral("b:never"), QStringLiteral("c")},
                    {QStringLiteral("n=a,b"), QStringLiteral("m=a,c")}));
    // Group n loses both of its metrics and disappears. Group m loses only a and stays with c.
    QCOMPARE(mTree->topLevelItemCount(), 1);
    QVERIFY(!group(mTree, QStringLiteral("n")));
    QCOMPARE(group(mTree, QStringLiteral("m"))->childCount(), 1);
    QCOMPARE(mEnabler->getEnabledMetrics(), QStringList {QStringLiteral("c")});
}

void TestMetricsEnabler::entriesAndOrder()
{
    make();
    mEnabler->populateMetricsList(definitions(
        {QStringLiteral("zeta"), QStringLiteral("alpha:default_no"), QStringLiteral("mid:always")},
        {QStringLiteral("y=zeta,alpha"), QStringLiteral("x=mid")}));
    // Groups and entries are sorted by their text and not kept in the order given: y and zeta come
    // first in the definitions but last in the tree.
    QCOMPARE(mTree->topLevelItemCount(), 2);
    QCOMPARE(mTree->topLevelItem(0)->text(0), QStringLiteral("x metrics"));
    QTreeWidgetItem *y = mTree->topLevelItem(1);
    QCOMPARE(y->child(0)->text(0), QStringLiteral("ALPHA (alpha)"));
    QCOMPARE(y->child(1)->text(0), QStringLiteral("ZETA (zeta)"));
    QCOMPARE(y->child(0)->checkState(0), Qt::Unchecked);
    QCOMPARE(y->child(1)->checkState(0), Qt::Checked);
    QVERIFY(y->child(0)->flags() & Qt::ItemIsUserCheckable);
    QTreeWidgetItem *always = entry(mTree, QStringLiteral("x"), QStringLiteral("mid"));
    // An always metric shows a checked box that the user cannot change, and it still counts among
    // the enabled ones.
    QVERIFY(!(always->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(always->checkState(0), Qt::Checked);
    // One of y's two entries is checked, so the automatic tristate shows the group as partially
    // checked.
    QCOMPARE(y->checkState(0), Qt::PartiallyChecked);
    QVERIFY(y->flags() & Qt::ItemIsAutoTristate);
    QCOMPARE(sorted(mEnabler->getEnabledMetrics()), (QStringList {"mid", "zeta"}));
    QCOMPARE(mEnabler->getDisabledMetrics(), QStringList {QStringLiteral("alpha")});
}

void TestMetricsEnabler::uncheckingAGroupKeepsItsAlwaysMetric()
{
    make();
    mEnabler->populateMetricsList(definitions(
        {QStringLiteral("a:always"), QStringLiteral("b"), QStringLiteral("c:default_no")},
        {QStringLiteral("g=a,b,c")}));
    QTreeWidgetItem *g = group(mTree, QStringLiteral("g"));
    // The automatic tristate passes the new state down to all three entries. The enabler then has
    // to check a again, which leaves one of three checked and the group partially checked.
    g->setCheckState(0, Qt::Unchecked);
    QCOMPARE(entry(mTree, "g", "a")->checkState(0), Qt::Checked);
    QCOMPARE(entry(mTree, "g", "b")->checkState(0), Qt::Unchecked);
    QCOMPARE(entry(mTree, "g", "c")->checkState(0), Qt::Unchecked);
    QCOMPARE(g->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(mEnabler->getEnabledMetrics(), QStringList {QStringLiteral("a")});
}

void TestMetricsEnabler::metricInTwoGroupsSharesItsCheck()
{
    make();
    mEnabler->populateMetricsList(
        definitions({QStringLiteral("shared:default_no"), QStringLiteral("own")},
                    {QStringLiteral("g=shared,own"), QStringLiteral("h=shared")}));
    entry(mTree, "g", "shared")->setCheckState(0, Qt::Checked);
    QCOMPARE(entry(mTree, "h", "shared")->checkState(0), Qt::Checked);
    // The list has one item for each checked entry, not for each metric, so shared is in it twice.
    // Callers must expect duplicates.
    QCOMPARE(sorted(mEnabler->getEnabledMetrics()), (QStringList {"own", "shared", "shared"}));
    // Unchecking the other group's entry spreads back.
    group(mTree, QStringLiteral("h"))->setCheckState(0, Qt::Unchecked);
    QCOMPARE(entry(mTree, "g", "shared")->checkState(0), Qt::Unchecked);
    QCOMPARE(sorted(mEnabler->getDisabledMetrics()), (QStringList {"shared", "shared"}));
}

void TestMetricsEnabler::storedChoiceIgnoresUnknownAndAlwaysIds()
{
    make();
    mEnabler->populateMetricsList(definitions(
        {QStringLiteral("a:always"), QStringLiteral("b:default_no"), QStringLiteral("c")},
        {QStringLiteral("g=a,b,c")}));
    const QStringList enabled = sorted(mEnabler->getEnabledMetrics());
    // Neither call may change anything: the unknown id has no entry, and a is always enabled. The
    // enabled metrics stay a and c.
    mEnabler->setEnabledMetrics({QStringLiteral("unknown")});
    mEnabler->setDisabledMetrics({QStringLiteral("a"), QStringLiteral("unknown")});
    QCOMPARE(sorted(mEnabler->getEnabledMetrics()), enabled);
    // Each call touches only the ids it names. Enabling b leaves c checked, and only the second
    // call unchecks it.
    mEnabler->setEnabledMetrics({QStringLiteral("b")});
    mEnabler->setDisabledMetrics({QStringLiteral("c")});
    QCOMPARE(sorted(mEnabler->getEnabledMetrics()), (QStringList {"a", "b"}));
    QCOMPARE(mEnabler->getDisabledMetrics(), QStringList {QStringLiteral("c")});
}

void TestMetricsEnabler::restores()
{
    make();
    mEnabler->populateMetricsList(
        definitions({QStringLiteral("off:default_no"), QStringLiteral("on")},
                    {QStringLiteral("g=off,on")}));
    // These two calls also set the state that restoreSession() returns to, here the reverse of the
    // defaults. The later clicks on the entries do not alter that remembered state.
    mEnabler->setEnabledMetrics({QStringLiteral("off")});
    mEnabler->setDisabledMetrics({QStringLiteral("on")});
    QTreeWidgetItem *off = entry(mTree, "g", "off");
    QTreeWidgetItem *on = entry(mTree, "g", "on");
    off->setCheckState(0, Qt::Unchecked);
    on->setCheckState(0, Qt::Checked);
    // The item pointers taken above are used after both restores, so a restore has to change the
    // check states in place and not rebuild the tree.
    mEnabler->restoreSession();
    QCOMPARE(off->checkState(0), Qt::Checked);
    QCOMPARE(on->checkState(0), Qt::Unchecked);
    mEnabler->restoreDefaults();
    QCOMPARE(off->checkState(0), Qt::Unchecked);
    QCOMPARE(on->checkState(0), Qt::Checked);
}

void TestMetricsEnabler::sessionRestoreSettlesEveryEntryByTheFirst()
{
    make();
    mEnabler->populateMetricsList(definitions({QStringLiteral("shared:default_no")},
                                              {QStringLiteral("g=shared"), QStringLiteral("h=shared")}));
    mEnabler->setEnabledMetrics({QStringLiteral("shared")});
    // The group's change reaches its only entry and from there the entry in g. Both are unchecked
    // before the restore, though the session began with both checked.
    group(mTree, QStringLiteral("h"))->setCheckState(0, Qt::Unchecked);
    QCOMPARE(entry(mTree, "g", "shared")->checkState(0), Qt::Unchecked);
    mEnabler->restoreSession();
    QCOMPARE(entry(mTree, "g", "shared")->checkState(0), Qt::Checked);
    QCOMPARE(entry(mTree, "h", "shared")->checkState(0), Qt::Checked);
}

void TestMetricsEnabler::badDefinitionsNeverCrash()
{
    make();
    // Group g names an undefined metric and names a twice, and e is empty. Below, a metric with an
    // empty id is added, along with a group that has no display name and refers to it.
    MetricDefinitions bad = definitions({QStringLiteral("a")},
                                        {QStringLiteral("g=a,missing,a"), QStringLiteral("e=")});
    Metric unnamed(QString(), 0);
    unnamed.setEnabledSetting(Metric::EnabledDefaultYes);
    bad.addDefinition(unnamed);
    MetricGroup empty(QStringLiteral("u"), QString(), QString());
    empty.addMetricId(QString());
    bad.addGroup(empty);
    mEnabler->populateMetricsList(bad);
    // The missing metric is skipped; the doubled one has two entries.
    QCOMPARE(group(mTree, QStringLiteral("g"))->childCount(), 2);
    QVERIFY(!group(mTree, QStringLiteral("e")));
    // Groups g and u remain. The three enabled entries are the two for a and the one with the
    // empty id.
    QCOMPARE(mTree->topLevelItemCount(), 2);
    QCOMPARE(mEnabler->getEnabledMetrics().size(), 3);
    // The entries of a doubled metric follow each other within one group, just as they do across
    // groups.
    group(mTree, QStringLiteral("g"))->child(0)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(mEnabler->getDisabledMetrics(), (QStringList {"a", "a"}));
}

void TestMetricsEnabler::descriptionOfTheSelection()
{
    make();
    mEnabler->populateMetricsList(definitions(
        {QStringLiteral("a:always"), QStringLiteral("b:default_no"), QStringLiteral("c")},
        {QStringLiteral("g=a,b,c")}));
    mTree->setCurrentItem(entry(mTree, "g", "a"));
    // The label stays hidden until something is selected, as setUp() checks.
    QTRY_VERIFY(!mLabel->isHidden());
    // The label is rich text, so the tags show as bold type. The wording before the colon follows
    // the metric's enabled setting.
    QCOMPARE(mLabel->text(), QStringLiteral("A (a) <b>always enabled</b>: about a"));
    mTree->setCurrentItem(entry(mTree, "g", "b"));
    QCOMPARE(mLabel->text(), QStringLiteral("B (b) disabled by default: about b"));
    mTree->setCurrentItem(entry(mTree, "g", "c"));
    QCOMPARE(mLabel->text(), QStringLiteral("C (c) enabled by default: about c"));
    mTree->setCurrentItem(group(mTree, QStringLiteral("g")));
    QCOMPARE(mLabel->text(), QStringLiteral("g metrics (g): the g"));
    mTree->clearSelection();
    // Clearing the selection keeps the last description instead of emptying the label.
    QCOMPARE(mLabel->text(), QStringLiteral("g metrics (g): the g"));
}

void TestMetricsEnabler::contextMenu()
{
    make();
    QCOMPARE(mTree->contextMenuPolicy(), Qt::CustomContextMenu);
    QMenu *menu = mEnabler->contextMenu();
    // As a child of the tree, the menu is deleted along with it.
    QCOMPARE(menu->parent(), mTree);
    QStringList texts;
    for (QAction *action : menu->actions()) {
        texts << action->text();
        QVERIFY(action->shortcut().isEmpty());
    }
    QCOMPARE(texts, (QStringList {"Restore &Default", "&Restore to start of session"}));
    mEnabler->populateMetricsList(
        definitions({QStringLiteral("off:default_no")}, {QStringLiteral("g=off")}));
    entry(mTree, "g", "off")->setCheckState(0, Qt::Checked);
    // Actions are reached by position, so this relies on the order checked above, with the
    // defaults first. The metric is off by default, so its check is removed again.
    menu->actions().at(0)->trigger();
    QCOMPARE(entry(mTree, "g", "off")->checkState(0), Qt::Unchecked);
}

void TestMetricsEnabler::loadsFromTheInstallAndTheUsersDirectory()
{
    QVERIFY(writeFile(systemDir() + QStringLiteral("/main.xml"), groupFile(QStringLiteral("sys"))));
    QVERIFY(QDir().mkpath(userDir()));
    // The user's file is found although its name differs from that of the install's file.
    QVERIFY(writeFile(userDir() + QStringLiteral("/mine.xml"),
                      QByteArray(R"(<metricdefinitions>
<metricGroup id="u"><displayName>U</displayName><metric ref="own"/></metricGroup>
<metric id="own"><enabled>default_no</enabled><display><displayName>Own</displayName></display>
</metric></metricdefinitions>)")));
    make();
    // Definitions from both directories end up in one tree. G sorts before U, which fixes the
    // positions used below.
    QTRY_COMPARE(mTree->topLevelItemCount(), 2);
    QCOMPARE(mTree->topLevelItem(0)->text(0), QStringLiteral("G"));
    QCOMPARE(mTree->topLevelItem(0)->child(0)->text(0), QStringLiteral("sys name (sys)"));
    QCOMPARE(mTree->topLevelItem(1)->child(0)->text(0), QStringLiteral("Own (own)"));
    QCOMPARE(mEnabler->getEnabledMetrics(), QStringList {QStringLiteral("sys")});
    QCOMPARE(mEnabler->getDisabledMetrics(), QStringList {QStringLiteral("own")});
    QVERIFY(mErrors->isHidden());
}

void TestMetricsEnabler::failedLoadShowsTheError()
{
    // The removal is checked, so that a wrong path cannot leave the file in place unnoticed. With
    // the whole directory gone the reader has nothing to read.
    QVERIFY(QFile::remove(systemDir() + QStringLiteral("/main.xml")));
    QVERIFY(QDir(systemDir()).removeRecursively());
    make();
    QTRY_VERIFY(!mErrors->isHidden());
    QVERIFY(mTree->isHidden());
    QVERIFY2(mErrors->toPlainText().startsWith(
                 QStringLiteral("Tavrel Strix failed to load metric definition XML files: ")),
             qPrintable(mErrors->toPlainText()));
    QVERIFY(mErrors->toPlainText().contains(QStringLiteral("Failed to read default metric")));
}

void TestMetricsEnabler::loadAfterAnErrorShowsTheTreeAgain()
{
    // The user's broken file is reported; the install's metrics still come.
    QVERIFY(writeFile(systemDir() + QStringLiteral("/main.xml"), groupFile(QStringLiteral("sys"))));
    QVERIFY(QDir().mkpath(userDir()));
    QVERIFY(writeFile(userDir() + QStringLiteral("/broken.xml"),
                      "<metricdefinitions version=\"9\"/>"));
    make();
    QTRY_VERIFY(!mErrors->isHidden());
    // The tree comes back into view with the metrics that could be read, while the error text
    // stays available.
    QTRY_COMPARE(mTree->topLevelItemCount(), 1);
    QVERIFY(!mTree->isHidden());
    QVERIFY(mErrors->toPlainText().contains(QStringLiteral("version '9' not supported")));
    QCOMPARE(mEnabler->getEnabledMetrics(), QStringList {QStringLiteral("sys")});
}

void TestMetricsEnabler::connectionChangeRebuildsFromTheNewHost()
{
    QVERIFY(writeFile(systemDir() + QStringLiteral("/main.xml"), groupFile(QStringLiteral("one"))));
    make();
    QTRY_COMPARE(mEnabler->getEnabledMetrics(), QStringList {QStringLiteral("one")});
    // A choice made for the old host. The metric one does not exist on the new host, so the
    // disabled list has to be empty after the rebuild.
    mEnabler->setDisabledMetrics({QStringLiteral("one")});
    // QPointer turns null when the reader is deleted, which lets the test watch its lifetime
    // without owning it.
    QPointer<DefaultMetricDefinitionsReader> first = mEnabler->reader();

    // Both portals read the same fixture directory, so changing the file is what makes the second
    // host's answer differ from the first's.
    QVERIFY(writeFile(systemDir() + QStringLiteral("/main.xml"), groupFile(QStringLiteral("two"))));
    InProcessPortal other;
    Portal::setRemote(&other, false);
    emit RemoteLaunchManager::getInstance()->connectionChanged();
    // A late answer of the old host, its reader not yet gone, changes
    // nothing.
    QVERIFY(first);
    emit first->defaultMetricDefinitionsLoaded(
        definitions({QStringLiteral("stale")}, {QStringLiteral("old=stale")}));
    QTRY_COMPARE(mEnabler->getEnabledMetrics(), QStringList {QStringLiteral("two")});
    QVERIFY(mEnabler->getDisabledMetrics().isEmpty());
    QTRY_VERIFY(!first);
    // The portal other is a local and dies before cleanup() runs. The enabler has to be gone and
    // the global pointer back on mPortal before that.
    mEnabler.reset();
    Portal::setRemote(mPortal.get(), false);
}

void TestMetricsEnabler::widgetsGoWithTheEnabler()
{
    make();
    QPointer<QTreeWidget> tree = mTree;
    QPointer<QLabel> label = mLabel;
    QPointer<QPlainTextEdit> errors = mErrors;
    mEnabler.reset();
    QVERIFY(!tree);
    QVERIFY(!label);
    QVERIFY(!errors);
    // The other way round: widgets gone first leave nothing to delete.
    make();
    // Deleting the tree also takes it out of its parent, so the page then deletes just the label
    // and the error box. The enabler, reset last, must notice that all three are gone.
    delete mTree;
    mPage.reset();
    mEnabler.reset();
}

QTEST_MAIN(TestMetricsEnabler)
#include "tst_metricsenabler.moc"
