/*
 * Wraps one terminal view in a dialog and passes the terminal on to it. Both constructors run
 * init() first, because setTerminal() and terminal() go through the view that it creates. After
 * that the terminal's own signals drive the title.
 */
#include "terminalwindow.h"

#include "terminal.h"
#include "terminalwidget.h"

#include <QVBoxLayout>

TerminalWindow::TerminalWindow(QWidget *parent)
    : QDialog(parent)
{
    init();
}

TerminalWindow::TerminalWindow(Terminal *terminal, QWidget *parent)
    : QDialog(parent)
{
    init();
    setTerminal(terminal);
}

void TerminalWindow::init()
{
    // The dialog is the view's parent and so deletes it.
    view = new TerminalWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The dialog always has exactly the view's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TerminalWindow::setTerminal(Terminal *terminal)
{
    view->setTerminal(terminal);
    if (!terminal)
        return;
    // Unique: attaching a terminal again must not mark the title twice.
    connect(terminal, &Terminal::processStarted, this, &QWidget::setWindowTitle, Qt::UniqueConnection);
    connect(terminal, &Terminal::processFinished, this, &TerminalWindow::processFinished, Qt::UniqueConnection);
}

Terminal *TerminalWindow::terminal() const
{
    return view->terminal();
}

void TerminalWindow::processFinished()
{
    // Adds to the current title, so "make" becomes "make [finished]"; the next start replaces the
    // whole title.
    setWindowTitle(windowTitle() + QLatin1Char(' ') + tr("[finished]"));
}
