#pragma once

#include "screenshots/screenshots.h"

class LUMMainGUI;

// The profiler's screenshot script: its scenes are its public slots, run in
// the order declared here. The scenes come with the profiler's views they
// show; until then "all" runs none and the run quits at once.
class LUMScreenshots : public Screenshots
{
    Q_OBJECT

public:
    LUMScreenshots(MainWindow *mainWindow, LUMMainGUI *gui, QObject *parent = nullptr);
    ~LUMScreenshots() override;

protected:
    // The same controller as the base's, as the profiler's type (null when
    // the logic is not the profiler's).
    LUMMainGUI *mLumGui;
};
