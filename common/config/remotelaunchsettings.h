#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One saved way of reaching a remote host: where to log in (one host, or
// several separated by blanks for a login through intermediate hosts), where
// the suite is installed there, what to source first, which private key to
// use, and the keep-alive period of the link.
//
// The id tells settings apart within one run of the program only: it is
// never written to a file, a default-constructed setting takes the next
// value of ID (so the first id is 1), and copies keep the id of their source,
// which is how an edited copy finds its original again.
class RemoteLaunchSettings
{
public:
    // The keep-alive period offered (and off) until the user chooses one.
    static constexpr int DefaultKeepAliveInterval = -30;

    // The last id handed out; 0 at program start.
    static int ID;

    // Takes the next id. The first construction also registers the type and
    // its list with Qt's meta-type system under the names
    // "RemoteLaunchSettings" and "QList<RemoteLaunchSettings>".
    RemoteLaunchSettings();

    int id;
    QString name;
    QString host;
    QString path;
    QString privateKeyPath;
    QString script;
    QString config;
    bool localSourceFiles = false;
    bool proxyThroughLogin = false;
    // Seconds, signed: above 0 keep-alive messages are on with that period;
    // 0 or below they are off and the magnitude is the period offered when
    // they are switched on again.
    int keepAliveInterval = DefaultKeepAliveInterval;
};

Q_DECLARE_METATYPE(RemoteLaunchSettings)
Q_DECLARE_METATYPE(QList<RemoteLaunchSettings>)
