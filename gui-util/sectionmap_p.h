#pragma once

#include "kivutilgui_global.h"

#include <QtGlobal>

// The hidden sections of a header, stored as maximal runs in a red-black
// tree keyed by the run's first section. Every node also carries the number
// of hidden sections in each of its subtrees, so that positions can be
// computed in one descent.

struct SectionMapNode
{
    SectionMapNode *left = nullptr;
    SectionMapNode *right = nullptr;
    SectionMapNode *parent = nullptr;
    quint32 colour = 0; // 0 red, 1 black
    qint64 count = 0;
    qint64 leftTotal = 0;
    qint64 rightTotal = 0;
    qint64 start = 0;

    // The last section of the run; never overflows for a valid run.
    qint64 last() const { return start + (count - 1); }
    bool contains(qint64 section) const { return section >= start && section <= last(); }
};

class KIVUTILGUI_EXPORT SectionMapPrivateBase
{
public:
    enum Colour : quint32 { Red = 0, Black = 1 };

    SectionMapNode *root = nullptr;

protected:
    void rotateLeft(SectionMapNode *x);
    void rotateRight(SectionMapNode *x);
    void rebalance(SectionMapNode *node);
    SectionMapNode *removeAndRebalance(SectionMapNode *node);

private:
    void transplant(SectionMapNode *from, SectionMapNode *to);
    void removeFixup(SectionMapNode *x, SectionMapNode *xParent);
};

class KIVUTILGUI_EXPORT SectionMapPrivate : public SectionMapPrivateBase
{
public:
    SectionMapPrivate() = default;
    ~SectionMapPrivate() { clear(); }
    Q_DISABLE_COPY(SectionMapPrivate)

    SectionMapNode *insertSingle(qint64 start, qint64 count);
    SectionMapNode *insert(SectionMapNode *parent, qint64 start, qint64 count);
    SectionMapNode *find(qint64 section, bool exact) const;
    // The run that holds the section, or null.
    SectionMapNode *lookup(qint64 section) const;
    // The run with the smallest start at or after the section, or null.
    SectionMapNode *lowerBound(qint64 section) const;
    // The node under which a new run starting at start is linked as a leaf.
    SectionMapNode *leafParent(qint64 start) const;
    static void fixParents(SectionMapNode *node, qint64 delta);
    void removeNode(SectionMapNode *node);
    void clear();
    static void clear(SectionMapNode *node);
};
