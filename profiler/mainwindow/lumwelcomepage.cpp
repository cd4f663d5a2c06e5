#include "profiler/mainwindow/lumwelcomepage.h"

#include "gui-util/flatcommandlinkbutton.h"

LUMWelcomePage::LUMWelcomePage(MainGUI *gui, QWidget *parent) : WelcomePage(gui, parent)
{
    // Hidden rather than disabled, so that the page's own enabling of its
    // buttons never brings them back.
    for (FlatCommandLinkButton *button : {runButton, attachButton, coreButton, manualLaunchButton})
        button->hide();
}

LUMWelcomePage::~LUMWelcomePage() = default;
