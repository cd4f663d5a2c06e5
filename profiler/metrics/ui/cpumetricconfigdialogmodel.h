#pragma once

#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/ui/cpumetricconfigdialogparam.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <memory>
#include <vector>

class CpuMetricConfigDialogModel;

namespace internal {

// A list of perf events. In the list of available events, an event already
// in the list of selected ones is shown disabled.
class CpuMetricItemModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The parent is the dialog model, whose selector describes the events.
    explicit CpuMetricItemModel(CpuMetricConfigDialogModel *parent);

    void setAlreadySelectedModel(CpuMetricItemModel *model) { alreadySelectedModel = model; }
    const std::vector<zorvane::CpuMetricDescriptor> &descriptors() const { return m_descriptors; }
    void setDescriptors(const std::vector<zorvane::CpuMetricDescriptor> &descriptors);
    void appendDescriptor(const zorvane::CpuMetricDescriptor &descriptor);
    void removeDescriptors(int first, int last);
    // Shown again as it is, for the states that depend on the other list.
    void refresh();
    bool containsName(const std::string &name) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<zorvane::CpuMetricDescriptor> m_descriptors;
    QPointer<CpuMetricItemModel> alreadySelectedModel;
};

// Events whose names contain a text (ignoring case) and, when a category
// is chosen, are of that category.
class CpuMetricItemFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setNameFilter(const QString &filter);
    void setCategoryEventNames(const QSet<QString> &names);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString nameFilter;
    QSet<QString> categoryEventNames;
};

} // namespace internal

// The state of the CPU metric configuration dialog: the probed hosts, the
// chosen one, its events and the selection, held in a selector. It speaks
// to the view only through its signals and slots.
class CpuMetricConfigDialogModel : public QObject
{
    Q_OBJECT

public:
    explicit CpuMetricConfigDialogModel(const CpuMetricConfigDialogParam &params, QObject *parent = nullptr);
    ~CpuMetricConfigDialogModel() override;

    void init();
    CpuMetricConfigDialogParam params() const { return m_params; }
    QList<PerfProbe> getPerfProbes() const { return m_params.probeResult.probes(); }
    void emitUpdateViewCommandLine();
    void updateSelectedEvents();
    const CpuMetricSelector &selector() const { return *m_selector; }

    QStringListModel *availableTargetHostsModel() const { return m_hosts; }
    QStringListModel *categoryFilterModel() const { return m_categories; }
    QAbstractItemModel *availableEventsModel() const { return m_proxy; }
    QItemSelectionModel *availableEventsSelectionModel() const { return m_proxySelection; }
    QAbstractItemModel *selectedEventsModel() const { return m_selected; }
    QItemSelectionModel *selectedEventsSelectionModel() const { return m_selectedSelection; }

    static QString allCategoriesString();
    static QString toHtmlString(const zorvane::CpuMetricDescriptor &descriptor, const PmuEvent &event,
                                int maxDescriptionLength);

signals:
    void updateSelectedHost(int index);
    void updateSelectedCategoryFilter(int index);
    void updateMessage(const QString &msg);
    void updateViewActionsEnabled(bool b);
    void updateViewCommandLine(const QString &cmdLine);

public slots:
    void setSelectedHost(int index);
    void addSelectedEvents();
    void removeSelectedEvents();
    void setFilter(const QString &filter);
    void setCategoryFilter(const QString &categoryFilter);

private:
    PerfProbe probeAt(int index) const;

    CpuMetricConfigDialogParam m_params;
    std::unique_ptr<CpuMetricSelector> m_selector;
    QStringListModel *m_hosts = nullptr;
    QStringListModel *m_categories = nullptr;
    int m_hostIndex = -1;
    internal::CpuMetricItemModel *m_available = nullptr;
    internal::CpuMetricItemFilterProxyModel *m_proxy = nullptr;
    QItemSelectionModel *m_proxySelection = nullptr;
    internal::CpuMetricItemModel *m_selected = nullptr;
    QItemSelectionModel *m_selectedSelection = nullptr;
    bool m_initialized = false;
    bool m_fillingHosts = false;
};
