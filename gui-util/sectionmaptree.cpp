#include "sectionmap_p.h"

#include <limits>

// Red-black tree of hidden runs. Rotations and removal keep the subtree
// totals exact, so positions never need a walk over the runs.

void SectionMapPrivateBase::rotateLeft(SectionMapNode *x)
{
    SectionMapNode *y = x->right;
    x->right = y->left;
    if (y->left)
        y->left->parent = x;
    transplant(x, y);
    y->left = x;
    x->parent = y;
    const qint64 yLeft = y->leftTotal;
    x->rightTotal = yLeft;
    y->leftTotal = yLeft + x->leftTotal + x->count;
}

void SectionMapPrivateBase::rotateRight(SectionMapNode *x)
{
    SectionMapNode *y = x->left;
    x->left = y->right;
    if (y->right)
        y->right->parent = x;
    transplant(x, y);
    y->right = x;
    x->parent = y;
    const qint64 yRight = y->rightTotal;
    x->leftTotal = yRight;
    y->rightTotal = yRight + x->rightTotal + x->count;
}

// Puts `to` where `from` hangs in the tree (children are left alone).
void SectionMapPrivateBase::transplant(SectionMapNode *from, SectionMapNode *to)
{
    SectionMapNode *p = from->parent;
    if (!p)
        root = to;
    else if (p->left == from)
        p->left = to;
    else
        p->right = to;
    if (to)
        to->parent = p;
}

void SectionMapPrivateBase::rebalance(SectionMapNode *node)
{
    node->colour = Red;
    while (node != root && node->parent->colour == Red) {
        SectionMapNode *parent = node->parent;
        SectionMapNode *grand = parent->parent; // a red node is never the root
        if (parent == grand->left) {
            SectionMapNode *uncle = grand->right;
            if (uncle && uncle->colour == Red) {
                parent->colour = Black;
                uncle->colour = Black;
                grand->colour = Red;
                node = grand;
                continue;
            }
            if (node == parent->right) {
                node = parent;
                rotateLeft(node);
                parent = node->parent;
            }
            parent->colour = Black;
            grand->colour = Red;
            rotateRight(grand);
        } else {
            SectionMapNode *uncle = grand->left;
            if (uncle && uncle->colour == Red) {
                parent->colour = Black;
                uncle->colour = Black;
                grand->colour = Red;
                node = grand;
                continue;
            }
            if (node == parent->left) {
                node = parent;
                rotateRight(node);
                parent = node->parent;
            }
            parent->colour = Black;
            grand->colour = Red;
            rotateLeft(grand);
        }
    }
    root->colour = Black;
}

SectionMapNode *SectionMapPrivateBase::removeAndRebalance(SectionMapNode *z)
{
    SectionMapNode *x = nullptr;
    SectionMapNode *xParent = nullptr;
    quint32 removedColour = z->colour;

    if (!z->left || !z->right) {
        x = z->left ? z->left : z->right;
        xParent = z->parent;
        transplant(z, x);
    } else {
        SectionMapNode *s = z->right;
        while (s->left)
            s = s->left;
        removedColour = s->colour;
        x = s->right;
        if (s->parent == z) {
            xParent = s;
        } else {
            xParent = s->parent;
            // s leaves the left spine of z's right subtree.
            for (SectionMapNode *n = s->parent; n != z; n = n->parent)
                n->leftTotal -= s->count;
            transplant(s, x);
            s->right = z->right;
            s->right->parent = s;
            s->rightTotal = z->rightTotal - s->count;
        }
        transplant(z, s);
        s->left = z->left;
        s->left->parent = s;
        s->leftTotal = z->leftTotal;
        s->colour = z->colour;
    }
    if (removedColour == Black)
        removeFixup(x, xParent);
    z->left = z->right = z->parent = nullptr;
    z->leftTotal = z->rightTotal = 0;
    return z;
}

static inline quint32 colourOf(const SectionMapNode *n)
{
    return n ? n->colour : quint32(SectionMapPrivateBase::Black);
}

