#pragma once

#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// The requests behind the text tool tip's "Name:", "Type:" and "Value:"
// lines. Each is handed to the session with its request and deleted there.
// The widget and the process are guarded: an answer that arrives after the
// editor was closed or the process went does nothing.
class ToolTipAction : public Action
{
    Q_OBJECT

public:
    using Action::Action;

    // Whether an answer may still be shown: the mouse has not moved since
    // the request, the tool tip shown then is still up and the editor is
    // still there.
    bool stillWanted() const;
    void show() const;

    QPoint pos;
    QString text;
    QPointer<QWidget> widget;
    QRect rect;
    QString expression;
    QPointer<VProcess> process;
};

class WhatisAction : public ToolTipAction
{
    Q_OBJECT

public:
    using ToolTipAction::ToolTipAction;
    void execute(Command *command, Response *response) override;

    // Whether a value is asked for a type, in a file of the given kind.
    static bool wantsValue(const QString &type, int fileType);

    int fileType = 0;
};

class EvaluateAction : public ToolTipAction
{
    Q_OBJECT

public:
    using ToolTipAction::ToolTipAction;
    void execute(Command *command, Response *response) override;
};
