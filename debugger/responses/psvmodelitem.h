#pragma once

#include "common/protocol/markuptokens.h"
#include "common/protocol/saxhandler.h"
#include "common/utils/position.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QVector>

#include <algorithm>
#include <new>
#include <utility>

class QXmlStreamReader;
class QXmlStreamWriter;

// A node of a parallel stack tree: the root stands for the whole set of
// threads, each child is a frame called from its parent's frame. Frames that
// match (function, file, line, column, and the address when the parent
// compares addresses) share one node under one parent.
//
// The tree is written into an element the caller has opened; the root adds
// only what writeExtraXml gives, every other node is one nested element:
//   <node function=".." file=".." line="12" address="4195792"
//         merge_ignores_address="no" ...extra attributes...>
//     ...extra elements...  <node>..</node>*
//   </node>
// "line" only above 0, "address" only when not 0, "merge_ignores_address"
// only when the node compares addresses.
//
// Trees are as deep as the stacks of the debugged program, so every whole-tree
// walk here (read, write, merge, copy, clear, destroy) keeps its own work list
// instead of recursing.
class PSVModelItem : public SaxHandler
{
    Q_DECLARE_TR_FUNCTIONS(PSVModelItem)

public:
    static const QString XML_NODE;
    static const QString XML_FUNCTION;
    static const QString XML_FILE;
    static const QString XML_LINE;
    static const QString XML_ADDRESS;
    static const QString XML_IGNORE_ADDRESS;

    PSVModelItem();
    explicit PSVModelItem(const Position &position);
    explicit PSVModelItem(PSVModelItem *parent);
    PSVModelItem(PSVModelItem *parent, const Position &position);
    // The position and a deep copy of the children; the copy has no parent
    // and ignores addresses.
    PSVModelItem(const PSVModelItem &other);
    PSVModelItem &operator=(const PSVModelItem &) = delete;
    // Destroys the children; a node that still has a parent is detached by
    // whoever destroys it.
    ~PSVModelItem() override;

    virtual void writeXml(QXmlStreamWriter &writer) const;
    // Reads the node's attributes and its subtree up to and including the
    // end tag of the element the reader stands on.
    virtual bool readXml(QXmlStreamReader &reader, QString *errorText);
    virtual void readXmlStreamAttributes(const QXmlStreamAttributes &attributes);
    // The same from a plain start tag, without building the attributes
    // (see PlainMarkupTokens); a class that reads attributes overrides both.
    virtual void readPlainAttributes(const PlainMarkupTokens::Attributes &attributes);
    // The children readXml reads, in the plain form (see PlainMarkupTokens):
    // the tokens stand on the start tag of this node's element and are left
    // past its end tag; the node's own attributes are the caller's. False,
    // with the children as they were, for a text that holds anything but
    // "node" elements: that is left to readXml and its extra elements.
    bool readPlainChildren(PlainMarkupTokens &tokens);
    // Merges the other subtree into this node. The other tree gives up its
    // children that find no match; the caller destroys what is left of it.
    virtual void mergePSVModelItem(const PSVModelItem &other, void *context);
    virtual PSVModelItem *clone() const;
    virtual bool isPlainPSVModelItem() const { return true; }
    // An empty child of this node's class, already appended.
    virtual PSVModelItem *constructChild();
    virtual void writeExtraXml(QXmlStreamWriter &writer) const;
    // A child element other than "node"; true accepts it (it need not read it).
    virtual bool readExtraXml(QXmlStreamReader &reader, QString *errorText);
    // The derived class's own data of one node at a merge.
    virtual void extraMergePSVModelItem(const PSVModelItem &other, void *context);
    // Adds a subtree as a child: merged into a matching child, else moved here.
    virtual void addPSVModelItem(PSVModelItem *item, void *context);

    PSVModelItem *parent() const { return m_parent; }
    const Position &position() const { return m_position; }
    QList<PSVModelItem *> children() const { return m_children.toList(); }
    int childCount() const { return m_children.size(); }
    PSVModelItem *childAt(int index) const { return m_children.at(index); }
    int indexOfChild(PSVModelItem *child) const { return m_children.indexOf(child); }
    PSVModelItem *firstChild() const { return m_children.isEmpty() ? nullptr : m_children.at(0); }
    // This node's frame first, up to the frame just below the root.
    QList<Position> stack() const;
    PSVModelItem *findChild(const Position &position) const;

    bool mergeIgnoresAddress() const { return m_mergeIgnoresAddress; }
    void setMergeIgnoresAddress(bool ignore) { m_mergeIgnoresAddress = ignore; }

    PSVModelItem *addChild(PSVModelItem *child);
    // Gives the node another position; its parent's index of children
    // follows, so that lookups and removals keep finding it.
    void setPosition(const Position &position);
    void detach();
    void clear();
    // Every child, in order, detached from this node: the caller owns them
    // until it adds them again (a pass that rebuilds a child list in another
    // order or moves children elsewhere, without a search per child).
    QList<PSVModelItem *> takeChildren();

protected:
    struct Shallow {};
    // The node's own data without its children; every derived class has
    // this constructor and cloneShallow, which the deep copy is built from.
    PSVModelItem(const PSVModelItem &other, Shallow);
    virtual PSVModelItem *cloneShallow() const;
    void copyChildrenFrom(const PSVModelItem &source);
    // The children are held in the node itself (one or none), not in an
    // array of their own: the node owns no memory through them.
    bool holdsChildrenInline() const { return !m_children.index(); }

