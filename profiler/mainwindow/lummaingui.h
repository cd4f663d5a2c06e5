#pragma once

#include "common/mainwindow/maingui.h"

// The profiler's main-window controller, built by the profiler tool on the
// single main window. The profiler never attaches to running processes, and
// a profile named on the command line is opened instead of offering a run.
class LUMMainGUI : public MainGUI
{
    Q_OBJECT

public:
    LUMMainGUI(MainWindow &window, const ArgParser *parser, QObject *parent = nullptr);
    ~LUMMainGUI() override;

    bool allowAttachOnStartup() override { return false; }

public slots:
    // The run dialog is offered only when no profile file was named as the
    // target.
    bool allowRunDialogOnStartup() override;
};
