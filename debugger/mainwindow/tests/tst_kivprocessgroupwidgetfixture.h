#pragma once

// The process groups panel over a session of n ranks on the scripted back
// end, with the read-only group "All" of every rank as row 0, the way the
// main window starts a session's panel.

#include "debugger/mainwindow/kivprocessgroupwidget.h"

#include "common/plist/plistrow.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <memory>

struct GroupPanelSession
{
    explicit GroupPanelSession(int processes = 8)
    {
        VProcess::setVProcessListener(&listener);
        Morphable::setFocusMode(FocusGroup);
        fixture = std::make_unique<SessionFixture>(processes);
        panel = std::make_unique<KIVProcessGroupWidget>(nullptr, "Process Groups");
        panel->resize(640, 320);
        panel->reset();
        panel->addGroup(QStringLiteral("All"), true);
        panel->addProcesses(QStringLiteral("All"), VProcess::getAllRanks());
    }
    ~GroupPanelSession()
    {
        panel.reset();
        VProcessGroup::destroy();
        fixture.reset();
        VProcess::setVProcessListener(nullptr);
        Morphable::setFocusMode(FocusGroup);
    }

    PListRow *row(const QString &name) const { return panel->getRow(name); }

    // The names of the rows, in order, each with its ranks ("All:0-7").
    QStringList rows() const
    {
        QStringList names;
        for (int i = 0; i < panel->getNumRows(); ++i) {
            const PListRow *row = panel->getRow(i);
            names << row->getName() + QLatin1Char(':') + row->getItems().toPaddedString(0);
        }
        return names;
    }

    // The same of the session's groups, which must follow the rows.
    static QStringList groups()
    {
        QStringList names;
        for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
            const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
            names << group->getName() + QLatin1Char(':') + group->getMemberRanks().toPaddedString(0);
        }
        return names;
    }

    // Opens the context menu as a right-click on the row (null: off every
    // row) and the process would, and gives the menu that popped up.
    QMenu *openMenu(PListRow *row, int process)
    {
        panel->displayMenu(row, process, QPoint(20, 20));
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    RecordingListener listener;
    std::unique_ptr<SessionFixture> fixture;
    std::unique_ptr<KIVProcessGroupWidget> panel;
};

// The entry of the menu with that text (a submenu's title counts), or null.
inline QAction *entry(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The texts of the menu's entries in order, separators as "-", disabled
// entries in brackets.
inline QStringList entries(QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << (action->isEnabled() ? action->text()
                                          : QLatin1Char('[') + action->text() + QLatin1Char(']'));
    }
    return texts;
}

// Closes the popup first, as a click on an entry does, then runs the entry.
inline void choose(QMenu *menu, QAction *action)
{
    menu->hide();
    action->trigger();
}
