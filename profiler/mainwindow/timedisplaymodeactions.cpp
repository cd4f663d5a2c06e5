/*
 * Builds the mode action and its menu, and lets both the button and the unit entries end in
 * timeDisplayModeButtonToggled, the one place here that stores a mode and emits the change. The
 * configuration holds the mode; the check marks mirror it. The initial marks are set before the
 * signals that would store them are connected, so building the menu stores nothing.
 */
#include "profiler/mainwindow/timedisplaymodeactions.h"

#include "common/config/lumconfig.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>

namespace {

bool isMode(int value)
{
    return value >= TimeDisplayMode::Percentage && value <= TimeDisplayMode::Milliseconds;
}

} // namespace

TimeDisplayModeActions::TimeDisplayModeActions(LUMConfig *config, QWidget *menuParent,
                                               QObject *parent)
    : QObject(parent)
    , mConfig(config)
    , mAction(new QAction(QIcon(QStringLiteral(":/timedisplaymode/clock.png")),
                          tr("Time display mode"), this))
    , mMenu(new QMenu(menuParent))
    , mPercentages(new QAction(tr("&Percentages"), this))
    , mUnits(new QActionGroup(this))
{
    const TimeDisplayMode::Enum configured = mode();
    mAction->setCheckable(true);
    mAction->setToolTip(tr("Toggle between displaying time values as percentages, or total "
                           "core-time accumulated across all processes"));
    mAction->setChecked(configured != TimeDisplayMode::Percentage);
    mAction->setMenu(mMenu);

    mPercentages->setCheckable(true);
    mPercentages->setChecked(!mAction->isChecked());
    mMenu->addAction(mPercentages);

    const QString units[] = {tr("&Auto"),    tr("&Weeks"),   tr("&Days"),
                             tr("&Hours"),   tr("&Minutes"), tr("&Seconds"),
                             tr("M&illiseconds")};
    mUnits->setExclusive(true);
    for (int i = 0; i < 7; ++i) {
        QAction *unit = new QAction(units[i], mUnits);
        unit->setCheckable(true);
        // The mode number is the list index plus one, from 1 for Auto to 7 for Milliseconds;
        // unitAction relies on the same order.
        unit->setData(i + 1);
        unit->setChecked(configured == i + 1);
        mMenu->addAction(unit);
        if (i == 0)
            mMenu->addSeparator();
        connect(unit, &QAction::triggered, this, &TimeDisplayModeActions::unitTriggered);
    }

    connect(mAction, &QAction::toggled, this,
            &TimeDisplayModeActions::timeDisplayModeButtonToggled);
    connect(mPercentages, &QAction::triggered, mAction, &QAction::toggle);
    connect(mMenu, &QMenu::aboutToShow, this, &TimeDisplayModeActions::aboutToShowMenu);
}

TimeDisplayModeActions::~TimeDisplayModeActions()
{
    // A menu with a parent is deleted by it, perhaps before this object; the QPointer is then
    // null.
    if (mMenu && !mMenu->parent())
        delete mMenu;
}

QAction *TimeDisplayModeActions::unitAction(int mode) const
{
    const QList<QAction *> units = mUnits->actions();
    return mode >= 1 && mode <= units.size() ? units.at(mode - 1) : nullptr;
}

TimeDisplayMode::Enum TimeDisplayModeActions::mode() const
{
    const int stored = mConfig->getTimeDisplayMode();
    return isMode(stored) ? TimeDisplayMode::Enum(stored) : TimeDisplayMode::Auto;
}

void TimeDisplayModeActions::setMetricsToolBar(QToolBar *toolBar)
{
    mMetricsToolBar = toolBar;
}

void TimeDisplayModeActions::timeDisplayModeButtonToggled(bool checked)
{
    TimeDisplayMode::Enum chosen = TimeDisplayMode::Percentage;
    if (checked) {
        QAction *unit = mUnits->checkedAction();
        // No unit is checked if percentages were configured at the start and no unit was picked
        // since. trigger() then checks Auto and runs this function again through unitTriggered, so
        // this call has nothing left to store.
        if (!unit) {
            // Checking the automatic unit comes back here with it.
            unitAction(TimeDisplayMode::Auto)->trigger();
            return;
        }
        chosen = TimeDisplayMode::Enum(unit->data().toInt());
    }
    // Against the stored value, so that one that is no mode is replaced.
    if (chosen == mConfig->getTimeDisplayMode())
        return;
    mConfig->setTimeDisplayMode(chosen);
    emit timeDisplayModeChanged(chosen);
}

void TimeDisplayModeActions::aboutToShowMenu()
{
    // Clicking the checkable entry flips its own mark too, so the mark is set from the action each
    // time the menu opens.
    mPercentages->setChecked(!mAction->isChecked());
    QWidget *button = mMetricsToolBar ? mMetricsToolBar->widgetForAction(mAction) : nullptr;
    mPercentages->setVisible(!button || !button->isVisible());
}

void TimeDisplayModeActions::unitTriggered()
{
    // Coming from percentages, this emits toggled, which stores and announces the unit, so the
    // call below finds it already stored and returns. If the action was on, nothing is emitted
    // here and the call below does the work.
    mAction->setChecked(true);
    timeDisplayModeButtonToggled(true);
}
