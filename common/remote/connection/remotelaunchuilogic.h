#pragma once

#include "common/launch/reverseconnectrequest.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class Portal;
class QMessageBox;

// The controller behind the welcome page's "connected to" box and behind
// reverse-connect requests. The box lists: Off, "Go back to" the carrier of
// a tunnel, Configure..., a separator (a null text) and the saved hosts, or,
// for a host reached by forwarding, a separator and that host. Requests
// reported by the current portal's session launcher are offered to the user
// one by one; the first accepted is forwarded through the remote launch
// manager, a rejected one has its file deleted.
class RemoteLaunchUiLogic : public QObject
{
    Q_OBJECT

public:
    enum Index {
        IndexOff = 0,
        IndexGoBack = 1,
        IndexConfigure = 2,
        IndexCurrent = 3,
        IndexFirstHost = 4,
        IndexEndOfHosts = 5
    };

    // How often waiting requests are offered again while a modal window
    // blocks the main window.
    static constexpr int BlockedRetryMs = 1000;

    explicit RemoteLaunchUiLogic(QObject *parent = nullptr);
    ~RemoteLaunchUiLogic() override;

    void setPortal(Portal *portal);
    void setReverseConnectEnabled(bool on);
    bool isReverseConnectEnabled() const { return mReverseConnectEnabled; }
    ReverseConnectRequestList pendingRequests() const { return mPendingRequests; }

    int index(Index kind) const { return mIndexes.value(kind, -1); }
    int currentItem() const { return index(IndexCurrent); }
    QStringList items() const { return mItems; }

    bool showReverseConnectRequest(ReverseConnectRequest &request);
    void configureMsgBox(QMessageBox &box, const ReverseConnectRequest &request);
    // What the box says of a request's error; empty for none or an unknown code.
    static QString errorText(const ReverseConnectRequest &request);

signals:
    void changed();
    void configureClicked();
    void launchAssistant(const QString &page);

public slots:
    void clicked(int itemIndex);
    void enableReverseConnect();
    void disableReverseConnect();
    void onReverseConnectionsAvailable(const ReverseConnectRequestList &requests);
    void showReverseConnectRequests();
    void update();

private:
    bool mReverseConnectEnabled = false;
    ReverseConnectRequestList mPendingRequests;
    Portal *mPortal = nullptr;
    QStringList mItems;
    QMap<Index, int> mIndexes;
};
