#pragma once

#include <QList>
#include <QMap>

// One process of a process-table snapshot, linked to its parent and children.
// The nodes belong to the ProcessTree that made them.
class ProcessNode
{
public:
    explicit ProcessNode(int pid);

    // Links this node to its parent's node, when the parent is in the table.
    void useMap(QMap<int, ProcessNode *> &nodes);
    void addChild(ProcessNode *child);

    int getPid() const { return mPid; }
    ProcessNode *getParent() const { return mParent; }
    QList<ProcessNode *> getChildren() const { return mChildren; }

private:
    int mPid;
    ProcessNode *mParent = nullptr;
    QList<ProcessNode *> mChildren;
};
