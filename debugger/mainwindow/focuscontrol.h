#pragma once

#include "common/utils/focusmode.h"
#include "debugger/session/morphable.h"

#include <QWidget>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QRadioButton;

// The choice of what process control acts on, the current group, process
// or thread, as a row of radio buttons and as a submenu of checkable
// entries that always agree. It announces a choice that differs from the
// one shown last; showing the mode again announces nothing.
class FocusControlBase : public QWidget
{
    Q_OBJECT

public:
    explicit FocusControlBase(QWidget *parent = nullptr, const char *name = nullptr,
                              Qt::WindowFlags flags = {});
    ~FocusControlBase() override;

    // The submenu "&Focus On Current" added to the menu; its action.
    QAction *addTo(QMenu *menu);

    FocusMode focus() const { return mFocus; }

    // QWidget's keyboard-focus setters stay reachable beside the mode's.
    using QWidget::setFocus;

signals:
    void focusChanged(FocusMode focus);

public slots:
    virtual void setFocus(FocusMode focus);
    virtual void setThreadModeEnabled(bool on);
    virtual void showGroupOption(bool show);
    virtual void buttonClicked(QAction *action);
    virtual void nomenclatureChanged();
    virtual void buttonClicked(int id);

protected:
    QHBoxLayout *hboxLayout;
    QHBoxLayout *hboxLayout1;
    QLabel *textLabel1;
    QRadioButton *groupRadioButton;
    QRadioButton *processRadioButton;
    QRadioButton *threadRadioButton;
    QButtonGroup *invisibleButtonGroup;

    QMenu *mFocusMenu;
    QAction *mGroupAction;
    QAction *mProcessAction;
    QAction *mThreadAction;
    FocusMode mFocus = FocusGroup;
};

// The focus choice joined to the program-wide mode: the user's choice
// becomes the mode of every view, and a mode set anywhere shows here. The
// group choice shows only in group mode; the thread choice is offered only
// while the back end can step threads one by one.
class FocusControl : public FocusControlBase, public Morphable
{
    Q_OBJECT

public:
    explicit FocusControl(QWidget *parent = nullptr);
    ~FocusControl() override;

public slots:
    void changeFocus(FocusMode mode);

protected:
    void morphToGroup(bool groupMode) override;
    void morphToFocus(FocusMode mode) override;
    void morphToSchedulerLockingSupported(bool supported) override;
};