    Position m_position;

private:
    // Children by function, line and column, kept once a node has many, so
    // that wide nodes merge without a linear search.
    using ChildIndex = QHash<uint, QVector<PSVModelItem *>>;

    // The children of a node, in order. Most nodes of a call tree have one
    // child or none (a thread's backtrace is a chain), so a single child is
    // held in the node itself, read with the node, and only a wider node
    // allocates an array; the array carries the node's child index too, as
    // only wide nodes have one. It does not own the children.
    class ChildList
    {
    public:
        ChildList() = default;
        ChildList(const ChildList &) = delete;
        ChildList &operator=(const ChildList &) = delete;
        ChildList(ChildList &&other) noexcept { take(other); }
        ChildList &operator=(ChildList &&other) noexcept
        {
            if (this != &other) {
                release();
                take(other);
            }
            return *this;
        }
        ~ChildList() { release(); }

        int size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        PSVModelItem *const *begin() const { return isWide() ? m_many : &m_one; }
        PSVModelItem *const *end() const { return begin() + m_size; }
        PSVModelItem *at(int index) const { return begin()[index]; }
        PSVModelItem *last() const { return begin()[m_size - 1]; }
        int indexOf(const PSVModelItem *child) const
        {
            PSVModelItem *const *items = begin();
            for (int i = 0; i < m_size; ++i) {
                if (items[i] == child)
                    return i;
            }
            return -1;
        }
        void append(PSVModelItem *child)
        {
            if (m_size == 0 && !isWide()) {
                m_one = child;
                m_size = 1;
                return;
            }
            if (m_size == capacity())
                grow();
            m_many[m_size++] = child;
        }
        void removeAt(int index)
        {
            PSVModelItem **items = isWide() ? m_many : &m_one;
            std::copy(items + index + 1, items + m_size, items + index);
            --m_size;
        }
        QList<PSVModelItem *> toList() const
        {
            QList<PSVModelItem *> list;
            list.reserve(m_size);
            for (PSVModelItem *child : *this)
                list.append(child);
            return list;
        }
        // The index of a wide list, null for a list held in the node.
        ChildIndex *index() const { return isWide() ? &header()->index : nullptr; }
        bool hasIndex() const { return isWide() && !header()->index.isEmpty(); }

    private:
        // Before the items of an array.
        struct Header
        {
            ChildIndex index;
        };
        static_assert(sizeof(Header) % alignof(PSVModelItem *) == 0, "items follow the header");

        Header *header() const { return reinterpret_cast<Header *>(m_many) - 1; }
        bool isWide() const { return m_capacityShift != 0; }
        int capacity() const { return 1 << m_capacityShift; }
        void grow()
        {
            const int shift = isWide() ? m_capacityShift + 1 : 2;
            const int capacity = 1 << shift;
            void *block = ::operator new(sizeof(Header) + sizeof(PSVModelItem *) * size_t(capacity));
            auto *made = new (block) Header;
            auto **items = reinterpret_cast<PSVModelItem **>(made + 1);
            std::copy(begin(), end(), items);
            if (isWide())
                made->index = std::move(header()->index);
            release();
            m_many = items;
            m_capacityShift = quint8(shift);
        }
        void release()
        {
            if (isWide()) {
                Header *own = header();
                own->~Header();
                ::operator delete(own);
            }
        }
        // The other's children, the other left empty; this one holds none.
        void take(ChildList &other)
        {
            if (other.isWide())
                m_many = other.m_many;
            else
                m_one = other.m_one;
            m_size = other.m_size;
            m_capacityShift = other.m_capacityShift;
            other.m_one = nullptr;
            other.m_size = 0;
            other.m_capacityShift = 0;
        }

        union {
            PSVModelItem *m_one = nullptr; // capacity 1
            PSVModelItem **m_many; // capacity above 1
        };
        int m_size = 0;
        // The capacity is a power of two (1, then 4 and up): its exponent,
        // a byte, leaves room in the list's padding for the node's flags.
        quint8 m_capacityShift = 0;
    };

    // QXmlStreamAttributes or PlainMarkupTokens::Attributes.
    template<typename Attributes>
    void readAttributes(const Attributes &attributes);

    struct MergeStep;
    void indexChild(PSVModelItem *child);
    void unindexChild(PSVModelItem *child);
    // The child's position changed from the old one.
    void rekeyChild(PSVModelItem *child, const Position &oldPosition);
    bool matches(const PSVModelItem *child, const Position &position) const;
    // One node's share of a merge; the matched children go on the work list.
    void mergeOneNode(const PSVModelItem &other, void *context, QVector<MergeStep> &work);
    void removeChild(PSVModelItem *child);

    PSVModelItem *m_parent = nullptr;
    // Last but for the flag, which fills the padding of the list as a
    // derived class's first small field fills what is left of it.
    [[no_unique_address]] ChildList m_children;
    bool m_mergeIgnoresAddress = true;
};
