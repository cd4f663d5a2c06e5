#include "kivversioncontrolmanager.h"

KIVVersionControlManager::KIVVersionControlManager(QObject *parent)
    : version_control::Manager(parent)
{
}

KIVVersionControlManager::~KIVVersionControlManager() = default;
