/*
 * Shows the metric definitions of the current portal host as a tree of groups with checkable
 * metrics, and turns the check boxes into lists of enabled and disabled ids. A reader delivers the
 * definitions through signals: success rebuilds the tree and its lookup tables, failure hides the
 * tree and shows the error text. A metric can sit in several groups, so a change to one entry is
 * mirrored to its others through the tree's change signal. Stored choices can only be applied once
 * the tree is filled, which metricsListPopulated announces; they also become the state that a
 * session restore returns to.
 */
#include "profiler/mainwindow/metricsenabler.h"

#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/portal/portal.h"
#include "common/portal/portalinfo.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/branding.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricdefinitionsxmlstrings.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const QString kAlways = QLatin1String(MetricDefinitionsXMLstrings::ENABLED_ALWAYS);
const QString kDefaultYes = QLatin1String(MetricDefinitionsXMLstrings::ENABLED_DEFAULT_YES);
const QString kDefaultNo = QLatin1String(MetricDefinitionsXMLstrings::ENABLED_DEFAULT_NO);
const QString kNever = QLatin1String(MetricDefinitionsXMLstrings::ENABLED_NEVER);

// An unrecognised flag reads as enabled by default. The "never" flag does not get here, because
// populateMetricsList drops such metrics first.
QString statusText(const QString &flag)
{
    if (flag == kAlways)
        return MetricsEnabler::tr("<b>always enabled</b>");
    if (flag == kDefaultNo)
        return MetricsEnabler::tr("disabled by default");
    return MetricsEnabler::tr("enabled by default");
}

} // namespace

MetricsEnabler::MetricGroupItem::MetricGroupItem(const QString &displayName,
                                                 const QString &description)
    : QTreeWidgetItem(QStringList {displayName})
    , mDescription(description)
{
}

// Passing the group to the base constructor makes the item its child at once. The session flag
// starts as the default, so without a stored choice both restore actions have the same result.
MetricsEnabler::MetricItem::MetricItem(QTreeWidgetItem *group, const QString &text,
                                       const QString &description, const QString &defaultFlag)
    : QTreeWidgetItem(group, QStringList {text})
    , mDescription(description)
    , mDefaultFlag(defaultFlag)
    , mSessionFlag(defaultFlag)
{
}

MetricsEnabler::MetricsEnabler(QTreeWidget *tree, QLabel *descriptionLabel,
                               QPlainTextEdit *errorText)
    : mTree(tree)
    , mDescriptionLabel(descriptionLabel)
    , mErrorText(errorText)
{
    mTree->setSelectionMode(QAbstractItemView::SingleSelection);
    mTree->header()->hide();
    mTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTree->header()->setStretchLastSection(false);
    mDescriptionLabel->setWordWrap(true);
    mDescriptionLabel->setTextFormat(Qt::RichText);
    mDescriptionLabel->hide();
    mErrorText->setReadOnly(true);
    mErrorText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mErrorText->hide();

    // The excluded groups must be known before loading starts, since populateMetricsList filters
    // by them.
    populateBlackLists();
    loadMetricXMLs();

    if (RemoteLaunchManager *remote = RemoteLaunchManager::getInstance())
        connect(remote, &RemoteLaunchManager::connectionChanged, this,
                &MetricsEnabler::loadMetricXMLs);
    connect(mTree, &QTreeWidget::itemSelectionChanged, this,
            &MetricsEnabler::updateDescriptionLabel);

    mContextMenu = new QMenu(mTree);
    mContextMenu->addAction(tr("Restore &Default"), this, &MetricsEnabler::restoreDefaults);
    mContextMenu->addAction(tr("&Restore to start of session"), this,
                            &MetricsEnabler::restoreSession);
    mTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mTree, &QWidget::customContextMenuRequested, this,
            &MetricsEnabler::displayContextMenu);
}

// The tree is disconnected first so that nothing it emits while being destroyed reaches the
// handlers here. The three widgets are deleted here although they were passed in; one that is
// already gone is null, and deleting null does nothing.
MetricsEnabler::~MetricsEnabler()
{
    if (mTree)
        disconnect(mTree, nullptr, this, nullptr);
    delete mTree.data();
    delete mDescriptionLabel.data();
    delete mErrorText.data();
}

void MetricsEnabler::populateBlackLists()
{
    mGroupBlackList = {QStringLiteral("activityGroup"), DEFAULT_METRIC_GROUP_ID};
}

