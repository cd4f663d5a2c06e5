/*
 * Shows a job as a column of labels and offers the same facts as strings for use elsewhere.
 * setJobData stores a copy of the job first, because the text getters it then calls read that copy
 * and not its argument. Before it is called, the getters describe an empty job.
 */
#include "common/run/jobdisplay.h"

#include "common/widgets/guiutil.h"

#include <QHash>
#include <QLabel>
#include <QMap>
#include <QSpacerItem>
#include <QVBoxLayout>

JobDisplay::JobDisplay(QWidget *parent) : QWidget(parent) { }

JobDisplay::JobDisplay(QWidget *parent, const JobData &data) : QWidget(parent)
{
    setJobData(data);
}

JobDisplay::~JobDisplay() = default;

void JobDisplay::setJobData(const JobData &data)
{
    m_data = data;
    const QString &application = m_data.application;
    const int slash = application.lastIndexOf(QLatin1Char('/'));
    // "/opt/bin/solver" splits into "/opt/bin/" in plain type and "solver" in bold; a name without
    // a slash has no directory part.
    const QString directory = slash > 0 ? application.left(slash + 1) : QString();

    // The layout installs itself on the panel, and a widget can hold just one, which is why a
    // panel is filled a single time.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        tr("Application: %0<strong>%1</strong>").arg(directory, getShortTitle()), this));
    layout->addWidget(
        new QLabel(tr("Number of processes: <strong>%0</strong>").arg(m_data.processes.size()),
                   this));
    layout->addWidget(new QLabel(tr("Processes per node: %0").arg(getProcsPerNodeText()), this));
    auto *nodes = new QLabel(
        tr("Nodes used: <strong>%0</strong> (%1)").arg(m_data.nodes.size()).arg(getNodeString()),
        this);
    nodes->setWordWrap(true);
    layout->addWidget(nodes);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

QString JobDisplay::getTitle() const
{
    // A job "solver" with 8 processes on 2 nodes and the id 123 reads "solver (8 processes on 2
    // nodes) [123]".
    const QString processes =
        pluralWord(m_data.processes.size(), tr("%0 process"), tr("%0 processes"))
            .arg(m_data.processes.size());
    const QString nodes =
        pluralWord(m_data.nodes.size(), tr("%0 node"), tr("%0 nodes")).arg(m_data.nodes.size());
    if (!m_data.jobId.isEmpty())
        return tr("%0 (%1 on %2) [%3]").arg(getShortTitle(), processes, nodes, m_data.jobId);
    return tr("%0 (%1 on %2)").arg(getShortTitle(), processes, nodes);
}

QString JobDisplay::getShortTitle() const
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name.
    return m_data.application.mid(m_data.application.lastIndexOf(QLatin1Char('/')) + 1);
}

QString JobDisplay::getProcsPerNodeText() const
{
    // Hosts are counted from the processes themselves, not from the job's node set, so a node
    // without processes has no part in the spread.
    QHash<QString, int> perHost;
    for (const ProcessListItem &process : m_data.processes)
        ++perHost[process.getHost()];
    QMap<int, int> hostsWithCount; // processes on a host to number of such hosts
    for (const int count : qAsConst(perHost))
        ++hostsWithCount[count];
    if (hostsWithCount.size() == 1)
        return tr("<strong>%0</strong>").arg(hostsWithCount.firstKey());

    // With 4, 4 and 3 processes on three hosts the map holds 3:1 and 4:2, and the text reads "4 on
    // 2 nodes, 3 on 1 node". Just the commonest, largest and smallest counts are named; others in
    // between are left out. With no processes the loop is skipped and the text is "0 on 0 nodes".
    int largest = 0;
    int smallest = m_data.processes.size();
    int common = 0;
    int commonHosts = 0;
    for (auto it = hostsWithCount.constBegin(); it != hostsWithCount.constEnd(); ++it) {
        largest = qMax(largest, it.key());
        smallest = qMin(smallest, it.key());
        // The map runs in ascending order and the comparison is strict, so on a tie the smaller
        // count is taken as the common one.
        if (it.value() > commonHosts) {
            common = it.key();
            commonHosts = it.value();
        }
    }
    const auto onNodes = [&hostsWithCount](int count) {
        const int hosts = hostsWithCount.value(count);
        return pluralWord(hosts, tr("%1 node"), tr("%1 nodes")).arg(hosts);
    };
    QString text = tr("<strong>%1</strong> on %2").arg(common).arg(onNodes(common));
    if (largest != common)
        text += tr(", <strong>%1</strong> on %2").arg(largest).arg(onNodes(largest));
    if (smallest != common)
        text += tr(", <strong>%1</strong> on %2").arg(smallest).arg(onNodes(smallest));
    return text;
}

QString JobDisplay::getNodeString() const
{
    QString text = compressNodeNames(m_data.nodes);
    limit(text);
    return text;
}
