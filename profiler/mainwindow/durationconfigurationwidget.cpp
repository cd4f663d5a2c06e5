/*
 * Builds two rows of check box and spin box and keeps their ranges apart. A box checked by code or
 * by the user raises its signal, whose slot calls setStart or setStop to unlock the field and
 * limit the other row. A new number in a field goes through the value slots, which apply the same
 * limits. The limits live in the spin boxes' own ranges, so tightening one can move the other
 * row's value and raise its signal in turn.
 */
#include "profiler/mainwindow/durationconfigurationwidget.h"

#include "profiler/session/samplingdurationutil.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>

namespace {

int clampedSeconds(unsigned int value)
{
    // Compared as unsigned before the conversion, so 4000000000 becomes 999999999 and not a
    // negative number. Zero passes through, and the spin boxes, whose ranges begin at 1, raise it
    // to 1.
    return int(std::min<unsigned int>(value, DurationConfigurationWidget::maximumSeconds));
}

} // namespace

// Holds plain pointers only: the widgets are children of the widget passed in, which deletes them,
// so freeing the form deletes none of them.
struct DurationConfigurationWidget::Form
{
    explicit Form(DurationConfigurationWidget *widget)
    {
        widget->setObjectName(QStringLiteral("DurationConfigurationWidget"));
        widget->setWindowTitle(QStringLiteral("Form"));
        widget->resize(400, 92);

        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        formLayout = new QFormLayout;
        formLayout->setObjectName(QStringLiteral("formLayout"));
        formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

        mStartTimeCheckBox = new QCheckBox(widget);
        mStartTimeCheckBox->setObjectName(QStringLiteral("mStartTimeCheckBox"));
        mStartTimeCheckBox->setText(tr("Start profiling after (seconds)"));
        mStartTimeSpinBox = new QSpinBox(widget);
        mStartTimeSpinBox->setObjectName(QStringLiteral("mStartTimeSpinBox"));
        mStartTimeSpinBox->setRange(1, maximumSeconds);
        mStopTimeCheckBox = new QCheckBox(widget);
        mStopTimeCheckBox->setObjectName(QStringLiteral("mStopTimeCheckBox"));
        mStopTimeCheckBox->setText(tr("Stop program after (seconds)"));
        mStopTimeSpinBox = new QSpinBox(widget);
        mStopTimeSpinBox->setObjectName(QStringLiteral("mStopTimeSpinBox"));
        mStopTimeSpinBox->setRange(1, maximumSeconds);
        mStopTimeSpinBox->setValue(30);

        formLayout->setWidget(0, QFormLayout::LabelRole, mStartTimeCheckBox);
        formLayout->setWidget(0, QFormLayout::FieldRole, mStartTimeSpinBox);
        formLayout->setWidget(1, QFormLayout::LabelRole, mStopTimeCheckBox);
        formLayout->setWidget(1, QFormLayout::FieldRole, mStopTimeSpinBox);
        horizontalLayout->addLayout(formLayout);
        horizontalLayout->addItem(
            new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        QWidget::setTabOrder(mStartTimeCheckBox, mStartTimeSpinBox);
        QWidget::setTabOrder(mStartTimeSpinBox, mStopTimeCheckBox);
        QWidget::setTabOrder(mStopTimeCheckBox, mStopTimeSpinBox);
    }

    QHBoxLayout *horizontalLayout = nullptr;
    QFormLayout *formLayout = nullptr;
    QCheckBox *mStartTimeCheckBox = nullptr;
    QSpinBox *mStartTimeSpinBox = nullptr;
    QCheckBox *mStopTimeCheckBox = nullptr;
    QSpinBox *mStopTimeSpinBox = nullptr;
};

DurationConfigurationWidget::DurationConfigurationWidget(QWidget *parent)
    : QWidget(parent)
    , m_form(std::make_unique<Form>(this))
{
    // The starting state comes before the connections, so building the widget emits nothing, and
    // with both rows off both ranges stay full.
    m_form->mStartTimeCheckBox->setChecked(false);
    m_form->mStopTimeCheckBox->setChecked(false);
    m_form->mStartTimeSpinBox->setEnabled(false);
    m_form->mStopTimeSpinBox->setEnabled(false);

    connect(m_form->mStartTimeCheckBox, &QCheckBox::stateChanged, this,
            &DurationConfigurationWidget::onStartTimeCheckBoxStateChanged);
    connect(m_form->mStopTimeCheckBox, &QCheckBox::stateChanged, this,
            &DurationConfigurationWidget::onStopTimeCheckBoxStateChanged);
    connect(m_form->mStartTimeSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DurationConfigurationWidget::onStartTimeSpinBoxValueChanged);
    connect(m_form->mStopTimeSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DurationConfigurationWidget::onStopTimeSpinBoxValueChanged);
}

// Defined here because unique_ptr needs the complete Form to delete it.
DurationConfigurationWidget::~DurationConfigurationWidget() = default;

// A start of 10 gives the stop a minimum of 11, and the spin box raises a smaller stop to it by
// itself. For a start at the largest time, one more would leave the range, so the minimum is held
// at that largest time.
void DurationConfigurationWidget::limitStopFrom(int start)
{
    m_form->mStopTimeSpinBox->setMinimum(std::min(start + 1, int(maximumSeconds)));
}

// When the stop is switched on at 30, the start's maximum becomes 29, and a start of 40 entered
// while both rows were off drops to 29.
void DurationConfigurationWidget::limitStartFrom(int stop)
{
    // A stop of one second still leaves the start a usable range.
    m_form->mStartTimeSpinBox->setMaximum(stop > 1 ? stop - 1 : 1);
}

void DurationConfigurationWidget::setStart(State state, unsigned int value)
{
    const int seconds = clampedSeconds(value);
    const bool wasOn = m_form->mStartTimeCheckBox->isChecked();
    switch (state) {
    case SetValue:
        m_form->mStartTimeSpinBox->setValue(seconds);
        // A row that is off keeps its value without limiting the other; the limit follows when its
        // box is checked.
        if (wasOn)
            limitStopFrom(seconds);
        break;
    case Check:
    case Uncheck:
        // If this changes the box, the slot runs setStart again with EnableSpinBox or
        // DisableSpinBox before this call goes on, so configurationChanged is emitted twice.
        m_form->mStartTimeCheckBox->setChecked(state == Check);
        break;
    case EnableSpinBox:
        m_form->mStartTimeSpinBox->setEnabled(true);
        limitStopFrom(seconds);
        break;
    case DisableSpinBox:
        m_form->mStartTimeSpinBox->setEnabled(false);
        // A start that is off no longer holds the stop back, so stops from 1 upwards are open
        // again.
        m_form->mStopTimeSpinBox->setMinimum(1);
        break;
    }
    emit configurationChanged();
}

// Mirror of setStart: the stop sets the start's maximum, where the start sets the stop's minimum.
void DurationConfigurationWidget::setStop(State state, unsigned int value)
{
    const int seconds = clampedSeconds(value);
    const bool wasOn = m_form->mStopTimeCheckBox->isChecked();
    switch (state) {
    case SetValue:
        m_form->mStopTimeSpinBox->setValue(seconds);
        if (wasOn)
            limitStartFrom(seconds);
        break;
    case Check:
    case Uncheck:
        m_form->mStopTimeCheckBox->setChecked(state == Check);
        break;
    case EnableSpinBox:
        m_form->mStopTimeSpinBox->setEnabled(true);
        limitStartFrom(seconds);
        break;
    case DisableSpinBox:
        m_form->mStopTimeSpinBox->setEnabled(false);
        m_form->mStartTimeSpinBox->setMaximum(maximumSeconds);
        break;
    }
    emit configurationChanged();
}

void DurationConfigurationWidget::setStartTime(unsigned int seconds)
{
    setStart(SetValue, seconds);
}

void DurationConfigurationWidget::setStopTime(unsigned int seconds)
{
    setStop(SetValue, seconds);
}

void DurationConfigurationWidget::setStartTimeEnabled(bool enabled)
{
    // The seconds passed are not used for these two states; the slot reads the spin box again.
    setStart(enabled ? Check : Uncheck, unsigned(m_form->mStartTimeSpinBox->value()));
}

void DurationConfigurationWidget::setStopTimeEnabled(bool enabled)
{
    setStop(enabled ? Check : Uncheck, unsigned(m_form->mStopTimeSpinBox->value()));
}

bool DurationConfigurationWidget::isStartTimeEnabled() const
{
    return m_form->mStartTimeCheckBox->isChecked();
}

bool DurationConfigurationWidget::isStopTimeEnabled() const
{
    return m_form->mStopTimeCheckBox->isChecked();
}

unsigned int DurationConfigurationWidget::startTime() const
{
    // The spin box cannot go below 1, so 0 can only mean that the row is off.
    return isStartTimeEnabled() ? unsigned(m_form->mStartTimeSpinBox->value()) : 0;
}

unsigned int DurationConfigurationWidget::stopTime() const
{
    return isStopTimeEnabled() ? unsigned(m_form->mStopTimeSpinBox->value()) : 0;
}

QString DurationConfigurationWidget::summaryLine() const
{
    return SamplingDurationUtil::presentTenseString(isStartTimeEnabled(), int(startTime()),
                                                    isStopTimeEnabled(), int(stopTime()), false);
}

void DurationConfigurationWidget::onStartTimeCheckBoxStateChanged(int state)
{
    setStart(state == Qt::Checked ? EnableSpinBox : DisableSpinBox,
             unsigned(m_form->mStartTimeSpinBox->value()));
}

void DurationConfigurationWidget::onStopTimeCheckBoxStateChanged(int state)
{
    setStop(state == Qt::Checked ? EnableSpinBox : DisableSpinBox,
            unsigned(m_form->mStopTimeSpinBox->value()));
}

void DurationConfigurationWidget::onStartTimeSpinBoxValueChanged(int value)
{
    // Called from the spin box's own signal, this sets the value it already has, which emits
    // nothing and so ends the recursion; a direct call moves the box.
    m_form->mStartTimeSpinBox->setValue(value);
    if (m_form->mStartTimeCheckBox->isChecked())
        limitStopFrom(value);
    emit configurationChanged();
}

void DurationConfigurationWidget::onStopTimeSpinBoxValueChanged(int value)
{
    m_form->mStopTimeSpinBox->setValue(value);
    if (m_form->mStopTimeCheckBox->isChecked())
        limitStartFrom(value);
    emit configurationChanged();
}
