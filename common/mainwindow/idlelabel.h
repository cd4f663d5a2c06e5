#pragma once

#include <QLabel>
#include <QPointer>

class MainGUI;
class QStatusBar;

// The permanent status-bar label that says whether the back end is ready;
// during a session its tool tip lists the playing, busy and idle ranks.
class IdleLabel : public QLabel
{
    Q_OBJECT

public:
    IdleLabel(QWidget *parent, MainGUI *logic);

    // The label stands aside while the bar's message needs its room: a
    // message cut mid-word would lose what it says, the label only repeats
    // the version or the back end's state.
    void giveWayToMessagesOf(QStatusBar *bar);

    // The end of the room the bar writes its message in, as its widgets
    // stand (the bar draws the message from 6 px in to 2 px before its
    // first permanent widget shown, else to its size grip when it shows
    // one, else to 12 px short of its end), leaving out one widget when
    // given. The bar keeps these distances in its own code: neither its
    // style nor its layout gives them.
    static int messageEnd(const QStatusBar *bar, const QWidget *without = nullptr);
    // Where the bar's message begins.
    static constexpr int messageStart = 6;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hides or shows the label as the bar's current message needs.
    void fitBesideMessage();

    MainGUI *mLogic;
    QPointer<QStatusBar> mBar;
    // The label is hidden for the message, not by its owner.
    bool mGivingWay = false;
};