void MetricsEnabler::loadMetricXMLs()
{
    if (mReader) {
        // An answer of the old host still on its way must not replace the
        // new host's tree.
        disconnect(mReader, nullptr, this, nullptr);
        mReader->deleteLater();
    }
    // Cleared before the portal check, so that after a return without a portal the next call does
    // not touch the discarded reader.
    mReader = nullptr;
    Portal *portal = Portal::getInstance();
    if (!portal)
        return;
    mReader = new DefaultMetricDefinitionsReader(portal, this);
    mReader->setUserMetricsDirectory(
        QDir(portal->info().configDir()).filePath(QStringLiteral("lum/metrics")));
    // Both results are connected before start(), so that even an immediate answer is received.
    connect(mReader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, this,
            &MetricsEnabler::populateMetricsList);
    connect(mReader, &DefaultMetricDefinitionsReader::error, this,
            &MetricsEnabler::loadXMLsFailed);
    mReader->start();
}

// The flag keeps the handler connected at most once; a second connection would run itemChanged
// twice for each change.
void MetricsEnabler::connectTree(bool on)
{
    if (on == mTreeConnected || !mTree)
        return;
    if (on)
        connect(mTree, &QTreeWidget::itemChanged, this, &MetricsEnabler::itemChanged);
    else
        disconnect(mTree, &QTreeWidget::itemChanged, this, &MetricsEnabler::itemChanged);
    mTreeConnected = on;
}

// Rebuilds everything from scratch. Clearing the tree deletes its items, so the tables pointing to
// them are emptied as well, and session flags set earlier are lost with the items.
void MetricsEnabler::populateMetricsList(const MetricDefinitions &definitions)
{
    if (!mTree)
        return;
    connectTree(false);
    mTree->clear();
    mEntryIds.clear();
    mEntriesById.clear();
    mEntries.clear();

    // Each group is filled before it joins the tree, so that the view is
    // told of it once.
    QList<QTreeWidgetItem *> groups;
    const QMap<QString, MetricGroup> allGroups = definitions.getGroups();
    for (const MetricGroup &group : allGroups) {
        if (mGroupBlackList.contains(group.getId()))
            continue;
        auto *groupItem = new MetricGroupItem(
            group.getDisplayName(), tr("%1 (%2): %3")
                                        .arg(group.getDisplayName(), group.getId(),
                                             group.getDescription()));
        groupItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                            | Qt::ItemIsAutoTristate);
        // Set while the group has no children, so it is not passed down to them. Once there are
        // children, the box follows them: two checked and one unchecked show as partially checked.
        groupItem->setCheckState(0, Qt::Checked);
        const QStringList ids = group.getMetricIds();
        for (const QString &id : ids) {
            // A group may name a metric the definitions lack: without its
            // flag and texts it cannot be offered.
            const Metric *metric = definitions.getMetricById(id);
            if (!metric)
                continue;
            const QString flag = metric->getEnabledFlag();
            if (flag == kNever)
                continue;
            const QString text = tr("%1 (%2)").arg(metric->getDisplayName(), id);
            const QString description
                = tr("%1 %2: %3").arg(text, statusText(flag), metric->getDescription());
            auto *item = new MetricItem(groupItem, text, description, flag);
            // Without the user-checkable flag the box is displayed but cannot be clicked.
            // Unchecking the group can still reach it, which itemChanged handles.
            if (flag == kAlways) {
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                item->setCheckState(0, Qt::Checked);
            } else {
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                item->setCheckState(0, metric->isEnabled() ? Qt::Checked : Qt::Unchecked);
            }
            mEntryIds.insert(item, id);
            // A metric in two groups gets two items under one id. The first one added represents
            // the metric in firstEntry and restore; sorting the tree later does not change which
            // one that is.
            mEntriesById[id].append(item);
            mEntries.append({item, id});
        }
        if (groupItem->childCount() == 0) {
            delete groupItem;
            continue;
        }
        groupItem->sortChildren(0, Qt::AscendingOrder);
        groups.append(groupItem);
    }
    mTree->addTopLevelItems(groups);
    mTree->sortItems(0, Qt::AscendingOrder);
    // Reconnected before the signal below, because a listener that applies stored choices marks
    // only first entries and relies on itemChanged to carry the state to the others.
    connectTree(true);
    // A directory that failed does not keep the others' metrics from being
    // chosen: the error stays above the tree.
    if (mTree->isHidden())
        mTree->show();
    emit metricsListPopulated();
}

// The tree is hidden but not cleared, so the enabled and disabled lists still reflect the last
// definitions loaded.
void MetricsEnabler::loadXMLsFailed(const QString &message)
{
    if (mTree)
        mTree->hide();
    if (!mErrorText)
        return;
    mErrorText->setPlainText(tr("%1 failed to load metric definition XML files: %2")
                                 .arg(QLatin1String(Branding::SuiteName), message));
    mErrorText->show();
}

