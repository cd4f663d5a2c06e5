#include "processtree.h"

#include "processnode.h"

#include "common/utils/procinfo.h"
#include "common/utils/syscalls.h"

#include <QSet>

#include <csignal>

ProcessNode::ProcessNode(int pid)
    : mPid(pid)
{
}

void ProcessNode::useMap(QMap<int, ProcessNode *> &nodes)
{
    const int parentPid = ProcInfo::getParent(mPid);
    ProcessNode *parent = parentPid == -1 ? nullptr : nodes.value(parentPid);
    if (!parent || parent == this)
        return;
    mParent = parent;
    parent->addChild(this);
}

void ProcessNode::addChild(ProcessNode *child)
{
    mChildren.append(child);
}

ProcessTree::ProcessTree() = default;

ProcessTree::ProcessTree(int rootPid)
{
    setRootPid(rootPid);
}

ProcessTree::~ProcessTree()
{
    clear();
}

void ProcessTree::clear()
{
    qDeleteAll(mNodes);
    mNodes.clear();
    mPids.clear();
}

void ProcessTree::setRootPid(int rootPid)
{
    clear();
    const QList<int> pids = ProcInfo::getList(0);
    for (int pid : pids) {
        if (!mNodes.contains(pid))
            mNodes.insert(pid, new ProcessNode(pid));
    }
    ProcessNode *root = nullptr;
    for (int pid : pids) {
        ProcessNode *node = mNodes.value(pid);
        node->useMap(mNodes);
        if (pid == rootPid)
            root = node;
    }
    if (root)
        addToList(root);
}

namespace {

// Visits the node and its descendants in pre-order, children in their order.
// Iterative, and guarded against the cycles that a process table read while
// pids are being reused could show.
template<typename F>
void walk(ProcessNode *node, F visit)
{
    QSet<const ProcessNode *> visited;
    QList<ProcessNode *> stack{node};
    while (!stack.isEmpty()) {
        ProcessNode *current = stack.takeLast();
        if (!current || visited.contains(current))
            continue;
        visited.insert(current);
        visit(current);
        const QList<ProcessNode *> children = current->getChildren();
        for (int i = children.size() - 1; i >= 0; --i)
            stack.append(children.at(i));
    }
}

} // namespace

// Each pid put in front, so the list is the reverse of the pre-order walk and
// the root comes last.
void ProcessTree::addToList(ProcessNode *node)
{
    walk(node, [this](const ProcessNode *current) { mPids.prepend(current->getPid()); });
}

void ProcessTree::remove(ProcessNode *node)
{
    walk(node, [this](const ProcessNode *current) { mPids.removeAll(current->getPid()); });
}

void ProcessTree::sendSignal(int signal, bool raiseSelf) const
{
    const int self = sc_getpid();
    bool selfListed = false;
    for (int pid : mPids) {
        if (pid == self) {
            selfListed = true;
            continue;
        }
        sc_kill(pid, signal);
    }
    if (selfListed && raiseSelf)
        ::raise(signal);
}

void ProcessTree::removeProcsMatchingName(const QString &name)
{
    // Every process of the snapshot, not only the tree's, so that a match
    // outside the tree can still take its descendants out of the list.
    for (auto it = mNodes.cbegin(); it != mNodes.cend(); ++it) {
        const QString processName = ProcInfo::getName(it.key());
        if (processName.contains(name))
            remove(it.value());
    }
}
