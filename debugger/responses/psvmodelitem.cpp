#include "psvmodelitem.h"

#include "common/protocol/response.h"
#include "common/utils/decimaltext.h"
#include "platform/kiv-util/internstringcache.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// Below this many children a linear search is as quick as the index.
constexpr int IndexThreshold = 8;

uint childKey(const Position &position)
{
    return qHash(position.function) ^ qHash(position.line) ^ (qHash(position.column) << 1);
}

} // namespace

const QString PSVModelItem::XML_NODE = QStringLiteral("node");
const QString PSVModelItem::XML_FUNCTION = QStringLiteral("function");
const QString PSVModelItem::XML_FILE = QStringLiteral("file");
const QString PSVModelItem::XML_LINE = QStringLiteral("line");
const QString PSVModelItem::XML_ADDRESS = QStringLiteral("address");
const QString PSVModelItem::XML_IGNORE_ADDRESS = QStringLiteral("merge_ignores_address");

struct PSVModelItem::MergeStep
{
    PSVModelItem *target;
    const PSVModelItem *source;
};

PSVModelItem::PSVModelItem() = default;

PSVModelItem::PSVModelItem(const Position &position)
    : m_position(position)
{
}

PSVModelItem::PSVModelItem(PSVModelItem *parent)
{
    if (parent)
        parent->addChild(this);
}

PSVModelItem::PSVModelItem(PSVModelItem *parent, const Position &position)
    : m_position(position)
{
    if (parent)
        parent->addChild(this);
}

PSVModelItem::PSVModelItem(const PSVModelItem &other)
    : SaxHandler(other)
    , m_position(other.m_position)
{
    copyChildrenFrom(other);
}

PSVModelItem::PSVModelItem(const PSVModelItem &other, Shallow)
    : SaxHandler(other)
    , m_position(other.m_position)
{
}

PSVModelItem *PSVModelItem::cloneShallow() const
{
    return new PSVModelItem(*this, Shallow());
}

void PSVModelItem::copyChildrenFrom(const PSVModelItem &source)
{
    QVector<std::pair<const PSVModelItem *, PSVModelItem *>> work;
    work.append({&source, this});
    while (!work.isEmpty()) {
        const auto step = work.takeLast();
        for (const PSVModelItem *child : step.first->m_children) {
            PSVModelItem *copy = step.second->addChild(child->cloneShallow());
            if (!child->m_children.isEmpty())
                work.append({child, copy});
        }
    }
}

PSVModelItem::~PSVModelItem()
{
    // Most nodes die childless: their parent's clear took the children.
    if (!m_children.isEmpty())
        clear();
}

namespace {

// Keeps nodes to be freed later. Freeing must not fail for want of memory
// (a destructor that throws ends the program): without room in the list,
// each node goes at once, its subtree with it.
template<typename Nodes> void freeLater(std::vector<PSVModelItem *> &doomed, const Nodes &nodes)
{
    try {
        doomed.insert(doomed.end(), nodes.begin() + 1, nodes.end());
    } catch (const std::bad_alloc &) {
        for (auto it = nodes.begin() + 1; it != nodes.end(); ++it)
            delete *it;
    }
}

} // namespace

void PSVModelItem::clear()
{
    // Children are taken out of their parents before they are destroyed, so
    // no destructor below has anything left to walk. A chain is followed
    // down directly; only the other children of wider nodes wait in the
    // list.
    if (m_children.isEmpty()) {
        // As a rule there is nothing to clear: the index goes with the
        // children.
        if (ChildIndex *index = m_children.index())
            index->clear();
        return;
    }
    // The index goes with the list.
    std::vector<PSVModelItem *> doomed;
    const ChildList top = std::move(m_children);
    PSVModelItem *node = top.at(0);
    if (top.size() > 1)
        freeLater(doomed, top);
    while (true) {
        PSVModelItem *next = nullptr;
        if (!node->m_children.isEmpty()) {
            // The node's index dies with it.
            const ChildList below = std::move(node->m_children);
            next = below.at(0);
            if (below.size() > 1)
                freeLater(doomed, below);
            // Read while this node is freed: the nodes of a tree are
            // separate allocations, mostly not in the cache.
            __builtin_prefetch(next);
        }
        delete node;
        if (next) {
            node = next;
        } else if (!doomed.empty()) {
            node = doomed.back();
            doomed.pop_back();
        } else {
            return;
        }
    }
}

