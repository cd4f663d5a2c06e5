#include "kivlocalsview.h"

#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivlocalsactor.h"
#include "debugger/variables/kivlocalscontextmenu.h"
#include "debugger/variables/kivlocalscontroller.h"
#include "debugger/variables/variablemodel.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// The widest value most frames show: a 64-bit stack address as the
// debugger prints it, in digits as wide as they come.
const char PointerValue[] = "0x7ffe5e8c8a48";

} // namespace

KIVLocalsView::KIVLocalsView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setShouldEscapeTopLevelItems(true);
    mActor = new KIVLocalsActor(model, this);
    model->setActor(mActor);
    setModel(model);
    mController = new KIVLocalsController(model, this);
    auto *paneUi = new KIVLocalsUi(mController, this);
    mController->setUi(paneUi);
    KIVVariableContextMenu::installOn(this,
                                      new KIVLocalsContextMenu(paneUi, mController, this, this));
}

QSize KIVLocalsView::sizeHint() const
{
    QSize hint = VariableView::sizeHint();
    // The pane opens before its first locals arrive: room for a pointer
    // beside its sparkline, measured as the delegate measures a cell, or
    // for the widest value shown when wider.
    QStyleOptionViewItem cell;
    cell.initFrom(this);
    cell.font = font();
    cell.fontMetrics = fontMetrics();
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.text = QLatin1String(PointerValue);
    if (const VariableModel *variables = model()) {
        cell.features |= QStyleOptionViewItem::HasDecoration;
        cell.decorationSize = variables->blankSparkline().size();
    }
    int value = style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), this).width();
    value = std::max(value, sizeHintForColumn(1));
    const int width = 2 * frameWidth() + columnWidth(0) + value
        + verticalScrollBar()->sizeHint().width();
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}

VariableUi *KIVLocalsView::ui() const
{
    return mController ? static_cast<VariableUi *>(mController->ui()) : nullptr;
}