void SectionMapPrivateBase::removeFixup(SectionMapNode *x, SectionMapNode *xParent)
{
    while (x != root && colourOf(x) == Black) {
        if (x == xParent->left) {
            SectionMapNode *w = xParent->right;
            if (w->colour == Red) {
                w->colour = Black;
                xParent->colour = Red;
                rotateLeft(xParent);
                w = xParent->right;
            }
            if (colourOf(w->left) == Black && colourOf(w->right) == Black) {
                w->colour = Red;
                x = xParent;
                xParent = x->parent;
            } else {
                if (colourOf(w->right) == Black) {
                    w->left->colour = Black;
                    w->colour = Red;
                    rotateRight(w);
                    w = xParent->right;
                }
                w->colour = xParent->colour;
                xParent->colour = Black;
                w->right->colour = Black;
                rotateLeft(xParent);
                x = root;
            }
        } else {
            SectionMapNode *w = xParent->left;
            if (w->colour == Red) {
                w->colour = Black;
                xParent->colour = Red;
                rotateRight(xParent);
                w = xParent->left;
            }
            if (colourOf(w->right) == Black && colourOf(w->left) == Black) {
                w->colour = Red;
                x = xParent;
                xParent = x->parent;
            } else {
                if (colourOf(w->left) == Black) {
                    w->right->colour = Black;
                    w->colour = Red;
                    rotateLeft(w);
                    w = xParent->left;
                }
                w->colour = xParent->colour;
                xParent->colour = Black;
                w->left->colour = Black;
                rotateRight(xParent);
                x = root;
            }
        }
    }
    if (x)
        x->colour = Black;
}

void SectionMapPrivate::fixParents(SectionMapNode *node, qint64 delta)
{
    for (SectionMapNode *child = node, *p = node->parent; p; child = p, p = p->parent) {
        if (p->left == child)
            p->leftTotal += delta;
        else
            p->rightTotal += delta;
    }
}

SectionMapNode *SectionMapPrivate::lookup(qint64 section) const
{
    SectionMapNode *n = root;
    while (n) {
        if (n->start > section)
            n = n->left;
        else if (section <= n->last())
            return n;
        else
            n = n->right;
    }
    return nullptr;
}

SectionMapNode *SectionMapPrivate::lowerBound(qint64 section) const
{
    SectionMapNode *n = root;
    SectionMapNode *best = nullptr;
    while (n) {
        if (n->start >= section) {
            best = n;
            n = n->left;
        } else {
            n = n->right;
        }
    }
    return best;
}

SectionMapNode *SectionMapPrivate::leafParent(qint64 start) const
{
    SectionMapNode *n = root;
    SectionMapNode *parent = nullptr;
    while (n) {
        parent = n;
        n = start < n->start ? n->left : n->right;
    }
    return parent;
}

SectionMapNode *SectionMapPrivate::find(qint64 section, bool exact) const
{
    SectionMapNode *n = root;
    SectionMapNode *candidate = nullptr;
    SectionMapNode *visited = nullptr;
    while (n) {
        visited = n;
        if (n->start > section) {
            if (section != std::numeric_limits<qint64>::max() && n->start == section + 1)
                candidate = n;
            n = n->left;
        } else if (section <= n->last()) {
            return n;
        } else {
            if (n->last() == section - 1)
                candidate = n;
            n = n->right;
        }
    }
    if (exact)
        return nullptr;
    return candidate ? candidate : visited;
}

SectionMapNode *SectionMapPrivate::insert(SectionMapNode *parent, qint64 start, qint64 count)
{
    auto *node = new SectionMapNode;
    node->start = start;
    node->count = count;
    node->parent = parent;
    if (!parent)
        root = node;
    else if (start < parent->start)
        parent->left = node;
    else
        parent->right = node;
    fixParents(node, count);
    rebalance(node);
    return node;
}

void SectionMapPrivate::removeNode(SectionMapNode *node)
{
    fixParents(node, -node->count);
    delete removeAndRebalance(node);
}

// Adds the sections start .. start + count - 1, none of which is hidden yet,
// merging them with the runs that touch them on either side.
SectionMapNode *SectionMapPrivate::insertSingle(qint64 start, qint64 count)
{
    const qint64 last = start + (count - 1);
    SectionMapNode *before = start != std::numeric_limits<qint64>::min() ? lookup(start - 1) : nullptr;
    SectionMapNode *after = last != std::numeric_limits<qint64>::max() ? lookup(last + 1) : nullptr;

    if (after) {
        qint64 growth = after->start - start;
        after->start = start;
        if (before) {
            after->start = before->start;
            growth += before->count;
            removeNode(before);
        }
        after->count += growth;
        fixParents(after, growth);
        return after;
    }
    if (before) {
        before->count += count;
        fixParents(before, count);
        return before;
    }
    return insert(leafParent(start), start, count);
}

void SectionMapPrivate::clear()
{
    clear(root);
    root = nullptr;
}

void SectionMapPrivate::clear(SectionMapNode *node)
{
    while (node) {
        clear(node->right);
        SectionMapNode *left = node->left;
        delete node;
        node = left;
    }
}