PSVModelItem *PSVModelItem::addChild(PSVModelItem *child)
{
    m_children.append(child);
    child->m_parent = this;
    indexChild(child);
    return child;
}

void PSVModelItem::setPosition(const Position &position)
{
    const Position oldPosition = m_position;
    m_position = position;
    if (m_parent)
        m_parent->rekeyChild(this, oldPosition);
}

void PSVModelItem::removeChild(PSVModelItem *child)
{
    const int index = m_children.indexOf(child);
    if (index < 0)
        return;
    m_children.removeAt(index);
    unindexChild(child);
}

void PSVModelItem::detach()
{
    if (!m_parent)
        return;
    m_parent->removeChild(this);
    m_parent = nullptr;
}

QList<PSVModelItem *> PSVModelItem::takeChildren()
{
    const QList<PSVModelItem *> taken = m_children.toList();
    m_children = ChildList();
    for (PSVModelItem *child : qAsConst(taken))
        child->m_parent = nullptr;
    return taken;
}

void PSVModelItem::indexChild(PSVModelItem *child)
{
    // The index is made by the first search that needs it (a pass that
    // only rebuilds a child list, such as a sort, never pays for it) and
    // kept up to date from then on.
    if (!m_children.hasIndex())
        return;
    (*m_children.index())[childKey(child->m_position)].append(child);
}

void PSVModelItem::rekeyChild(PSVModelItem *child, const Position &oldPosition)
{
    if (!m_children.hasIndex())
        return;
    const uint oldKey = childKey(oldPosition);
    const uint newKey = childKey(child->m_position);
    if (oldKey == newKey)
        return;
    ChildIndex &index = *m_children.index();
    auto old = index.find(oldKey);
    if (old != index.end()) {
        old->removeOne(child);
        if (old->isEmpty())
            index.erase(old);
    }
    // Each bucket keeps child order, so that the first match is found first.
    QVector<PSVModelItem *> &bucket = index[newKey];
    if (child == m_children.last()) {
        bucket.append(child);
        return;
    }
    const int place = m_children.indexOf(child);
    auto it = std::find_if(bucket.begin(), bucket.end(), [&](PSVModelItem *other) {
        return m_children.indexOf(other) > place;
    });
    bucket.insert(it, child);
}

void PSVModelItem::unindexChild(PSVModelItem *child)
{
    if (!m_children.hasIndex())
        return;
    ChildIndex &index = *m_children.index();
    auto it = index.find(childKey(child->m_position));
    if (it == index.end())
        return;
    it->removeOne(child);
    if (it->isEmpty())
        index.erase(it);
}

bool PSVModelItem::matches(const PSVModelItem *child, const Position &position) const
{
    const Position &p = child->m_position;
    if (p.line != position.line || p.column != position.column)
        return false;
    // Names are interned, so equal ones share their text as a rule.
    if (!p.function.isSharedWith(position.function) && p.function != position.function)
        return false;
    if (!p.file.toString().isSharedWith(position.file.toString())
        && !PathString::fileNamesEqual(p.file, position.file))
        return false;
    if (!m_mergeIgnoresAddress && p.address != 0 && position.address != 0)
        return p.address == position.address;
    return true;
}

