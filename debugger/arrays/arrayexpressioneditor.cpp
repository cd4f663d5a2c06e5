/*
 * Builds the form for an array expression: a text field, a count of distributed dimensions and a
 * list with one row per dimension. The form decides little itself: edits become signals, the actor
 * listens to them and answers by adding, showing or clearing rows here. A row's dimension object
 * is found through DimensionWidget::lookup() on the list's item widget, so the order in the list
 * is the order in which dimensions are read. The actor is created last, because it already works
 * on the finished form in its constructor.
 */
#include "debugger/arrays/arrayexpressioneditor.h"

#include "debugger/arrays/arrayexpressioneditoractor.h"
#include "debugger/arrays/dimensionwidget.h"
#include "debugger/arrays/mdadimensionlistwidget.h"
#include "debugger/variables/variablecombobox.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// The label carries this target and doLaunchAssistant() compares against it, so both have to use
// the same constant.
const QString staggeredHelpLink = QStringLiteral("#staggeredArrayHelp");
const QString distributedHelpPage = QStringLiteral(
    "kiv/variables_and_data/multi_dimensional_array_viewer.html#distributed-arrays");

} // namespace

ArrayExpressionEditor::ArrayExpressionEditor(QWidget *parent)
    : QWidget(parent)
{
    setupForm();
    mTabOrderUpdatePending = false;

    // The editor is never narrower than with one row in the list.
    showDimensions();
    auto *fake = new DimensionWidget(this, QStringLiteral("fake"), false, 0, 0);
    addDimensionWidget(fake, false);
    // Layouts leave hidden widgets out of the size hint, so the list has to be showing, with its
    // row in it, when the hint is taken.
    setMinimumSize(sizeHint());
    clearDimensionWidgets();
    delete fake;
    showDimensionsDescription();

    // Slots run in the order they were connected. The actor hangs on expressionChanged, so it has
    // restarted its timer by the time anythingChanged goes out, and a listener that then reads the
    // expression gets rows that match the new text.
    connect(mArrayPointer, &QComboBox::editTextChanged, this,
            &ArrayExpressionEditor::expressionChanged);
    connect(mArrayPointer, &QComboBox::editTextChanged, this,
            &ArrayExpressionEditor::anythingChanged);
    connect(mArrayPointer, &QComboBox::editTextChanged, this,
            &ArrayExpressionEditor::disableUseStaggeredArray);
    connect(mDaDimsSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &ArrayExpressionEditor::distributedDimensionCountChanged);
    connect(mDaDimsSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &ArrayExpressionEditor::anythingChanged);
    // Connected after the trial row has come and gone, so that row queues no tab order update.
    connect(mListWidget->model(), &QAbstractItemModel::rowsInserted, this,
            &ArrayExpressionEditor::updateTabOrderDelayed);
    connect(mListWidget->model(), &QAbstractItemModel::rowsMoved, this,
            &ArrayExpressionEditor::updateTabOrderDelayed);
    connect(mUseStaggeredArray, &QCheckBox::toggled, this,
            &ArrayExpressionEditor::useStaggeredArray);
    connect(mDaHelpLabel, &QLabel::linkActivated, this, &ArrayExpressionEditor::doLaunchAssistant);
    connect(mStaggeredArrayHelpLabel, &QLabel::linkActivated, this,
            &ArrayExpressionEditor::doLaunchAssistant);

    // The actor's constructor switches the form to the help text, connects to the editor's signals
    // and reads its text and rows, so all of these must exist by now. Its first busyChanged goes
    // out before the connection below and is not passed on.
    mActor = new ArrayExpressionEditorActor(this);
    connect(mActor, &ArrayExpressionEditorActor::dimensionExampleAvailable, this,
            &ArrayExpressionEditor::dimensionExampleAvailable);
    connect(mActor, &Actor::busyChanged, this, &ArrayExpressionEditor::busyChanged);
}

ArrayExpressionEditor::~ArrayExpressionEditor()
{
    // The rows' widgets belong to the list; the dimension objects to the
    // actor, which goes first so that no row outlives its list.
    delete mActor;
    mActor = nullptr;
}

