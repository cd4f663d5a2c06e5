/*
 * Wraps a ThreadGroupWidget in a dock and connects it to the main window's signals. Changes of
 * process, thread or stack make the panel rebuild its row, play, stop and end only alter the items
 * it has, and a click on a thread travels back to the gui as changeThread. The panel reports a
 * changed height through sizesChanged, which autoResize turns into limits for the dock.
 */
#include "debugger/mainwindow/threaddockwindow.h"

#include "common/config/nomenclature.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/singleton.h"
#include "debugger/mainwindow/threadgroupwidget.h"

#include <QCoreApplication>
#include <QLayout>

ThreadDockWindow::ThreadDockWindow(MainGUI *gui, QWidget *parent)
    : QDockWidget(parent)
    , m_gui(gui)
    , m_widget(new ThreadGroupWidget(this))
{
    setObjectName(QStringLiteral("Thread DockWindow"));
    setWindowTitle(tr("Threads"));
    setFeatures(QDockWidget::DockWidgetClosable);
    // No title bar is drawn.
    setTitleBarWidget(new QWidget(this));
    setWidget(m_widget);

    connect(m_widget, &ThreadGroupWidget::sizesChanged, this, &ThreadDockWindow::autoResize);
    // Without a gui the dock still works as a widget, but nothing here refills the row on process
    // events and clicks on threads lead nowhere.
    if (gui) {
        connect(gui, &MainGUI::stackChanged, m_widget,
                &ThreadGroupWidget::populateWithCurrentThreads);
        connect(gui, &MainGUI::threadChanged, m_widget,
                &ThreadGroupWidget::populateWithCurrentThreads);
        connect(gui, &MainGUI::processChanged, m_widget,
                &ThreadGroupWidget::populateWithCurrentThreads);
        connect(gui, &MainGUI::processChanged, m_widget, &ThreadGroupWidget::relabelMainRow);
        connect(gui, &MainGUI::currentProcessJustPlayed, m_widget,
                &ThreadGroupWidget::processPlayed);
        connect(gui, &MainGUI::currentProcessStopped, m_widget, &ThreadGroupWidget::processStopped);
        connect(gui, &MainGUI::currentProcessFinished, m_widget,
                &ThreadGroupWidget::processFinished);
        connect(m_widget, &ThreadGroupWidget::threadClicked, gui, &MainGUI::changeThread);
    }
    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &ThreadDockWindow::nomenclatureChanged);
    // The signal reports later changes only, so the first title is set by hand.
    nomenclatureChanged();
    init();
}

ThreadDockWindow::~ThreadDockWindow() = default;

void ThreadDockWindow::nomenclatureChanged()
{
    setWindowTitle(Nomenclature::thread(true, true, false, true));
}

void ThreadDockWindow::clearThreads()
{
    m_widget->clearThreads();
}

void ThreadDockWindow::reset()
{
    m_widget->reset();
}

void ThreadDockWindow::morphToGroup(bool group)
{
    m_widget->useProcessRankInLabel(group);
}

void ThreadDockWindow::morphToFocus(FocusMode mode)
{
    // A dock made without a gui falls back on the global window.
    MainWindow &window = m_gui ? m_gui->mainWindow() : *MainWindow::getWindow();
    if (mode == FocusProcess || mode == FocusThread) {
        window.setDockWidgetVisible(this, true);
        m_widget->setFocusOnThreadView(mode == FocusThread);
    } else {
        window.setDockWidgetVisible(this, false);
    }
}

void ThreadDockWindow::morphToThreadsHidden(ThreadsHidden)
{
    // Rebuilding the row asks the process again which threads are visible, so the new mode need
    // not be passed on.
    m_widget->populateWithCurrentThreads();
}

void ThreadDockWindow::autoResize()
{
    const QMargins margins = contentsMargins();
    const int m = margins.top() + margins.bottom();
    const int wanted = m_widget->sizeHint().height() + m;
    if (height() < wanted) {
        // Raising the minimum forces the layout to grow the dock. With a height of 40 and 60
        // wanted, the minimum is 60 while the layout runs, then drops below to what the panel
        // really needs, so the dock can be made smaller again.
        setMinimumHeight(wanted);
        // Laid out now, so that the dock is that high before the next paint;
        // a hidden dock (the welcome page's window) is laid out as it shows.
        QWidget *parent = isVisible() ? parentWidget() : nullptr;
        if (parent) {
            if (QLayout *layout = parent->layout())
                layout->activate();
            // The layout has just been activated, so a request still waiting in the queue would
            // only repeat that work.
            QCoreApplication::removePostedEvents(parent, QEvent::LayoutRequest);
        }
    }
    setMinimumHeight(m_widget->minimumSizeHint().height() + m);
    setMaximumHeight(m_widget->maximumSizeHint().height() + m);
    setMaximumWidth(QWIDGETSIZE_MAX);
}
