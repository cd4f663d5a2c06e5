#pragma once

#include "profiler/glyphs/timedisplaymode.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QToolBar>

class LUMConfig;
class QAction;
class QActionGroup;
class QWidget;

// The profiler window's choice between percentages and core times: the
// checkable "Time display mode" action with its menu of units, kept in step
// with the configured mode. Switching the action off stores the percentage
// mode; switching it on stores the checked unit (automatic when none is).
// Every change of the stored mode is announced once; a choice that leaves
// it as it was announces nothing.
class TimeDisplayModeActions : public QObject
{
    Q_OBJECT

public:
    // The menu's parent is the main window; without one this object owns
    // the menu.
    TimeDisplayModeActions(LUMConfig *config, QWidget *menuParent, QObject *parent = nullptr);
    ~TimeDisplayModeActions() override;

    QAction *action() const { return mAction; }
    QMenu *menu() const { return mMenu; }
    QAction *percentagesAction() const { return mPercentages; }
    // The menu entry of a unit mode (1 to 7); null for any other value.
    QAction *unitAction(int mode) const;

    // The configured mode; a stored value that is no mode counts as the
    // automatic unit, as the menu shows it.
    TimeDisplayMode::Enum mode() const;

    // The tool bar that may show the action's button: while it does, the
    // menu leaves out "&Percentages", which the button itself switches to.
    void setMetricsToolBar(QToolBar *toolBar);

public slots:
    // The action switched on or off; the unit entries call it with true.
    void timeDisplayModeButtonToggled(bool checked);

signals:
    void timeDisplayModeChanged(TimeDisplayMode::Enum mode);

private:
    void aboutToShowMenu();
    void unitTriggered();

    LUMConfig *mConfig;
    QAction *mAction;
    QPointer<QMenu> mMenu;
    QAction *mPercentages;
    QActionGroup *mUnits;
    QPointer<QToolBar> mMetricsToolBar;
};
