/*
 * Turns array responses into coloured surfaces on a 3D plot and keeps a legend that switches them
 * per process. addData decodes a response's blocks, hands them to the plot and stores the returned
 * surface numbers in that process's ProcessData; a legend check box comes back through clicked,
 * which looks the process up and shows or hides those numbers. m_legendItems and m_processes share
 * the rank as key, are filled together in addData and emptied together in clear. The constructor
 * must run setupUi first, because the menus, the legend layout and clear use widgets it creates.
 */
#include "debugger/arrays/graph3d/mdavisualise.h"

#include "common/protocol/arrayresponse.h"
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/legenditem.h"
#include "debugger/arrays/graph3d/processdata.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <cstring>

namespace {

// getColor adds 1 to the rank, so the first entry belongs to rank -1, rank 0 takes the second, and
// rank 12 comes back to the first. The 13 is repeated in getColor's arithmetic and must change
// with it.
const QColor processColours[13] = {
    {163, 163, 163}, {191, 127, 127}, {127, 191, 127}, {127, 127, 191}, {191, 127, 191},
    {191, 191, 127}, {127, 191, 191}, {191, 127, 163}, {163, 127, 191}, {191, 163, 127},
    {163, 191, 127}, {127, 191, 163}, {127, 163, 191},
};

// Subscripts reach the graph as two positions, row first: longer ones are
// cut, shorter ones extended with zeros.
QVector<unsigned long long> twoPositions(QVector<unsigned long long> v)
{
    v.resize(2);
    return v;
}

} // namespace

void Ui::MDAVisualise::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MDAVisualise"));
    dialog->resize(400, 300);
    dialog->setSizeGripEnabled(true);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    splitter = new QSplitter(dialog);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOrientation(Qt::Horizontal);
    plot = new Graph3DGL(splitter);
    plot->setObjectName(QStringLiteral("plot"));
    plot->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    splitter->addWidget(plot);
    mScrollView = new QScrollArea(splitter);
    mScrollView->setObjectName(QStringLiteral("mScrollView"));
    mScrollView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    mScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollView->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(QRect(0, 0, 81, 246));
    mScrollView->setWidget(scrollAreaWidgetContents);
    splitter->addWidget(mScrollView);
    verticalLayout->addWidget(splitter);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Close | QDialogButtonBox::Help);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
    // Finds the child named buttonBox and connects its helpRequested signal to
    // on_buttonBox_helpRequested. The object name set above and the slot's name carry the
    // connection; renaming either one breaks Help at run time, not at build time.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui::MDAVisualise::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("MDAVisualise", "Visualization"));
}

MDAVisualise::MDAVisualise(QWidget *parent, const char *name)
    : QDialog(parent)
{
    setObjectName(name ? QString::fromLatin1(name) : QString());
    setupUi(this);

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(tr("&File"));
    connect(file->addAction(tr("&Save Image")), &QAction::triggered, plot, &GLView::saveImage);
    file->addSeparator();
    connect(file->addAction(tr("&Close")), &QAction::triggered, this, &QDialog::close);
    m_viewMenu = menuBar->addMenu(tr("&View"));
    connect(m_viewMenu, &QMenu::aboutToShow, this, &MDAVisualise::viewMenuAboutToShow);
    viewMenuAboutToShow();
    m_viewpointMenu = menuBar->addMenu(tr("View&point"));
    connect(m_viewpointMenu, &QMenu::aboutToShow, this, &MDAVisualise::viewpointMenuAboutToShow);
    connect(m_viewpointMenu, &QMenu::triggered, this, &MDAVisualise::changeViewpoint);
    viewpointMenuAboutToShow();
    layout()->setMenuBar(menuBar);

    m_legendLayout = new QVBoxLayout(scrollAreaWidgetContents);
    m_legendLayout->setAlignment(Qt::AlignTop);
    m_legendLayout->setSizeConstraint(QLayout::SetMaximumSize);
    m_legendLayout->setSpacing(2);
    m_legendLayout->setContentsMargins(0, 0, 0, 0);

    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::close);
    clear();
}

