#pragma once

#include <QList>
#include <QMap>
#include <QString>

class ProcessNode;

// A snapshot of one process and all its descendants, taken from the system's
// process table. The pid list holds the descendants before their ancestors,
// the root last, so signalling in list order reaches children first.
class ProcessTree
{
public:
    ProcessTree();
    explicit ProcessTree(int rootPid);
    ~ProcessTree();

    ProcessTree(const ProcessTree &) = delete;
    ProcessTree &operator=(const ProcessTree &) = delete;

    // Takes a fresh snapshot of the process table and walks it from the root.
    // A root that is not in the table gives an empty tree.
    void setRootPid(int rootPid);
    // Signals every pid in list order; the caller's own process only when
    // raiseSelf is set, and then last of all.
    void sendSignal(int signal, bool raiseSelf) const;
    // Drops processes whose command line contains `name`, with their
    // descendants, from the pid list.
    void removeProcsMatchingName(const QString &name);
    QList<int> getPids() const { return mPids; }

    // The two walks: drop a node and its descendants from the pid list, and
    // add a node and its descendants to it.
    void remove(ProcessNode *node);
    void addToList(ProcessNode *node);

private:
    void clear();

    QList<int> mPids;
    QMap<int, ProcessNode *> mNodes; // every process of the snapshot, owned
};
