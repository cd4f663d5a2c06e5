/*
 * Lets the shared page build itself completely, then hides three of its inherited buttons rather
 * than removing them.
 */
#include "debugger/mainwindow/kivwelcomepage.h"

#include "gui-util/flatcommandlinkbutton.h"

KIVWelcomePage::KIVWelcomePage(MainGUI *gui, QWidget *parent) : WelcomePage(gui, parent)
{
    for (FlatCommandLinkButton *button :
         {profileButton, loadProfileFileButton, compareProfileFilesButton})
        button->hide();
}

KIVWelcomePage::~KIVWelcomePage() = default;