PSVModelItem *PSVModelItem::findChild(const Position &position) const
{
    if (m_children.size() >= IndexThreshold && !m_children.hasIndex()) {
        // First search past the threshold: index everything there is, in
        // child order. Nodes are built and searched by one thread, and the
        // index is no part of the node's value. A list this long is an
        // array, which holds the index.
        ChildIndex &index = *m_children.index();
        for (PSVModelItem *c : m_children)
            index[childKey(c->m_position)].append(c);
    }
    if (m_children.hasIndex()) {
        const ChildIndex &index = *m_children.index();
        const auto it = index.constFind(childKey(position));
        if (it == index.constEnd())
            return nullptr;
        for (PSVModelItem *child : *it) {
            if (matches(child, position))
                return child;
        }
        return nullptr;
    }
    for (PSVModelItem *child : m_children) {
        if (matches(child, position))
            return child;
    }
    return nullptr;
}

QList<Position> PSVModelItem::stack() const
{
    QList<Position> positions;
    for (const PSVModelItem *node = this; node->m_parent; node = node->m_parent)
        positions.append(node->m_position);
    return positions;
}

PSVModelItem *PSVModelItem::clone() const
{
    return new PSVModelItem(*this);
}

PSVModelItem *PSVModelItem::constructChild()
{
    return new PSVModelItem(this);
}

void PSVModelItem::writeExtraXml(QXmlStreamWriter &) const
{
}

bool PSVModelItem::readExtraXml(QXmlStreamReader &, QString *)
{
    return true;
}

void PSVModelItem::extraMergePSVModelItem(const PSVModelItem &, void *)
{
}

void PSVModelItem::addPSVModelItem(PSVModelItem *item, void *context)
{
    m_mergeIgnoresAddress = m_mergeIgnoresAddress && item->m_mergeIgnoresAddress;
    if (PSVModelItem *match = findChild(item->m_position)) {
        match->mergePSVModelItem(*item, context);
        return;
    }
    item->detach();
    addChild(item);
}

void PSVModelItem::mergeOneNode(const PSVModelItem &other, void *context,
                                QVector<MergeStep> &work)
{
    extraMergePSVModelItem(other, context);
    // Children without a match move here, out of the other's list.
    const QList<PSVModelItem *> snapshot = other.m_children.toList();
    const int firstPending = work.size();
    for (PSVModelItem *item : snapshot) {
        m_mergeIgnoresAddress = m_mergeIgnoresAddress && item->m_mergeIgnoresAddress;
        if (PSVModelItem *match = findChild(item->m_position)) {
            work.append(MergeStep{match, item});
        } else {
            item->detach();
            addChild(item);
        }
    }
    // The work list is taken from its end: reversing this node's share keeps
    // the order in which the children are merged.
    std::reverse(work.begin() + firstPending, work.end());
}

void PSVModelItem::mergePSVModelItem(const PSVModelItem &other, void *context)
{
    QVector<MergeStep> work;
    work.append(MergeStep{this, &other});
    while (!work.isEmpty()) {
        const MergeStep step = work.takeLast();
        step.target->mergeOneNode(*step.source, context, work);
    }
}

void PSVModelItem::writeXml(QXmlStreamWriter &writer) const
{
    // Each entry is a node whose start tag is open, with the index of the
    // next child to write.
    QVector<std::pair<const PSVModelItem *, int>> open;
    const auto begin = [&writer](const PSVModelItem *node) {
        if (node->m_parent) {
            const Position &p = node->m_position;
            if (!p.function.isEmpty())
                writer.writeAttribute(XML_FUNCTION, p.function);
            if (!p.file.isEmpty())
                writer.writeAttribute(XML_FILE, p.file);
            if (p.line > 0)
                writer.writeAttribute(XML_LINE, QString::number(p.line));
            if (p.address != 0)
                writer.writeAttribute(XML_ADDRESS, QString::number(p.address));
            if (!node->m_mergeIgnoresAddress)
                writer.writeAttribute(XML_IGNORE_ADDRESS, QStringLiteral("no"));
        }
        node->writeExtraXml(writer);
    };
    begin(this);
    open.append(std::make_pair(this, 0));
    while (!open.isEmpty()) {
        auto &top = open.last();
        if (top.second >= top.first->m_children.size()) {
            open.removeLast();
            if (!open.isEmpty())
                writer.writeEndElement();
            continue;
        }
        const PSVModelItem *child = top.first->m_children.at(top.second++);
        writer.writeStartElement(XML_NODE);
        begin(child);
        open.append({child, 0});
    }
}

