/*
 * Keeps the type label in step with the current row of the view above it. Selection changes and
 * data changes both end in showTypeOf, while a model reset clears the label only if no rows are
 * left. For a missing type, a selection change asks the model, and the dataChanged that follows
 * fills the label without asking again.
 */
#include "variableviewcontainer.h"

#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableview.h"

#include <QLabel>
#include <QVBoxLayout>

VariableViewContainer::VariableViewContainer(QWidget *parent)
    : QWidget(parent)
    , mLayout(new QVBoxLayout(this))
    , mTypeLabel(new QLabel(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mTypeLabel->setObjectName(QStringLiteral("typeLabel"));
    // A type is code: "vector<int>" is no markup.
    mTypeLabel->setTextFormat(Qt::PlainText);
    // The ignored horizontal policy keeps a long type name from forcing the pane wider.
    mTypeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    mLayout->addWidget(mTypeLabel);
}

void VariableViewContainer::setVariableView(VariableView *view)
{
    if (!view || view == mVariableView)
        return;
    mVariableView = view;
    // Position 0 puts the view above the label, which the constructor has already added.
    mLayout->insertWidget(0, view);
    if (QItemSelectionModel *selection = view->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this,
                &VariableViewContainer::currentChanged);
    // The qualified call returns whatever model is set; VariableView::model() would give null for
    // one that is not a VariableModel.
    if (QAbstractItemModel *model = view->QTreeView::model()) {
        connect(model, &QAbstractItemModel::dataChanged, this, &VariableViewContainer::dataChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &VariableViewContainer::modelReset);
    }
}

void VariableViewContainer::setShowType(bool show)
{
    mTypeLabel->setVisible(show);
}

bool VariableViewContainer::showType() const
{
    // Tests the label's own setting: isVisible() would also be false while the window around it is
    // not shown.
    return !mTypeLabel->isHidden();
}

QString VariableViewContainer::typeLabelText() const
{
    return mTypeLabel->text();
}

void VariableViewContainer::currentChanged(const QModelIndex &current, const QModelIndex &)
{
    showTypeOf(current, true);
}

void VariableViewContainer::dataChanged(const QModelIndex &topLeft, const QModelIndex &)
{
    if (!mVariableView || !mVariableView->selectionModel() || !topLeft.isValid())
        return;
    const QModelIndex current = mVariableView->selectionModel()->currentIndex();
    if (current.isValid() && current.row() == topLeft.row())
        showTypeOf(topLeft, false);
}

void VariableViewContainer::modelReset()
{
    QAbstractItemModel *model = mVariableView ? mVariableView->QTreeView::model() : nullptr;
    if (!model || model->rowCount() == 0)
        mTypeLabel->clear();
}

void VariableViewContainer::showTypeOf(const QModelIndex &index, bool requestType)
{
    VariableModel *model = mVariableView ? mVariableView->model() : nullptr;
    if (!index.isValid() || !model || index.model() != model) {
        mTypeLabel->clear();
        return;
    }
    const VariableItem item = model->variableItem(index);
    // A row without a value leaves the label's previous text standing.
    if (!item.hasValue())
        return;
    const QString value = item.textValue();
    // A value wholly in angle brackets, such as "<text>", gets no type line and causes no request.
    if (value.startsWith(QLatin1Char('<')) && value.endsWith(QLatin1Char('>'))) {
        mTypeLabel->clear();
        return;
    }
    const QString type = item.actualType();
    if (!type.isEmpty()) {
        mTypeLabel->setText(QStringLiteral("Type: %1").arg(type));
        return;
    }
    // Cleared before the request, so that the previous row's type is not shown for this one during
    // the wait.
    mTypeLabel->clear();
    if (requestType)
        model->requestType(index);
}
