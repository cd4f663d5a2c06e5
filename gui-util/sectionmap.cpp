#include "sectionmap.h"

#include <limits>

void SectionMap::hideSection(qint64 section)
{
    if (!d.lookup(section))
        d.insertSingle(section, 1);
}

void SectionMap::hideSections(qint64 first, qint64 last)
{
    if (last < first)
        return;
    // A run holds at most the largest count; wider spans are cut there.
    if (quint64(last) - quint64(first) >= quint64(std::numeric_limits<qint64>::max()))
        last = first + (std::numeric_limits<qint64>::max() - 1);
    showSections(first, last);
    d.insertSingle(first, last - first + 1);
}

void SectionMap::showSection(qint64 section)
{
    showSections(section, section);
}

// Works run by run: a run inside the span goes at once, the runs at the two
// ends are cut, and a span strictly inside one run splits it.
void SectionMap::showSections(qint64 first, qint64 last)
{
    if (last < first)
        return;
    if (SectionMapNode *r = d.lookup(first); r && r->start < first) {
        const qint64 rLast = r->last();
        const qint64 kept = first - r->start;
        SectionMapPrivate::fixParents(r, kept - r->count);
        r->count = kept;
        if (rLast > last) {
            d.insert(d.leafParent(last + 1), last + 1, rLast - last);
            return;
        }
    }
    while (SectionMapNode *n = d.lowerBound(first)) {
        if (n->start > last)
            break;
        if (n->last() <= last) {
            d.removeNode(n);
            continue;
        }
        const qint64 cut = last - n->start + 1;
        n->start = last + 1;
        n->count -= cut;
        SectionMapPrivate::fixParents(n, -cut);
        break;
    }
}

bool SectionMap::isSectionHidden(qint64 section) const
{
    return d.lookup(section) != nullptr;
}

bool SectionMap::isSectionHidden(qint64 first, qint64 last) const
{
    const SectionMapNode *r = d.lookup(first);
    return r && last <= r->last();
}

qint64 SectionMap::sectionPos(qint64 section) const
{
    qint64 hidden = 0;
    const SectionMapNode *n = d.root;
    while (n) {
        if (n->start > section) {
            n = n->left;
        } else if (section <= n->last()) {
            return n->start - n->leftTotal - hidden;
        } else {
            hidden += n->leftTotal + n->count;
            n = n->right;
        }
    }
    return section - hidden;
}

qint64 SectionMap::sectionAt(qint64 position) const
{
    qint64 hidden = 0;
    const SectionMapNode *n = d.root;
    while (n) {
        const qint64 visual = n->start - hidden - n->leftTotal;
        if (visual > position) {
            n = n->left;
        } else {
            hidden += n->leftTotal + n->count;
            n = n->right;
        }
    }
    if (hidden > 0 && position > std::numeric_limits<qint64>::max() - hidden)
        return std::numeric_limits<qint64>::max();
    return position + hidden;
}

void SectionMap::clear()
{
    d.clear();
}
