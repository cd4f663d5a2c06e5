/*
 * Lets the user choose which MPI matrices a run collects, and converts between the check boxes and
 * an MpiCommMatrixType. createButton registers each box in mButtons, which setType walks to write
 * the choice and type walks to read it. The panel's own check box overrides the rest: while it is
 * off, type returns an empty set. Auto in turn overrides the forced boxes, whose ticks are kept
 * but not reported.
 */
#include "profiler/analysis/gui/mpicommmatrixdetailswidget.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

MpiCommMatrixDetailsWidget::MpiCommMatrixDetailsWidget(QWidget *parent)
    : DetailsWidget(parent)
{
    setVisible(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setSummaryText(tr("<b>MPI Comm Matrix</b>"));
    setState(Collapsed);
    setUseCheckBox(true);
    setToolTip(tr("Control the collection of MPI communication matrices, graphically showing which "
                  "ranks are communicating. Only available with MPI jobs"));

    auto *contents = new QWidget(this);
    auto *layout = new QVBoxLayout;
    QCheckBox *autoBox = createButton(MpiCommMatrixType::Auto,
                                      QStringLiteral("MpiCommMatrixDetailsWidget::buttonAuto"));
    layout->addWidget(autoBox);
    auto *note = new QLabel(tr("Note that forcing a specific matrix (disabling \"auto\") when "
                               "profiling a large number of ranks performing non-sparse MPI "
                               "communication may significantly increase .lum file size."),
                            contents);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *world = new QLabel(tr("Only data from MPI_COMM_WORLD is collected."), contents);
    world->setWordWrap(true);
    layout->addWidget(world);
    mForcedGroup = new QGroupBox(tr("Force matrix collection"), contents);
    auto *forced = new QVBoxLayout(mForcedGroup);
    forced->addWidget(createButton(MpiCommMatrixType::Calls,
                                   QStringLiteral("MpiCommMatrixDetailsWidget::buttonCalls")));
    forced->addWidget(createButton(MpiCommMatrixType::Bytes,
                                   QStringLiteral("MpiCommMatrixDetailsWidget::buttonBytes")));
    forced->addWidget(createButton(MpiCommMatrixType::Time,
                                   QStringLiteral("MpiCommMatrixDetailsWidget::buttonTime")));
    layout->addWidget(mForcedGroup);

    // With Calls ticked from the start, turning the panel on without auto already forces one
    // matrix. The group's state is set by hand below because the connection reacts only to later
    // toggles.
    mButtons.value(MpiCommMatrixType::Calls)->setChecked(true);
    connect(autoBox, &QCheckBox::toggled, mForcedGroup, &QGroupBox::setDisabled);
    mForcedGroup->setDisabled(autoBox->isChecked());

    layout->setContentsMargins(0, 0, 0, 0);
    contents->setLayout(layout);
    setWidget(contents);
}

// The box is filed under its type; a second call for the same type would replace the entry and
// leave the earlier box out of setType and type.
QCheckBox *MpiCommMatrixDetailsWidget::createButton(MpiCommMatrixType::value_type type,
                                                    const QString &objectName)
{
    auto *box = new QCheckBox(MpiCommMatrixType::displayName(type), this);
    box->setToolTip(MpiCommMatrixType::tooltip(type));
    box->setObjectName(objectName);
    mButtons.insert(type, box);
    return box;
}

void MpiCommMatrixDetailsWidget::setType(const MpiCommMatrixType &type)
{
    for (auto it = mButtons.cbegin(); it != mButtons.cend(); ++it)
        it.value()->setChecked(type.isEnabled(it.key()));
    // Ticking the panel can expand it. For a pure auto choice the earlier state is put back, while
    // other choices leave it open. A disabled panel stays unticked whatever the type.
    const State before = state();
    setChecked(isEnabled() && !type.isEmpty());
    if (state() == Expanded && state() != before && type == MpiCommMatrixType(MpiCommMatrixType::Auto))
        setState(before);
    QCheckBox *autoBox = mButtons.value(MpiCommMatrixType::Auto);
    // An empty type has just cleared the boxes, so auto becomes the starting choice should the
    // user turn the panel on. Calls is ticked along with auto, so switching auto off leaves one
    // matrix forced.
    if (type.isEmpty() && autoBox)
        autoBox->setChecked(true);
    if (autoBox && autoBox->isChecked()) {
        if (QCheckBox *calls = mButtons.value(MpiCommMatrixType::Calls))
            calls->setChecked(true);
    }
}

MpiCommMatrixType MpiCommMatrixDetailsWidget::type() const
{
    MpiCommMatrixType result;
    if (!isChecked())
        return result;
    QCheckBox *autoBox = mButtons.value(MpiCommMatrixType::Auto);
    if (autoBox && autoBox->isChecked())
        return MpiCommMatrixType(MpiCommMatrixType::Auto);
    for (auto it = mButtons.cbegin(); it != mButtons.cend(); ++it) {
        if (it.key() != MpiCommMatrixType::Auto && it.value()->isChecked())
            result.setEnabled(it.key(), true);
    }
    return result;
}

bool MpiCommMatrixDetailsWidget::isValidConfiguration() const
{
    // The one invalid case is a visible, enabled and ticked panel with auto and the forced boxes
    // all off.
    if (isVisible() && isEnabled() && isChecked())
        return !type().isEmpty();
    return true;
}

void MpiCommMatrixDetailsWidget::changeEvent(QEvent *event)
{
    DetailsWidget::changeEvent(event);
    // Enabling the panel again does not expand it; it stays collapsed until something else opens
    // it.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setState(Collapsed);
}
