#pragma once

#include "debugger/responses/psvmodelitem.h"
#include "profiler/samples/ompruntime.h"

#include <QCoreApplication>
#include <QString>

class LUMPSVModelItem;
class ScalarMetricsPSVModelItem;

// The library of a node whose merged frames came from different libraries.
inline const QString LUM_LIBARY_STRING_FOR_MULTIPLE_LIBRARIES =
    QStringLiteral("[multiple libraries]");

// Function names, columns, lines, addresses and file names (by
// PathString::fileNamesEqual) all equal. Inline: every step of a merge
// asks it of the children it passes.
inline bool positionFieldsEqual(const Position &a, const Position &b)
{
    if (&a == &b)
        return true;
    // Cheapest first: most children of a node differ in line or function.
    // Names are interned, so equal ones share their text as a rule.
    return a.line == b.line && a.column == b.column && a.address == b.address
        && (a.function.isSharedWith(b.function) || a.function == b.function)
        && (a.file.toString().isSharedWith(b.file.toString())
            || PathString::fileNamesEqual(a.file, b.file));
}

// The node base of every profiler call tree: a parallel stack node with a
// special kind (program root, thread roots, overhead ...) and the library
// that holds the frame. The library is stored interned, as the many nodes of
// one library share it.
//
// Attributes it adds to a node's element: special="omp" (only for a kind
// other than none), library="libm.so.6" (only when not empty).
//
// Merges walk the two trees with a work list, so that a corrupt or very deep
// tree cannot exhaust the stack.
class BaseLUMPSVModelItem : public PSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(BaseLUMPSVModelItem)

public:
    // Stored in files by number: values only grow at the end.
    enum Special {
        None = 0,
        Program = 1,
        Main = 2,
        Thread = 3,
        MpiThread = 4,
        OmpThread = 5,
        AcceleratorThread = 6,
        Omp = 7,
        Partial = 8,
        Overhead = 9,
        MpiMonitor = 10,
        AcceleratorMonitor = 11,
        OmpMonitor = 12,
        PythonNode = 13,
        CallsiteTracingOverhead = 14,
        SpecialCount = 15,
    };

    static const QString XML_SPECIAL;
    static const QString XML_LIBRARY;

    BaseLUMPSVModelItem();
    BaseLUMPSVModelItem(BaseLUMPSVModelItem *parent, const Position &position,
                        const QString &library);
    BaseLUMPSVModelItem(const BaseLUMPSVModelItem &other);

    // The older event-style reader: profiler nodes read themselves from the
    // stream, so each of these throws Exception* 21011.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    void nestedResponse(const QString &elementName, SaxHandler *child) override;
    void readAttributes(const QString &elementName, const QXmlStreamAttributes &attributes) override;
    void readParam(const QString &name, const QString &text) override;
    void readListItem(const QString &name, const QString &text) override;

    void readXmlStreamAttributes(const QXmlStreamAttributes &attributes) override;
    void mergePSVModelItem(const PSVModelItem &other, void *context) override;
    PSVModelItem *clone() const override;
    bool isPlainPSVModelItem() const override { return false; }
    PSVModelItem *constructChild() override;
    void writeExtraXml(QXmlStreamWriter &writer) const override;

    const QString &library() const { return m_library; }
    void setLibrary(const QString &library);
    bool isSpecial() const { return m_special != None; }
    Special specialType() const { return Special(m_special); }
    void setSpecial(Special special) { m_special = quint8(special); }

    static QString specialToString(int special);
    static Special specialFromString(const QString &text);
    static Special specialFromString(const QStringRef &text);
    static bool isThreadEntryPoint(int special);
    bool isThreadEntryPoint() const { return isThreadEntryPoint(m_special); }

    // The OpenMP runtime that this subtree's worker threads start in; the
    // last one found wins, with a warning when two differ.
    OmpRuntime detectOmpRuntime() const;

    void mergeBaseLUMPSVModelItemData(const BaseLUMPSVModelItem &other);

    // The node as its derived class, or null: merges ask this of every node
    // instead of a dynamic cast.
    virtual const LUMPSVModelItem *asLUMPSVModelItem() const { return nullptr; }
    virtual const ScalarMetricsPSVModelItem *asScalarMetricsPSVModelItem() const { return nullptr; }

protected:
    BaseLUMPSVModelItem(const BaseLUMPSVModelItem &other, Shallow);
    // The other node's library as it is: a node's library is always the
    // interned copy, so it needs no second look-up.
    void shareLibraryOf(const BaseLUMPSVModelItem &other) { m_library = other.m_library; }
    PSVModelItem *cloneShallow() const override;
    // This node's own data from the other node of a merge; each class adds
    // its share and then calls its base class's.
    virtual void mergeNodeData(const BaseLUMPSVModelItem &other);
    // The child that a child of the other tree merges into, or null; item
    // is that child as a profiler node, or null when it is none. isProfilerNode
    // tells whether the answer is a profiler node.
    virtual PSVModelItem *findMergeTarget(const PSVModelItem &item,
                                          const BaseLUMPSVModelItem *profilerItem,
                                          bool *isProfilerNode) const;

private:
    // Reads node attributes from their bytes, the library interned as here.
    friend class SampleByteReader;

    // A byte, in the padding the base class leaves: the kinds are few.
    quint8 m_special = None;
    QString m_library;
};
