/*
 * Keeps the state behind the event selection: the chosen host, the events its CPU offers, the
 * selected events and the text stored for each host. Choosing a host loads the selector and
 * refills both lists, while adding and removing change the selected list and the selector together
 * and then rewrite the host's text and the command line. The available list is seen through a
 * filtering proxy, so its selection is in proxy rows and must be mapped back. The selected list
 * and the selector must keep the same events in the same order, because removal uses the
 * selector's positions as rows.
 */
#include "profiler/metrics/ui/cpumetricconfigdialogmodel.h"

#include "common/utils/htmlutil.h"

#include <algorithm>

using zorvane::CpuMetricDescriptor;

namespace internal {

// The parent is more than an owner: data() casts it back to reach the selector, and without it the
// rows have no content.
CpuMetricItemModel::CpuMetricItemModel(CpuMetricConfigDialogModel *parent)
    : QAbstractListModel(parent)
{
}

void CpuMetricItemModel::setDescriptors(const std::vector<CpuMetricDescriptor> &descriptors)
{
    // An unchanged list still gets a reset. The text and flags of a row also depend on the
    // selector and on the other list, which may have changed with the host, and the reset makes
    // the views ask again.
    if (descriptors == m_descriptors) {
        beginResetModel();
        endResetModel();
        return;
    }
    beginResetModel();
    m_descriptors = descriptors;
    endResetModel();
}

void CpuMetricItemModel::appendDescriptor(const CpuMetricDescriptor &descriptor)
{
    const int row = int(m_descriptors.size());
    beginInsertRows(QModelIndex(), row, row);
    m_descriptors.push_back(descriptor);
    endInsertRows();
}

// Both ends are included, as Qt's row signals expect, while erase() wants the position after the
// last. Removing rows 2 to 4 erases three elements, up to but not including 5. The range must lie
// within the list and is not checked here.
void CpuMetricItemModel::removeDescriptors(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
    m_descriptors.erase(m_descriptors.begin() + first, m_descriptors.begin() + last + 1);
    endRemoveRows();
}

// For changes outside this list. The enabled state of a row depends on the other model, which
// sends no signal for it here, so the views must be made to read the flags again.
void CpuMetricItemModel::refresh()
{
    beginResetModel();
    endResetModel();
}

// Compares the name alone, whereas addSelectedEvents() compares whole descriptors. An event is
// thus greyed out as soon as one of that name is selected.
bool CpuMetricItemModel::containsName(const std::string &name) const
{
    return std::any_of(m_descriptors.cbegin(), m_descriptors.cend(),
                       [&name](const CpuMetricDescriptor &d) { return d.name() == name; });
}

int CpuMetricItemModel::rowCount(const QModelIndex &) const
{
    return int(m_descriptors.size());
}

QVariant CpuMetricItemModel::data(const QModelIndex &index, int role) const
{
    const auto *owner = qobject_cast<const CpuMetricConfigDialogModel *>(parent());
    if (!owner || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    const CpuMetricDescriptor &descriptor = m_descriptors[size_t(index.row())];
    // The event is looked up on each call and not stored, so the text follows the selector when
    // the target CPU changes.
    const PmuEvent event = owner->selector().getEvent(descriptor.name());
    switch (role) {
    case Qt::DisplayRole:
        return CpuMetricConfigDialogModel::toHtmlString(descriptor, event, 100);
    case Qt::ToolTipRole:
        if (event.isNull())
            return QVariant();
        // The description comes from a table or a probe file: plain text.
        return QStringLiteral("<p>%1</p>").arg(HtmlUtil::h(event.getDescription(), true));
    default:
        return QVariant();
    }
}

Qt::ItemFlags CpuMetricItemModel::flags(const QModelIndex &index) const
{
    // An event that is in the other list loses ItemIsEnabled, which is what greys it out. The
    // constructor sets that other list for the available model alone, so rows of the selected list
    // stay enabled.
    if (index.isValid() && alreadySelectedModel && index.row() < rowCount()
        && alreadySelectedModel->containsName(m_descriptors[size_t(index.row())].name()))
        return Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void CpuMetricItemFilterProxyModel::setNameFilter(const QString &filter)
{
    nameFilter = filter;
    invalidateFilter();
}

// An empty set stands for no restriction by category, not for a category that hides everything.
void CpuMetricItemFilterProxyModel::setCategoryEventNames(const QSet<QString> &names)
{
    categoryEventNames = names;
    invalidateFilter();
}

bool CpuMetricItemFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = qobject_cast<const CpuMetricItemModel *>(sourceModel());
    if (!model || sourceRow < 0 || size_t(sourceRow) >= model->descriptors().size())
        return false;
    const QString name = QString::fromStdString(model->descriptors()[size_t(sourceRow)].name());
    // Both filters must accept the row. With "cache" typed, "L1-CACHE-MISS" passes this test
    // because case is ignored, and it is then shown if the chosen category lists it. An empty
    // filter text is contained in each name and so accepts them all.
    if (!name.contains(nameFilter, Qt::CaseInsensitive))
        return false;
    return categoryEventNames.isEmpty() || categoryEventNames.contains(name);
}

} // namespace internal

CpuMetricConfigDialogModel::CpuMetricConfigDialogModel(const CpuMetricConfigDialogParam &params, QObject *parent)
    : QObject(parent)
    , m_params(params)
    , m_selector(std::make_unique<CpuMetricSelector>(params.eventsRootDir))
    , m_hosts(new QStringListModel(this))
    , m_categories(new QStringListModel(this))
    , m_available(new internal::CpuMetricItemModel(this))
    , m_proxy(new internal::CpuMetricItemFilterProxyModel(this))
    , m_selected(new internal::CpuMetricItemModel(this))
{
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSourceModel(m_available);
    // This selection refers to rows of the proxy, the model the view shows. A selection model made
    // for m_available would not fit that view.
    m_proxySelection = new QItemSelectionModel(m_proxy, m_proxy);
    m_selectedSelection = new QItemSelectionModel(m_selected, m_selected);
    m_available->setAlreadySelectedModel(m_selected);
    // Fills the host list and settles the starting host. The lists of events stay empty for now:
    // they are filled by setSelectedHost(), which runs only once a receiver answers
    // updateSelectedHost.
    init();
}

CpuMetricConfigDialogModel::~CpuMetricConfigDialogModel() = default;

// The single source of this text: setSelectedHost() puts it in the list and setCategoryFilter()
// compares against it, so the two agree in each language.
QString CpuMetricConfigDialogModel::allCategoriesString()
{
    return tr("All");
}

QString CpuMetricConfigDialogModel::toHtmlString(const CpuMetricDescriptor &descriptor, const PmuEvent &event,
                                                 int maxDescriptionLength)
{
    if (event.isNull())
        return QStringLiteral("<b>%1</b><br/>%2")
            .arg(QString::fromStdString(descriptor.name()), QString::fromStdString(descriptor.toString()));
    QString brief = event.getBriefDescription();
    const QString ellipsis = tr("...");
    // Cut so that the text with its ellipsis stays within the maximum.
    if (maxDescriptionLength > 0 && brief.size() > maxDescriptionLength)
        brief = brief.left(qMax(0, maxDescriptionLength - ellipsis.size())) + ellipsis;
    return QStringLiteral("<b>%1</b> (%2)<br/>%3")
        .arg(HtmlUtil::h(event.getName(), true), HtmlUtil::h(event.getCategory(), true), HtmlUtil::h(brief, true));
}

// An index outside the list, such as the -1 that stands for no host, gives a default probe, so
// callers need no check of their own.
PerfProbe CpuMetricConfigDialogModel::probeAt(int index) const
{
    const QList<PerfProbe> probes = getPerfProbes();
    return index >= 0 && index < probes.size() ? probes.at(index) : PerfProbe();
}

void CpuMetricConfigDialogModel::init()
{
    // Stays false until the end, so that the setSelectedHost() call set off by updateSelectedHost
    // below does not wipe the message sent here just before.
    m_initialized = false;
    const QList<PerfProbe> probes = getPerfProbes();
    if (probes.isEmpty()) {
        emit updateMessage(tr("(!) No target hosts found. You must run the 'strix-probe' utility on a host you "
                              "intend to profile before configuring metrics."));
        emit updateViewActionsEnabled(false);
        m_params.selectedTargetHost.clear();
        m_params.perfMetricsByHost.clear();
        return;
    }
    const PmuEvent::Factory factory = m_selector->getEventFactory();
    QStringList entries;
    int chosen = -1;
    for (int j = 0; j < probes.size(); ++j) {
        const PerfProbe &probe = probes.at(j);
        const QString cpuName = m_params.cpuNameOverride.isEmpty() ? factory.getCpuNameFromId(probe.cpuId())
                                                                   : m_params.cpuNameOverride;
        entries << QStringLiteral("%1 (%2)").arg(probe.hostName(), cpuName);
        // A configured host is recognised by the path of its probe. With nothing configured, a
        // lone probe is adopted without asking. Otherwise chosen stays -1, and the code below
        // decides between asking the user and falling back.
        if (probe.path() == m_params.selectedTargetHost) {
            chosen = j;
        } else if (m_params.selectedTargetHost.isEmpty() && probes.size() == 1) {
            m_params.selectedTargetHost = probe.path();
            chosen = j;
        }
    }
    // A host selector picks a first entry of a new list by itself; that is
    // no choice of the user's, and the choice below follows.
    m_fillingHosts = true;
    m_hosts->setStringList(entries);
    m_fillingHosts = false;
    if (probes.size() >= 2 && m_params.selectedTargetHost.isEmpty()) {
        // Nothing is guessed among several hosts: chosen remains -1 and is sent on as it is, which
        // empties the host selector until the user decides.
        emit updateMessage(tr("(!) Multiple target hosts found. Ensure you have selected the host you intend to "
                              "profile before configuring metrics."));
        m_params.selectedTargetHost.clear();
        m_params.perfMetricsByHost.clear();
        emitUpdateViewCommandLine();
    } else if (chosen < 0) {
        // A configured host that is not among the probes is reported, and the first probe takes
        // its place. The message must be sent now, as setSelectedHost() replaces the name it
        // mentions.
        if (!m_params.selectedTargetHost.isEmpty())
            emit updateMessage(tr("(!) Target host '%1' was not recognised.").arg(m_params.selectedTargetHost));
        chosen = 0;
    }
    emit updateSelectedHost(chosen);
    m_initialized = true;
}

void CpuMetricConfigDialogModel::setSelectedHost(int index)
{
    if (m_fillingHosts)
        return;
    if (m_initialized)
        emit updateMessage(QString());
    // Remembered for updateSelectedEvents(), which files the edited text under this host. A
    // negative value means no host.
    m_hostIndex = index;
    const PerfProbe probe = probeAt(index);
    m_params.selectedTargetHost = probe.path();
    // The CPU comes first, then the text kept for this host is loaded. The lists further down are
    // read back from the selector and so must come after both.
    m_selector->setTargetCpu(probe.cpuId(), probe);
    m_selector->setMetrics(m_params.perfMetricsForSelectedHost(), QString());

    std::vector<CpuMetricDescriptor> available;
    // QMap iterates in key order, so the available events appear grouped by category, with the
    // categories sorted by name. An event listed in two categories appears twice.
    const QMap<QString, QVector<QString>> categories = m_selector->allEvents();
    for (auto it = categories.constBegin(); it != categories.constEnd(); ++it) {
        for (const QString &name : it.value())
            available.push_back(m_selector->getMetricDescriptor(name));
    }
    m_available->setDescriptors(available);

    // The entry for all categories is put first so that index 0, sent next, takes the filter off
    // whatever categories the new CPU has.
    m_categories->setStringList(QStringList(allCategoriesString()) + categories.keys());
    emit updateSelectedCategoryFilter(0);
    m_selected->setDescriptors(m_selector->selectedEvents());
    emitUpdateViewCommandLine();
}

void CpuMetricConfigDialogModel::addSelectedEvents()
{
    std::vector<CpuMetricDescriptor> collected;
    for (const QModelIndex &index : m_proxySelection->selectedIndexes()) {
        // With a filter active, the first visible row may be row 7 of the full list. Using the
        // proxy's row directly would pick the wrong event.
        const QModelIndex source = m_proxy->mapToSource(index);
        if (source.isValid() && size_t(source.row()) < m_available->descriptors().size())
            collected.push_back(m_available->descriptors()[size_t(source.row())]);
    }
    std::vector<CpuMetricDescriptor> added;
    for (const CpuMetricDescriptor &descriptor : collected) {
        const auto &selected = m_selected->descriptors();
        // Events already selected are passed over. Since each new one is appended at once, a
        // second copy within the same selection is caught here too.
        if (std::find(selected.cbegin(), selected.cend(), descriptor) != selected.cend())
            continue;
        m_selected->appendDescriptor(descriptor);
        added.push_back(descriptor);
    }
    // Added to the selector in the order they were appended to the list, which keeps the positions
    // in both the same.
    for (const CpuMetricDescriptor &descriptor : added)
        m_selector->addSelectedEvent(descriptor);
    if (!added.empty())
        updateSelectedEvents();
    m_proxySelection->clearSelection();
}

void CpuMetricConfigDialogModel::removeSelectedEvents()
{
    // Descriptors are copied out first, because the indexes lose their meaning as soon as rows are
    // removed.
    std::vector<CpuMetricDescriptor> collected;
    for (const QModelIndex &index : m_selectedSelection->selectedIndexes()) {
        if (index.isValid() && size_t(index.row()) < m_selected->descriptors().size())
            collected.push_back(m_selected->descriptors()[size_t(index.row())]);
    }
    if (collected.empty())
        return;
    std::vector<int> positions;
    // Positions are taken while the selector is still unchanged, so that they match the rows the
    // list still shows.
    for (const CpuMetricDescriptor &descriptor : collected)
        positions.push_back(m_selector->indexOfSelectedEvent(descriptor));
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // Neighbouring positions are joined so that each stretch goes in one step: 1, 2 and 4 become
    // (1,2) and (4,4). A position of -1 marks an event the selector does not have and is left out.
    std::vector<std::pair<int, int>> runs;
    for (int position : positions) {
        if (position < 0)
            continue;
        if (!runs.empty() && position == runs.back().second + 1)
            runs.back().second = position;
        else
            runs.emplace_back(position, position);
    }
    // Looked up afresh for each event, since a removal moves the later ones. Removing B and then C
    // from A, B, C finds both at position 1.
    for (const CpuMetricDescriptor &descriptor : collected)
        m_selector->removeSelectedEvent(m_selector->indexOfSelectedEvent(descriptor));
    // Runs from the last to the first. Taking out row 4 leaves rows 1 and 2 where they were,
    // whereas the other way round would shift row 4 before its turn.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        m_selected->removeDescriptors(run->first, run->second);
    updateSelectedEvents();
    // The removed events can be chosen again, and the reset lets their rows in the available list
    // lose the grey.
    m_available->refresh();
}

void CpuMetricConfigDialogModel::updateSelectedEvents()
{
    // With no host chosen there is no host to store the text for.
    if (m_hostIndex < 0)
        return;
    const PerfProbe probe = probeAt(m_hostIndex);
    // Filed under the host's probe path, so each host keeps its own selection while the user
    // switches between them. The caller gets these texts through the parameters.
    m_params.perfMetricsByHost.insert(probe.path(),
                                      m_selector->friendlyString(CpuMetricSelector::IncludeGlobalAttributes));
    emitUpdateViewCommandLine();
}

void CpuMetricConfigDialogModel::emitUpdateViewCommandLine()
{
    static const QString format = QStringLiteral("--perf-metrics=\"%1\" --target-host=\"%2\"");
    const QString cpuId = m_params.probeResult.getProbeWithFileName(m_params.selectedTargetHost).cpuId();
    // Both values are filled in by one arg() call. With two chained calls, a "%2" inside the
    // metrics text would be taken for the second place.
    emit updateViewCommandLine(format.arg(m_params.perfMetricsForSelectedHost(), cpuId));
}

void CpuMetricConfigDialogModel::setFilter(const QString &filter)
{
    m_proxy->setNameFilter(filter);
}

void CpuMetricConfigDialogModel::setCategoryFilter(const QString &categoryFilter)
{
    QSet<QString> names;
    // The entry for all categories leaves the set empty, which the proxy takes as no restriction.
    // The selected list is not affected by either filter.
    if (categoryFilter != allCategoriesString()) {
        for (const QString &name : m_selector->eventsForCategory(categoryFilter))
            names.insert(name);
    }
    m_proxy->setCategoryEventNames(names);
}
