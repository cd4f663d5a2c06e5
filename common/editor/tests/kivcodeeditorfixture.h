#pragma once

// What the debugger's editor tests share: a configuration store, a
// breakpoint session whose focused group is named "rank 3" and holds every
// new breakpoint, breakpoints added to the process-wide model and removed
// again, and source files in a temporary directory.

#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/kivcodeeditor.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/fakebreakpointsession.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>

// New breakpoints belong to the group "rank 3"; they are current while it is
// focused, and not once another group is.
struct RankFocus
{
    RankFocus() { session.setFocus(rank3, session.addProcess(3), FocusGroup); }
    void setCurrent(bool current)
    {
        if (current)
            session.setFocus(rank3, session.getVProcessByRank(3), FocusGroup);
        else
            session.setFocus(elsewhere, session.addProcess(7), FocusGroup);
    }
    FakeBreakpointSession session;
    VProcessGroup *rank3 = session.addGroup(QStringLiteral("rank 3"), CompactSet<int>(3));
    VProcessGroup *elsewhere = session.addGroup(QStringLiteral("elsewhere"), CompactSet<int>(7));
};

struct KIVEditorFixture
{
    KIVEditorFixture()
    {
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system")),
                                             dir.filePath(QStringLiteral("user")));
        Morphable::setCoreMode(false);
        Morphable::setGroupMode(false);
        Morphable::setFocusMode(FocusGroup);
    }
    ~KIVEditorFixture()
    {
        editors.clear();
        model.clear(false, true, SimpleBreakpoint::ALL);
        VProcessGroup::destroy();
        Morphable::setCoreMode(false);
    }

    QString writeFile(const QString &name, const QByteArray &contents)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(contents);
        return path;
    }

    static QByteArray lines(int count)
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += "int x" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
        return text;
    }

    KIVCodeEditor *open(const QString &path, EditorHost *gui = nullptr, bool runStaticCheck = false)
    {
        editors.push_back(std::make_unique<KIVCodeEditor>(
                gui, &model, debugPath(path), path, true, QString(),
                nullptr, false, nullptr, variables, checker, runStaticCheck));
        editors.back()->setAttribute(Qt::WA_DeleteOnClose, false);
        return editors.back().get();
    }

    // The debugger names the file by another path than the local one.
    static QString debugPath(const QString &localPath)
    {
        return QStringLiteral("/build/src/") + localPath.section(QLatin1Char('/'), -1);
    }

    Breakpoint *addBreakpoint(SimpleBreakpoint::Type type, const QString &file, int line,
                              bool enabled = true)
    {
        auto *breakpoint = new Breakpoint(file, line, QString(), QString(), type);
        breakpoint->setEnabled(enabled);
        model.addBreakpoint(breakpoint, false);
        return breakpoint;
    }

    QTemporaryDir dir;
    std::unique_ptr<KIVConfig> config;
    RankFocus focus;
    SourceFileChecker checker;
    QVector<QStringList> variables;
    // The main window's model; the editors show its breakpoints.
    BreakpointModel model;
    std::vector<std::unique_ptr<KIVCodeEditor>> editors;
};

inline QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

inline QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