void ArrayExpressionEditor::setupForm()
{
    setObjectName(QStringLiteral("ArrayExpressionEditor"));
    setWindowTitle(tr("Form"));
    resize(849, 300);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    auto *textLabel5 = new QLabel(tr("&Array Expression:"), this);
    textLabel5->setObjectName(QStringLiteral("TextLabel5"));
    textLabel5->setWordWrap(false);
    mArrayPointer = new VariableComboBox(this, "arrayPointer");
    mArrayPointer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    textLabel5->setBuddy(mArrayPointer);
    hboxLayout->addWidget(textLabel5);
    hboxLayout->addWidget(mArrayPointer);
    verticalLayout->addLayout(hboxLayout);

    auto *horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *daDimsLabel = new QLabel(tr("&Distributed Array Dimensions:"), this);
    daDimsLabel->setObjectName(QStringLiteral("daDimsLabel"));
    mDaDimsSpinBox = new QSpinBox(this);
    mDaDimsSpinBox->setObjectName(QStringLiteral("daDimsSpinBox"));
    mDaDimsSpinBox->setRange(0, 9);
    // A spin box shows the special text in place of its minimum, so 0 reads as None.
    mDaDimsSpinBox->setSpecialValueText(tr("None"));
    daDimsLabel->setBuddy(mDaDimsSpinBox);
    mDaHelpLabel = new QLabel(
        QStringLiteral("<a href=\"#dahelp\">%1</a>").arg(tr("How do I view distributed arrays?")),
        this);
    mDaHelpLabel->setObjectName(QStringLiteral("daHelpLabel"));
    mDaHelpLabel->setTextFormat(Qt::RichText);
    horizontalLayout2->addWidget(daDimsLabel);
    horizontalLayout2->addWidget(mDaDimsSpinBox);
    horizontalLayout2->addWidget(mDaHelpLabel);
    horizontalLayout2->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout2);

    auto *layout2 = new QVBoxLayout;
    layout2->setObjectName(QStringLiteral("_2"));
    mHelpLabel
        = new QLabel(tr("Enter your array expression above, preceding subscripts with $.\n"
                        "e.g. myArray[$i][$j][$k] for C/C++, myArray($i, $j, $k) for Fortran"),
                     this);
    mHelpLabel->setObjectName(QStringLiteral("helpLabel"));
    mHelpLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    mHelpLabel->setWordWrap(true);
    mHelpLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout2->addWidget(mHelpLabel);

    auto *hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    mUseStaggeredArray = new QCheckBox(tr("&Staggered Array"), this);
    mUseStaggeredArray->setObjectName(QStringLiteral("useStaggeredArray"));
    mStaggeredArrayHelpLabel = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(staggeredHelpLink, tr("What does this do?")),
        this);
    mStaggeredArrayHelpLabel->setObjectName(QStringLiteral("staggeredArrayHelpLabel"));
    mStaggeredArrayHelpLabel->setTextFormat(Qt::RichText);
    hboxLayout1->addWidget(mUseStaggeredArray);
    hboxLayout1->addWidget(mStaggeredArrayHelpLabel);
    hboxLayout1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2->addLayout(hboxLayout1);

    mListWidget = new MdaDimensionListWidget(this);
    mListWidget->setObjectName(QStringLiteral("listWidget"));
    mListWidget->setFrameShape(QFrame::StyledPanel);
    mListWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mListWidget->setDragEnabled(true);
    mListWidget->setDragDropMode(QAbstractItemView::InternalMove);
    mListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    mListWidget->setFlow(QListView::LeftToRight);
    mListWidget->setUniformItemSizes(true);
    layout2->addWidget(mListWidget);
    verticalLayout->addLayout(layout2);

    // The fixed part of the chain ends at the list; updateTabOrder() goes on from there through
    // the rows.
    QWidget::setTabOrder(mDaDimsSpinBox, mUseStaggeredArray);
    QWidget::setTabOrder(mUseStaggeredArray, mListWidget);
}

QString ArrayExpressionEditor::getExpression() const
{
    return mArrayPointer->currentText();
}

void ArrayExpressionEditor::setExpression(const QString &expression)
{
    // A text set here takes the same editTextChanged path as a typed one, so it also unticks the
    // staggered box. The actor raises mUpdating around calls it must not react to itself.
    mArrayPointer->setEditText(expression);
}

void ArrayExpressionEditor::focusExpression()
{
    mArrayPointer->setFocus();
}

void ArrayExpressionEditor::initExpression(const QString &expression)
{
    // The definition arrives later, if a process is there to ask, so the rows need not be filled
    // on return.
    mActor->initDimensions(expression);
}

ArrayExpression ArrayExpressionEditor::getArrayExpression() const
{
    // Rebuilt from the rows on every call. If a delayed update is still waiting, the actor runs it
    // first, so this const getter can add, show or hide rows.
    return mActor->getArrayExpression(true);
}

void ArrayExpressionEditor::setArrayExpression(const ArrayExpression &expression)
{
    mActor->setArrayExpression(expression);
    // Sent explicitly, since an equal text and an equal count make neither the combo box nor the
    // spin box signal, although the rows were replaced.
    emit anythingChanged();
}

int ArrayExpressionEditor::getDistributedDimensionCount() const
{
    return mDaDimsSpinBox->value();
}

void ArrayExpressionEditor::setDistributedDimensionCount(int count)
{
    // The spin box clamps the count to its range and signals only a real change. While distributed
    // dimensions are required, a request for 0 therefore gives 1.
    mDaDimsSpinBox->setValue(count);
}

bool ArrayExpressionEditor::isDistributedDimensionsRequired() const
{
    // The minimum of the spin box doubles as the flag; setDistributedDimensionsRequired() is what
    // moves it between 0 and 1.
    return mDaDimsSpinBox->minimum() == 1;
}

