#pragma once

#include "common/mainwindow/welcomepage.h"

// The profiler's start page: the shared welcome page without the buttons
// that only concern debugging (run, attach, core file, manual launch).
class LUMWelcomePage : public WelcomePage
{
    Q_OBJECT

public:
    LUMWelcomePage(MainGUI *gui, QWidget *parent = nullptr);
    ~LUMWelcomePage() override;
};
