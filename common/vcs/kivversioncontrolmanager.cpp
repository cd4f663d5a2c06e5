/*
 * Hands its arguments to version_control::Manager; these definitions add no behaviour of their
 * own.
 */
#include "kivversioncontrolmanager.h"

KIVVersionControlManager::KIVVersionControlManager(Portal *portal, QObject *parent,
                                                   QWidget *dialogParent)
    : version_control::Manager(portal, parent, dialogParent)
{
}

KIVVersionControlManager::~KIVVersionControlManager() = default;
