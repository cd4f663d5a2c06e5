/*
 * Keeps menu entries and docks in step. A click reaches the dock through toggleDock(), and
 * update() copies the dock's visibility back into the check mark. The guarded pointers turn null
 * when a dock is deleted, and both execute() and update() test for that.
 */
#include "common/mainwindow/toggleaction.h"

#include <QDockWidget>

namespace {

void toggleDock(QDockWidget *dock)
{
    dock->setVisible(!dock->isVisible());
    // A dock tabbed behind others comes to the front.
    if (dock->isVisible())
        dock->raise();
}

} // namespace

// Only a null text falls back to the window title; an empty but non-null text is kept.
ToggleAction::ToggleAction(QObject *parent, QDockWidget *dock, const QString &text, bool enabled)
    : QAction(text.isNull() && dock ? dock->windowTitle() : text, parent), mDock(dock)
{
    setCheckable(true);
    setChecked(dock && dock->isVisible());
    // triggered comes from user activation, not from setChecked(), so update() cannot toggle the
    // dock.
    connect(this, &QAction::triggered, this, &ToggleAction::execute);
    setEnabled(enabled);
}

ToggleAction::ToggleAction(QObject *parent, QDockWidget *dock, bool enabled)
    : ToggleAction(parent, dock, QString(), enabled)
{
}

void ToggleAction::update()
{
    setChecked(mDock && mDock->isVisible());
}

void ToggleAction::execute()
{
    if (mDock)
        toggleDock(mDock);
}

MultiWidgetToggleAction::MultiWidgetToggleAction(QObject *parent,
                                                 const QMap<QString, QDockWidget *> &docks,
                                                 const QString &defaultText, bool enabled)
    : QAction(parent), mDefaultText(defaultText)
{
    for (auto it = docks.cbegin(); it != docks.cend(); ++it)
        mDocks.insert(it.key(), it.value());
    connect(this, &QAction::triggered, this, &MultiWidgetToggleAction::execute);
    setCheckable(true);
    setEnabled(enabled);
    // Key order decides: with "A" hidden and "B" and "C" visible, "B" becomes current.
    for (auto it = docks.cbegin(); it != docks.cend(); ++it) {
        if (it.value() && it.value()->isVisible()) {
            mCurrent = it.value();
            setText(it.key());
            setChecked(true);
            return;
        }
    }
    setText(mDefaultText);
    setChecked(false);
}

void MultiWidgetToggleAction::switchTo(const QString &name)
{
    // operator[] adds a null entry for an unknown name, after which execute() does nothing.
    mCurrent = mDocks[name];
    setText(name);
}

void MultiWidgetToggleAction::update()
{
    if (isEnabled()) {
        setChecked(mCurrent && mCurrent->isVisible());
    } else {
        setText(mDefaultText);
        setChecked(false);
    }
}

void MultiWidgetToggleAction::execute()
{
    if (mCurrent)
        toggleDock(mCurrent);
}

NoMinSizeTextEdit::NoMinSizeTextEdit(QWidget *parent) : QPlainTextEdit(parent) { }