void MetricsEnabler::itemChanged(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    const auto found = mEntryIds.constFind(item);
    // Group items are not in the table and are ignored here; their boxes follow from their
    // children.
    if (found == mEntryIds.constEnd())
        return;
    auto *entry = static_cast<MetricItem *>(item);
    // Unchecking a group unchecks all its children: an "always" metric
    // takes its check back.
    if (entry->checkState(0) == Qt::Unchecked && entry->defaultFlag() == kAlways) {
        // This triggers itemChanged again, and that nested call mirrors the checked state, so the
        // outer call must stop here.
        entry->setCheckState(0, Qt::Checked);
        return;
    }
    const Qt::CheckState state = entry->checkState(0);
    // Each change calls this method again, but setting a state an item already has emits nothing,
    // so it ends. With entries A and B, unchecking A unchecks B, whose nested call finds A already
    // unchecked.
    for (MetricItem *other : mEntriesById.value(found.value())) {
        if (other != entry)
            other->setCheckState(0, state);
    }
}

void MetricsEnabler::updateDescriptionLabel()
{
    if (!mTree || !mDescriptionLabel)
        return;
    const QList<QTreeWidgetItem *> selected = mTree->selectedItems();
    // With nothing selected the last description stays visible.
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    QString description;
    if (mEntryIds.contains(item))
        description = static_cast<MetricItem *>(item)->description();
    else if (auto *group = dynamic_cast<MetricGroupItem *>(item))
        description = group->description();
    mDescriptionLabel->setText(description);
    mDescriptionLabel->show();
}

void MetricsEnabler::restoreDefaults()
{
    restore(Restore::Default);
}

void MetricsEnabler::restoreSession()
{
    restore(Restore::Session);
}

// For a metric that is off by default but was enabled by a stored choice, Default unchecks it and
// Session checks it. Flags other than the two defaults, such as "always", leave the entries alone.
void MetricsEnabler::restore(Restore which)
{
    // Every entry of a metric is settled by its first entry, which is the
    // one a stored choice marks: the entries share one check state.
    for (auto it = mEntriesById.cbegin(); it != mEntriesById.cend(); ++it) {
        const MetricItem *first = it.value().constFirst();
        const QString flag
            = which == Restore::Default ? first->defaultFlag() : first->sessionFlag();
        Qt::CheckState state;
        if (flag == kDefaultNo)
            state = Qt::Unchecked;
        else if (flag == kDefaultYes)
            state = Qt::Checked;
        else
            continue;
        for (MetricItem *entry : it.value())
            entry->setCheckState(0, state);
    }
}

void MetricsEnabler::displayContextMenu(const QPoint &point)
{
    if (mTree)
        mContextMenu->popup(mTree->mapToGlobal(point));
}

// Gives null for an id that is not in the tree. A list in the table is created by its first
// append, so it is never empty.
MetricsEnabler::MetricItem *MetricsEnabler::firstEntry(const QString &id) const
{
    const auto found = mEntriesById.constFind(id);
    return found == mEntriesById.constEnd() ? nullptr : found.value().constFirst();
}

// Only adds checks: metrics not listed keep their state, and unknown ids are skipped. The session
// flag goes on the first entry alone, the one restore reads.
void MetricsEnabler::setEnabledMetrics(const QStringList &metrics)
{
    for (const QString &id : metrics) {
        if (MetricItem *entry = firstEntry(id)) {
            entry->setSessionFlag(kDefaultYes);
            entry->setCheckState(0, Qt::Checked);
        }
    }
}

void MetricsEnabler::setDisabledMetrics(const QStringList &metrics)
{
    for (const QString &id : metrics) {
        MetricItem *entry = firstEntry(id);
        // An "always" metric would take its check back anyway, but its session flag would be left
        // at disabled, and a session restore would then try to uncheck it.
        if (!entry || entry->defaultFlag() == kAlways)
            continue;
        entry->setSessionFlag(kDefaultNo);
        entry->setCheckState(0, Qt::Unchecked);
    }
}

// Gives one id per tree entry, in the order the entries were added rather than the sorted order on
// screen. Before the first load the list is empty for either state.
QStringList MetricsEnabler::metricsInState(Qt::CheckState state) const
{
    QStringList ids;
    ids.reserve(mEntries.size());
    for (const Entry &entry : mEntries) {
        if (entry.item->checkState(0) == state)
            ids.append(entry.id);
    }
    return ids;
}

QStringList MetricsEnabler::getEnabledMetrics() const
{
    return metricsInState(Qt::Checked);
}

QStringList MetricsEnabler::getDisabledMetrics() const
{
    return metricsInState(Qt::Unchecked);
}
