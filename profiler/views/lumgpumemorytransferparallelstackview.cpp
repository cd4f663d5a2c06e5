/*
 * Fits the shared GPU call tree view to memory transfers by building its model, describing that
 * model's columns and answering the base view's questions about a row. The number of transfer
 * samples is the figure that decides which calls open. Each hook turns the general item into a
 * transfer node first and gives a neutral answer when there is none.
 */
#include "profiler/views/lumgpumemorytransferparallelstackview.h"

#include "profiler/categories/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/views/lumgpumemorytransferparallelstackviewmodel.h"
#include "profiler/views/lumgpuparallelstackviewcolumns.h"

using Model = LUMGpuMemoryTransferParallelStackViewModel;
using Node = MultiSampleGpuMemoryTransferPSVModelItem;

// The cast holds because the base view was given this very model type. finishConstruction() comes
// last, as it sorts and may call the hooks below.
LUMGpuMemoryTransferParallelStackView::LUMGpuMemoryTransferParallelStackView(
    QWidget *parent, ProfilerDataSelection *selection, ProjectFilesIndex *projectFilesIndex,
    const LUMNomenclature *nomenclature)
    : LUMGpuCallTreeView(new Model(selection, projectFilesIndex), parent, projectFilesIndex,
                         nomenclature,
                         {Model::SOURCE_LINE_COLUMN,
                          Model::POSITION_COLUMN,
                          {Model::TIMEGLYPH_COLUMN, Model::BYTES_COLUMN, Model::TIME_COLUMN,
                           Model::TRANSFERS_COLUMN, Model::POSITION_COLUMN,
                           ParallelStackViewModel::FUNCTION_NAME_COLUMN},
                          true, false})
    , mModel(static_cast<Model *>(psvModel()))
{
    finishConstruction();
}

LUMGpuMemoryTransferParallelStackView::~LUMGpuMemoryTransferParallelStackView() = default;


double LUMGpuMemoryTransferParallelStackView::hotFigure(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    // Without a node the figure is 0, which exceeds no threshold.
    return node ? double(node->totalGpuMemTransferHits()) : 0.0;
}

bool LUMGpuMemoryTransferParallelStackView::isGroupNode(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    return node && node->isInsignificantGroupItem();
}

Position LUMGpuMemoryTransferParallelStackView::positionOfGreatestChild(
    const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    return node ? node->positionOfGreatestChild() : Position();
}

// Group rows stay closed when a new tree is shown.
bool LUMGpuMemoryTransferParallelStackView::opensAtTheTop(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    return node && !node->isInsignificantGroupItem();
}
