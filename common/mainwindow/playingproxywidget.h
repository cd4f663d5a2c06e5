#pragma once

#include "common/mainwindow/featuredockwidget.h"

// Wraps a panel that only makes sense for a paused process (stack, local
// variables, registers): while the current process plays, has finished or
// none is selected, a message stands in its place.
class PlayingProxyWidget : public DisabledPanel
{
    Q_OBJECT

public:
    explicit PlayingProxyWidget(QWidget *parent = nullptr);

public slots:
    void currentProcessJustPlayed();
    void currentProcessStopped();
    void currentProcessFinished();
    void noCurrentProcess();
    void processChanged();
    void sessionTerminating();
    void sessionStartupComplete();
};
