#include "debugger/control/kivmessagequeuesystem.h"

KIVMessageQueueSystem::KIVMessageQueueSystem()
    : Actor(nullptr)
{
}

KIVMessageQueueSystem::~KIVMessageQueueSystem() = default;

void KIVMessageQueueSystem::registerView(MessageQueueDialog *view)
{
    if (view && !mViews.contains(view))
        mViews.append(view);
}

void KIVMessageQueueSystem::clear()
{
    mLibraryFailed = false;
    mAllMessages.clear();
    mCommunicators.clear();
    mCommRanks.clear();
    emit clearViews();
}

void KIVMessageQueueSystem::setMessageQueueDllName(const QString &name)
{
    mMessageQueueDllName = name;
}
