#pragma once

#include <QMessageBox>

class QLabel;
class QScrollArea;
class QShowEvent;
class QWidget;

// The box that names the hosts a scan could not read. Its text is the whole
// message: the paragraph that names the hosts, then the advice. For several
// hosts that paragraph scrolls in an area of its own above their count, as
// tall as the screen leaves beside the advice and the buttons, so that a
// long list never pushes them off the screen.
class FailedHostsBox : public QMessageBox
{
    Q_OBJECT

public:
    FailedHostsBox(const QString &hostsParagraph, const QString &advice, int hostCount);

    // Null for a single host.
    QScrollArea *hostsArea() const { return mArea; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToScreen();

    QWidget *mBody = nullptr;
    QScrollArea *mArea = nullptr;
    QLabel *mHosts = nullptr;
};
