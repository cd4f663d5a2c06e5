#pragma once

#include "common/mainwindow/welcomepage.h"

// The debugger's start page: the shared welcome page without the
// profiler's buttons.
class KIVWelcomePage : public WelcomePage
{
    Q_OBJECT

public:
    KIVWelcomePage(MainGUI *gui, QWidget *parent = nullptr);
    ~KIVWelcomePage() override;
};
