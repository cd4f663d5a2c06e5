#pragma once

#include <QLabel>

class MainGUI;

// The permanent status-bar label that says whether the back end is ready;
// during a session its tool tip lists the playing, busy and idle ranks.
class IdleLabel : public QLabel
{
    Q_OBJECT

public:
    IdleLabel(QWidget *parent, MainGUI *logic);

protected:
    bool event(QEvent *event) override;

private:
    MainGUI *mLogic;
};
