#include "debugger/control/kivmessagequeuesystem.h"

#include "debugger/control/messagequeuedialog.h"

KIVMessageQueueSystem::KIVMessageQueueSystem()
    : Actor(nullptr)
{
}

KIVMessageQueueSystem::~KIVMessageQueueSystem() = default;

void KIVMessageQueueSystem::registerView(MessageQueueDialog *view)
{
    if (!view || mViews.contains(view))
        return;
    mViews.append(view);
    connect(this, &KIVMessageQueueSystem::clearViews, view, &MessageQueueDialog::clear);
    // A view that goes first leaves the list.
    connect(view, &QObject::destroyed, this, [this, view] { mViews.removeAll(view); });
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
