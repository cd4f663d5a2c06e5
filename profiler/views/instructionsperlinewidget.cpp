/*
 * Stacks a title, a table without scroll bars and a help text, and keeps them in step with the
 * model. The table reads the rows from the model itself, while the two labels are refilled by
 * updateTitleText on titleChanged and by updateHelpText on modelReset. A null model is allowed and
 * leaves the title and table hidden.
 */
#include "profiler/views/instructionsperlinewidget.h"

#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/noscrolltableview.h"
#include "profiler/views/percentagebardelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

// The model is kept as a plain pointer, so it must stay alive for as long as the update slots can
// run.
InstructionsPerLineWidget::InstructionsPerLineWidget(InstructionsPerLineDataModel *model,
                                                     QWidget *parent)
    : QWidget(parent),
      mModel(model)
{
    auto *layout = new QVBoxLayout(this);
    // Ties the widget's minimum and maximum size to the layout's, so it follows its contents and
    // cannot be stretched beyond them.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setContentsMargins(0, 0, 0, 0);

    mTitleText = new QLabel(this);
    mTitleText->setObjectName(QStringLiteral("mTitleText"));
    mTitleText->setWordWrap(true);
    layout->addWidget(mTitleText, 0, Qt::AlignTop);

    mTable = new NoScrollTableView(this);
    mTable->horizontalScrollBar()->hide();
    mTable->verticalScrollBar()->hide();
    mTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTable->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Connected before the sizes are set below, so that those changes are passed on too.
    connect(mTable->horizontalHeader(), &QHeaderView::sectionResized, mTable,
            &NoScrollTableView::geometryChanged);
    connect(mTable->verticalHeader(), &QHeaderView::sectionResized, mTable,
            &NoScrollTableView::geometryChanged);
    mTable->setModel(model);
    mTable->setShowGrid(false);
    mTable->horizontalHeader()->setDefaultSectionSize(0);
    // Widths can be set only after setModel, because the header has no sections to resize before
    // it. The last column stretches over whatever these two leave.
    mTable->setColumnWidth(0, 100);
    mTable->setColumnWidth(1, 55);
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mTable->verticalHeader()->setDefaultSectionSize(20);
    // Lets the background of the parent show through the table.
    mTable->viewport()->setAutoFillBackground(false);
    mTable->horizontalHeader()->hide();
    mTable->verticalHeader()->hide();
    mTable->setFrameShape(QFrame::NoFrame);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setFocusPolicy(Qt::NoFocus);
    mTable->setItemDelegateForColumn(2, new PercentageBarDelegate(this));
    layout->addWidget(mTable);

    mHelpText = new QLabel(this);
    mHelpText->setObjectName(QStringLiteral("mHelpText"));
    mHelpText->setWordWrap(true);
    layout->addWidget(mHelpText, 0, Qt::AlignTop);

    if (model) {
        // Rows are followed through resets alone; a model that inserted rows without one would
        // leave the help text stale.
        connect(model, &QAbstractItemModel::modelReset, this,
                &InstructionsPerLineWidget::updateHelpText);
        connect(model, &InstructionsPerLineDataModel::titleChanged, this,
                &InstructionsPerLineWidget::updateTitleText);
    }
    // The model may already hold a title and rows, whose signals came before the connections.
    updateTitleText();
    updateHelpText();
}

QList<int> InstructionsPerLineWidget::sizeHintForColumns() const
{
    QList<int> widths;
    if (!mTable->model())
        return widths;
    // Stops one short of the last column: three columns give the widths of 0 and 1, in the order
    // setColumnWidths takes them.
    for (int column = 0; column + 1 < mTable->model()->columnCount(); ++column)
        widths.append(mTable->sizeHintForColumn(column));
    return widths;
}

void InstructionsPerLineWidget::setColumnWidths(const QList<int> &widths)
{
    // Columns beyond the end of the list keep their width.
    for (int column = 0; column < widths.size(); ++column)
        mTable->setColumnWidth(column, widths.at(column));
}

void InstructionsPerLineWidget::updateTitleText()
{
    const QString title = mModel ? mModel->title() : QString();
    mTitleText->setText(title.isEmpty() ? QString()
                                        : QStringLiteral("<strong>%1</strong>").arg(title));
    mTitleText->setVisible(!title.isEmpty());
}

void InstructionsPerLineWidget::updateHelpText()
{
    if (!mModel || mModel->rowCount() == 0) {
        mHelpText->setText(mModel ? mModel->errorText() : QString());
        // Shown even when the text is empty, as after an update with an empty list, which carries
        // no reason.
        mHelpText->setVisible(true);
        mTable->setVisible(false);
        return;
    }
    QStringList lines;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QString footnote = mModel->footnote(row);
        // One call with both arguments fills them in a single pass, so a "%2" inside a footnote is
        // not taken for a placeholder.
        if (!footnote.isEmpty())
            lines.append(tr("%1 %2").arg(mModel->footnoteIndicator(row), footnote));
    }
    mHelpText->setText(lines.join(QLatin1Char('\n')));
    mHelpText->setVisible(!lines.isEmpty());
    mTable->setVisible(true);
}