void PSVModelItem::readXmlStreamAttributes(const QXmlStreamAttributes &attributes)
{
    readAttributes(attributes);
}

void PSVModelItem::readPlainAttributes(const PlainMarkupTokens::Attributes &attributes)
{
    readAttributes(attributes);
}

template<typename Attributes>
void PSVModelItem::readAttributes(const Attributes &attributes)
{
    const Position oldPosition = m_position;
    m_position = Position();
    const QStringRef function = attributes.value(XML_FUNCTION);
    if (!function.isEmpty())
        m_position.function = InternStringCache::intern(QStringView(function));
    const QStringRef file = attributes.value(XML_FILE);
    if (!file.isEmpty())
        m_position.file = InternStringCache::intern(QStringView(file));
    const QStringRef line = attributes.value(XML_LINE);
    if (!line.isEmpty())
        m_position.line = decimaltext::toInt(line);
    if (attributes.hasAttribute(XML_ADDRESS))
        m_position.address = decimaltext::toULongLong(attributes.value(XML_ADDRESS));
    if (attributes.hasAttribute(XML_IGNORE_ADDRESS))
        m_mergeIgnoresAddress = attributes.value(XML_IGNORE_ADDRESS) == QLatin1String("yes");
    if (m_parent)
        m_parent->rekeyChild(this, oldPosition);
}

bool PSVModelItem::readXml(QXmlStreamReader &reader, QString *errorText)
{
    readXmlStreamAttributes(reader.attributes());
    // The nodes whose elements are open, this one first. Any end tag closes
    // the innermost: an extra element accepted without being read ends the
    // node it stands in, as a node reading itself would.
    QVector<PSVModelItem *> open;
    open.append(this);
    while (!open.isEmpty()) {
        PSVModelItem *current = open.last();
        if (!Response::readNextStartElement(reader)) {
            open.removeLast();
            continue;
        }
        bool ok = true;
        if (reader.name() == XML_NODE) {
            PSVModelItem *child = current->constructChild();
            child->readXmlStreamAttributes(reader.attributes());
            open.append(child);
            continue;
        }
        ok = current->readExtraXml(reader, errorText);
        if (ok)
            continue;
        if (open.size() > 1) {
            // The failure travels up: the child of this node that holds it
            // goes, with everything read below it.
            if (errorText && errorText->isNull())
                *errorText = tr("failed to read child node element");
            PSVModelItem *failed = open.at(1);
            failed->detach();
            delete failed;
        }
        return false;
    }
    return true;
}

bool PSVModelItem::readPlainChildren(PlainMarkupTokens &tokens)
{
    const int kept = m_children.size();
    // The nodes whose elements are open, this one first.
    QVector<PSVModelItem *> open;
    open.append(this);
    bool ok = true;
    while (ok && !open.isEmpty()) {
        switch (tokens.nextChild()) {
        case PlainMarkupTokens::ChildStep::End:
            open.removeLast();
            break;
        case PlainMarkupTokens::ChildStep::Child:
            if (tokens.qualifiedName() == XML_NODE) {
                PSVModelItem *child = open.last()->constructChild();
                child->readPlainAttributes(tokens.plainAttributes());
                open.append(child);
            } else {
                ok = false;
            }
            break;
        case PlainMarkupTokens::ChildStep::Error:
            ok = false;
            break;
        }
    }
    if (!ok) {
        while (m_children.size() > kept) {
            PSVModelItem *added = m_children.last();
            added->detach();
            delete added;
        }
    }
    return ok;
}
