/*
 * Answers the questions that the shared GPU call tree view asks about kernel rows: how hot a row
 * is, whether it is the group row, where its greatest child stands and whether it opens at the
 * top. Each answer first casts the row to the kernel node type and falls back to zero, false or an
 * empty position when the cast fails.
 */
#include "profiler/views/lumgpuparallelstackview.h"

#include "profiler/categories/multisamplegpupsvmodelitem.h"
#include "profiler/views/lumgpuparallelstackviewcolumns.h"
#include "profiler/views/lumgpuparallelstackviewmodel.h"

using Model = LUMGpuParallelStackViewModel;
using Node = MultiSampleGpuPSVModelItem;

// The model is created while the base is initialized, before mModel exists, so the member is read
// back through psvModel(). The static cast holds because that very object was passed in.
LUMGpuParallelStackView::LUMGpuParallelStackView(QWidget *parent,
                                                 ProfilerDataSelection *selection,
                                                 ProjectFilesIndex *projectFilesIndex,
                                                 const LUMNomenclature *nomenclature)
    : LUMGpuCallTreeView(new Model(selection, projectFilesIndex), parent, projectFilesIndex,
                         nomenclature,
                         {Model::SOURCE_LINE_COLUMN,
                          Model::POSITION_COLUMN,
                          {Model::TIME_COLUMN, Model::POSITION_COLUMN,
                           ParallelStackViewModel::FUNCTION_NAME_COLUMN},
                          false, true})
    , mModel(static_cast<Model *>(psvModel()))
{
    finishConstruction();
}

LUMGpuParallelStackView::~LUMGpuParallelStackView() = default;


double LUMGpuParallelStackView::hotFigure(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    return node ? node->sumOfStallHits() : 0.0;
}

bool LUMGpuParallelStackView::isGroupNode(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    return node && node->isInsignificantGroupItem();
}

Position LUMGpuParallelStackView::positionOfGreatestChild(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    return node ? node->positionOfGreatestChild() : Position();
}

bool LUMGpuParallelStackView::opensAtTheTop(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    if (!node)
        return false;
    // The program row opens whatever its position. Another row needs a file and a line above 0, so
    // a kernel without a file gives false.
    return node->isProgram() || (LUMGpuColumns::isPlaced(*node) && !node->isInsignificantGroupItem());
}

bool LUMGpuParallelStackView::isKernel(const PSVModelItem *item) const
{
    const Node *node = LUMGpuColumns::node<Node>(item);
    return node && node->isKernel();
}
