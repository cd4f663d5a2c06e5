#pragma once

#include "common/protocol/markuptokens.h"
#include "common/protocol/saxhandler.h"
#include "common/utils/position.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QVector>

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
    QList<PSVModelItem *> children() const { return m_children; }
    int childCount() const { return m_children.size(); }
    PSVModelItem *childAt(int index) const { return m_children.at(index); }
    int indexOfChild(PSVModelItem *child) const { return m_children.indexOf(child); }
    PSVModelItem *firstChild() const { return m_children.isEmpty() ? nullptr : m_children.first(); }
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

    Position m_position;

private:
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

    QList<PSVModelItem *> m_children;
    PSVModelItem *m_parent = nullptr;
    bool m_mergeIgnoresAddress = true;
    // Children by function, line and column, kept once a node has many, so
    // that wide nodes merge without a linear search.
    QHash<uint, QVector<PSVModelItem *>> m_childIndex;
};