MDAVisualise::~MDAVisualise()
{
    // ProcessData objects have no QObject parent, so they must be freed here. The plot is still
    // alive, since child widgets are deleted only after this body has run.
    clear();
}

QColor MDAVisualise::getColor(int rank)
{
    // Ranks below -1 would index before the table; they wrap round it.
    const int index = ((rank + 1) % 13 + 13) % 13;
    // In C++, % keeps the sign of its left side, hence the second step: rank -3 gives -2, then 11,
    // while rank 12 gives 13 % 13 = 0.
    return processColours[index];
}

// Rebuilds the menu at each opening, so that the check marks reflect the plot's state at that
// moment; QMenu::clear deletes the old actions, and their connections go with them.
void MDAVisualise::viewMenuAboutToShow()
{
    m_viewMenu->clear();
    auto add = [this](const QString &text, bool checked, void (GLView::*slot)()) {
        QAction *action = m_viewMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::triggered, plot, slot);
    };
    const RenderType type = plot->getRenderMode();
    add(tr("Points"), type == RENDER_POINTS, &GLView::showPoints);
    add(tr("Drop Lines"), type == RENDER_DROPLINES, &GLView::showDropLines);
    add(tr("Bars"), type == RENDER_BARS, &GLView::showBars);
    m_viewMenu->addSeparator();
    add(tr("Lighting"), plot->lightsEnabled(), &GLView::toggleLighting);
    add(tr("Grid"), plot->gridEnabled(), &GLView::toggleGrid);
    add(tr("Axis"), plot->axisEnabled(), &GLView::toggleAxis);
    add(tr("Real center"), plot->axisCenter(), &GLView::toggleAxisAtRealCenter);
    add(tr("Axis scale"), plot->axisScaleEnabled(), &GLView::toggleAxisScale);
}

void MDAVisualise::viewpointMenuAboutToShow()
{
    m_viewpointMenu->clear();
    connect(m_viewpointMenu->addAction(tr("Add viewpoint")), &QAction::triggered, plot,
            &GLView::addViewpoint);
    connect(m_viewpointMenu->addAction(tr("Clear viewpoints")), &QAction::triggered, plot,
            &GLView::clearViewpoints);
    m_viewpointMenu->addSeparator();
    const QMap<int, ViewPoint> viewpoints = plot->getViewpoints();
    for (auto it = viewpoints.constBegin(); it != viewpoints.constEnd(); ++it) {
        QAction *action = m_viewpointMenu->addAction(tr("User defined %1").arg(it.key()));
        action->setData(it.key());
    }
}

void MDAVisualise::changeViewpoint(QAction *action)
{
    if (!action)
        return;
    // The menu's triggered signal also arrives for the add and clear entries, which carry no data
    // and read as 0. The lookup below passes only numbers the plot still knows.
    const int number = action->data().toInt();
    if (plot->getViewpoints().contains(number))
        plot->useViewpoint(number);
}

