#pragma once

#include <QObject>

// Switches the whole program between the local host and a remote one. For
// now only the question the settings ask of it: whether a remote host is
// the current one.
class RemoteLaunchManager : public QObject
{
    Q_OBJECT

public:
    // True when the process-wide portal reaches a remote host.
    static bool isAnyRemote();
};