void ArrayExpressionEditor::setDistributedDimensionsRequired(bool required)
{
    // Raising the minimum lifts a current 0 to 1, which signals and so reaches the actor. The
    // special text has to go with it, or the new minimum 1 would read as None.
    mDaDimsSpinBox->setMinimum(required ? 1 : 0);
    mDaDimsSpinBox->setSpecialValueText(required ? QString() : tr("None"));
}

QList<DimensionWidget *> ArrayExpressionEditor::getDimensionWidgets() const
{
    // Rows without a dimension object are left out, so an index into this list need not be a row
    // number.
    QList<DimensionWidget *> dimensions;
    for (int row = 0; row < mListWidget->count(); ++row) {
        if (DimensionWidget *dimension
            = DimensionWidget::lookup(mListWidget->itemWidget(mListWidget->item(row))))
            dimensions << dimension;
    }
    return dimensions;
}

void ArrayExpressionEditor::showDimensions()
{
    mHelpLabel->hide();
    mListWidget->show();
    mUseStaggeredArray->show();
    mStaggeredArrayHelpLabel->show();
}

void ArrayExpressionEditor::showDimensionsDescription()
{
    mListWidget->hide();
    mUseStaggeredArray->hide();
    mStaggeredArrayHelpLabel->hide();
    mHelpLabel->show();
}

bool ArrayExpressionEditor::isShowingDimensions() const
{
    // Asks for the explicit hide state, which is right even while the window around the editor is
    // not shown yet.
    return !mListWidget->isHidden();
}

void ArrayExpressionEditor::addDimensionWidget(DimensionWidget *dimension, bool columnMajor)
{
    // Distributed rows lead in row-major order and trail in column-major
    // order; a row of the leading kind goes before the first of the other.
    int position = mListWidget->count();
    // True for the leading kind. In row-major order with rows x (distributed), i, j, a new
    // distributed y stops at i and goes to position 1, giving x, y, i, j. In column-major order
    // with i, x, a new plain j stops at x, giving i, j, x. The trailing kind skips the search and
    // is appended.
    if (dimension->dimension().isDistributed() != columnMajor) {
        for (int row = 0; row < mListWidget->count(); ++row) {
            DimensionWidget *other
                = DimensionWidget::lookup(mListWidget->itemWidget(mListWidget->item(row)));
            if (other && other->dimension().isDistributed() == columnMajor) {
                position = row;
                break;
            }
        }
    }
    dimension->addTo(mListWidget, position);
    // The unique connection keeps a dimension that is added again from sending anythingChanged
    // twice per change.
    connect(dimension, &DimensionWidget::changed, this, &ArrayExpressionEditor::anythingChanged,
            Qt::UniqueConnection);
}

void ArrayExpressionEditor::clearDimensionWidgets()
{
    mListWidget->clear();
}

void ArrayExpressionEditor::updateTabOrderDelayed()
{
    // Several insertions or moves before the event loop runs again share one update.
    if (mTabOrderUpdatePending)
        return;
    mTabOrderUpdatePending = true;
    // Queued because the model reports an inserted row before an item widget can be set on it; a
    // direct call would find the new row empty. The call goes by name, so updateTabOrder has to
    // stay a slot or be invokable.
    QMetaObject::invokeMethod(this, "updateTabOrder", Qt::QueuedConnection);
}

void ArrayExpressionEditor::updateTabOrder()
{
    // Cleared before the walk, so a row change during it can queue another pass.
    mTabOrderUpdatePending = false;
    QWidget *previous = mListWidget;
    for (int row = 0; row < mListWidget->count(); ++row) {
        DimensionWidget *dimension
            = DimensionWidget::lookup(mListWidget->itemWidget(mListWidget->item(row)));
        if (!dimension) {
            qWarning("Null widget for index %d!", row);
            continue;
        }
        // Each row returns the widget from which the next one continues; a row skipped above
        // leaves the chain at the row before it.
        previous = dimension->setTabOrder(previous);
    }
}

void ArrayExpressionEditor::useStaggeredArray(bool use)
{
    for (DimensionWidget *dimension : getDimensionWidgets()) {
        // Distributed rows keep their bounds whichever way the box is switched.
        if (dimension->dimension().isDistributed())
            continue;
        if (use)
            dimension->switchToIndependentVariableBounds();
        else
            dimension->switchToFixedBounds();
    }
}

void ArrayExpressionEditor::disableUseStaggeredArray()
{
    // Without effect when the box is already off. Otherwise toggled(false) runs
    // useStaggeredArray(false), and the plain rows go back to fixed bounds whenever the text is
    // edited.
    mUseStaggeredArray->setChecked(false);
}

// Both help labels end up here and the link alone tells them apart: the staggered one pops up a
// text at the cursor, any other asks for the page on distributed arrays.
void ArrayExpressionEditor::doLaunchAssistant(const QString &link)
{
    if (link == staggeredHelpLink) {
        QWhatsThis::showText(QCursor::pos(),
                             tr("Allows you to enter the minimum and maximum for non-distributed "
                                "dimensions as expressions in terms of the program variables."),
                             this);
        return;
    }
    emit launchAssistant(distributedHelpPage);
}
