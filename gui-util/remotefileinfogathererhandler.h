#pragma once

#include "gui-util/kivutilgui_global.h"

class QObject;
class RemoteFileInfoGatherer;

// Process-wide factory of gatherers. The host program implements it and
// installs it with RemoteFileSystemModel::setRemoteFileInfoGathererHandler;
// the library never deletes it.
class KIVUTILGUI_EXPORT RemoteFileInfoGathererHandler
{
public:
    virtual ~RemoteFileInfoGathererHandler();
    // Returns a new, started gatherer whose Qt parent is `parent`.
    virtual RemoteFileInfoGatherer *createRemoteFileInfoGatherer(QObject *parent) = 0;
};
