#include "common/mainwindow/morphable.h"

#include <QList>

namespace {
// The modes are one per process and live on the GUI thread only.
struct Broadcast
{
    QList<Morphable *> views;
    ThreadsHidden threadsHidden = HideOpenMpControl;
    bool groupMode = true;
};

Broadcast &broadcast()
{
    static Broadcast b;
    return b;
}
} // namespace

Morphable::Morphable()
{
    broadcast().views.append(this);
}

Morphable::~Morphable()
{
    broadcast().views.removeAll(this);
}

ThreadsHidden Morphable::getThreadsHidden()
{
    return broadcast().threadsHidden;
}

void Morphable::setThreadsHidden(ThreadsHidden mode)
{
    Broadcast &b = broadcast();
    if (b.threadsHidden == mode)
        return;
    b.threadsHidden = mode;
    // A view may go away while another one reacts; walk a copy and skip the
    // views that left meanwhile.
    const QList<Morphable *> views = b.views;
    for (Morphable *view : views) {
        if (b.views.contains(view))
            view->threadsHiddenChanged(mode);
    }
}

bool Morphable::isGroupMode()
{
    return broadcast().groupMode;
}

void Morphable::setGroupMode(bool group)
{
    broadcast().groupMode = group;
}

void Morphable::threadsHiddenChanged(ThreadsHidden) { }