void MDAVisualise::addData(const ArrayResponse *response)
{
    if (!response)
        return;
    const CompactSet<int> nodeIds = response->getNodeIds();
    // An answer that names no process has nobody to colour or list.
    if (nodeIds.isEmpty()) {
        qWarning("Visualisation data without a process ignored");
        return;
    }
    // Only the first id counts: all blocks of the response go to this one process, even when it
    // names more.
    const int rank = (*nodeIds.begin()).first;

    ProcessData *process = m_processes.value(rank);
    if (!process) {
        process = new ProcessData(rank);
        process->setColour(getColor(rank));
        m_processes.insert(rank, process);
        auto *item = new LegendItem(scrollAreaWidgetContents, rank, process->colour());
        // The position is the number of listed ranks below this one, which keeps the legend in
        // rank order whatever order the answers come in: with 0 and 4 listed, rank 2 gets index 1.
        int index = 0;
        for (auto it = m_legendItems.constBegin(); it != m_legendItems.constEnd(); ++it)
            if (it.key() < rank)
                ++index;
        m_legendItems.insert(rank, item);
        m_legendLayout->insertWidget(index, item);
        mScrollView->setMinimumWidth(fontMetrics().horizontalAdvance(item->getText()) + 80);
        connect(item, &LegendItem::clicked, this, &MDAVisualise::clicked);
    }

    plot->setUpdatesEnabled(false);
    // One buffer serves all groups and is overwritten by the next, so the pointer given to
    // insertSurface stands for this group's values only until the following pass.
    QVector<double> values;
    const QList<ArrayBlock> blocks = response->blocks();
    for (const ArrayBlock &block : blocks) {
        const QVector<unsigned long long> from = twoPositions(block.fromSubscript());
        const QVector<unsigned long long> to = twoPositions(block.toSubscript());
        const QList<ArrayElements> groups = block.elements();
        for (const ArrayElements &group : groups) {
            if (group.isEmptyBlock())
                continue;
            // The decoded bytes are copied unchanged into doubles, so they must be in this
            // machine's own representation. With 8-byte doubles, 20 bytes make 20 / 8 = 2 values
            // and the last 4 are dropped.
            const QByteArray bytes = QByteArray::fromBase64(group.first().toLatin1());
            // Trailing bytes short of a whole double are ignored.
            const int count = bytes.size() / int(sizeof(double));
            values.resize(count);
            if (count > 0)
                std::memcpy(values.data(), bytes.constData(), size_t(count) * sizeof(double));
            const int id = m_nextSurface++;
            // The number insertSurface returns is what gets stored, as show, hide and remove later
            // pass it back to the plot.
            process->addSurface(plot->insertSurface(twoPositions(group.startSubscript()),
                                                    twoPositions(group.endSubscript()), from, to,
                                                    group.isColumnMajor(), values.constData(),
                                                    count, process->colour(), id));
        }
    }
    plot->setUpdatesEnabled(true);
    plot->update();
}

void MDAVisualise::clicked(int pid, bool c)
{
    const ProcessData *process = m_processes.value(pid);
    if (!process)
        return;
    if (c)
        showProcessData(process);
    else
        hideProcessData(process);
}

void MDAVisualise::showProcessData(const ProcessData *data)
{
    if (!data)
        return;
    // Updates are held back so that a process with many surfaces causes one repaint at the end
    // rather than one per surface.
    plot->setUpdatesEnabled(false);
    for (int id : data->surfaces())
        plot->showSurface(id);
    plot->setUpdatesEnabled(true);
    plot->update();
}

void MDAVisualise::hideProcessData(const ProcessData *data)
{
    if (!data)
        return;
    plot->setUpdatesEnabled(false);
    for (int id : data->surfaces())
        plot->hideSurface(id);
    plot->setUpdatesEnabled(true);
    plot->update();
}

// Takes the surfaces out of the plot only: the ProcessData keeps its numbers, and its legend item
// and map entry stay.
void MDAVisualise::removeProcessData(const ProcessData *data)
{
    if (!data)
        return;
    plot->setUpdatesEnabled(false);
    for (int id : data->surfaces())
        plot->removeSurface(id, true);
    plot->setUpdatesEnabled(true);
    plot->update();
}

void MDAVisualise::clear()
{
    // Deleting the items also takes them out of the legend layout and their parent widget.
    qDeleteAll(m_legendItems);
    m_legendItems.clear();
    plot->setUpdatesEnabled(false);
    for (ProcessData *process : qAsConst(m_processes)) {
        for (int id : process->surfaces())
            plot->removeSurface(id, true);
        delete process;
    }
    m_processes.clear();
    plot->setUpdatesEnabled(true);
    plot->update();
    // Numbering can restart only because the recorded surfaces have just been removed from the
    // plot.
    m_nextSurface = 1;
}

void MDAVisualise::on_buttonBox_helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kiv/variables_and_data/multi_dimensional_array_viewer.html#visualization"));
}
