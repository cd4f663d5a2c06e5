#pragma once

#include "screenshots/screenshots.h"

class KIVMainGUI;

// The debugger's screenshot script: its scenes are its public slots, run in
// the order declared here. The scenes come with the debugger's windows they
// show; until then "all" runs none and the run quits at once.
class KIVScreenshots : public Screenshots
{
    Q_OBJECT

public:
    KIVScreenshots(MainWindow *mainWindow, KIVMainGUI *gui, QObject *parent = nullptr);
    ~KIVScreenshots() override;

protected:
    // The same controller as the base's, as the debugger's type (null when
    // the logic is not the debugger's).
    KIVMainGUI *mKivGui;
};
