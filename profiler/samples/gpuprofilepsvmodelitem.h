#pragma once

#include "debugger/responses/psvmodelitem.h"
#include "profiler/samples/stallreasoncounts.h"

#include <QCoreApplication>

// A node of a GPU kernel profile: the program, below it the kernels, below a
// kernel the source lines it was sampled at. Each node counts the processes
// and the samples that hit it and the warp stalls by reason, added up the
// tree as samples arrive.
//
// <node ...position... process-hits="n" kernel-hits="n" special="cuda"
//       <stall reason>="count" ...>
//   <node>..</node>*
// </node>
// Without both hit counts the kind and the stalls are not read. Stall counts
// are written with six significant digits.
class GpuProfilePSVModelItem : public PSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(GpuProfilePSVModelItem)

public:
    // Stored in files by text; values only grow at the end.
    enum Special {
        None = 0,
        Program = 1,
        Cuda = 2,
        Insignificant = 3,
        SpecialCount = 4,
    };

    enum class ShowStalls : int {
        ShowEachStall = 0,
        ShowStallTotalOnly = 1,
    };

    static const QString XML_PROCESS_HITS;
    static const QString XML_KERNEL_HITS;
    static const QString XML_SPECIAL;

    GpuProfilePSVModelItem();
    GpuProfilePSVModelItem(const Position &position, Special special, quint64 processHits,
                           quint64 kernelHits, const StallReasonCounts &stalls);
    // Appended to the parent (which must not be null), with its process hits
    // and one kernel hit.
    GpuProfilePSVModelItem(GpuProfilePSVModelItem *parent, const Position &position,
                           Special special);
    GpuProfilePSVModelItem(const GpuProfilePSVModelItem &other);

    // The older event-style reader is not supported: each throws Exception*
    // 21011.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    void nestedResponse(const QString &elementName, SaxHandler *child) override;
    void readAttributes(const QString &elementName, const QXmlStreamAttributes &attributes) override;
    void readParam(const QString &name, const QString &text) override;
    void readListItem(const QString &name, const QString &text) override;

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void readXmlStreamAttributes(const QXmlStreamAttributes &attributes) override;
    void mergePSVModelItem(const PSVModelItem &other, void *context) override;
    PSVModelItem *clone() const override;
    bool isPlainPSVModelItem() const override { return false; }
    PSVModelItem *constructChild() override;
    void writeExtraXml(QXmlStreamWriter &writer) const override;
    bool readExtraXml(QXmlStreamReader &reader, QString *errorText) override;
    void extraMergePSVModelItem(const PSVModelItem &other, void *context) override;

    GpuProfilePSVModelItem *findChildGpuModelItem(const Position &position, Special special);
    const GpuProfilePSVModelItem *findChildGpuModelItem(const Position &position,
                                                        Special special) const;

    quint64 numProcessWithActiveKernelHits() const { return m_processHits; }
    quint64 numActiveKernelHits() const { return m_kernelHits; }
    StallReasonCounts stalls() const { return m_stalls; }
    double sumOfStallHits() const { return m_stalls.sum(); }
    bool isSpecial() const { return m_special != None; }
    Special specialType() const { return m_special; }
    bool isKernel() const { return m_special == Cuda; }
    bool isProgram() const { return m_special == Program; }

    static QString specialToString(int special);
    static Special specialFromString(const QString &text);

    GpuProfilePSVModelItem *parentGpuProfileModelItem() const;

    // Building the tree from samples.
    GpuProfilePSVModelItem *addProgramNode(const Position &position);
    GpuProfilePSVModelItem *addKernelHit(const Position &position);
    GpuProfilePSVModelItem *addLineHit(const Position &position, const StallReasonCounts &stalls);
    void addDroppedSampleStalls(double count);
    void addUnknownStalls(double count);

    void mergeGpuProfilePSVModelItemData(const GpuProfilePSVModelItem &other);

    QString toDebugString(ShowStalls show, int indent) const;

protected:
    GpuProfilePSVModelItem(const GpuProfilePSVModelItem &other, Shallow);
    PSVModelItem *cloneShallow() const override;

private:
    // A child at the position, found by the generic rule or created with the
    // kind and one kernel hit; an existing child gains one kernel hit when
    // countHit is set.
    GpuProfilePSVModelItem *childFor(const Position &position, Special special, bool countHit);
    void addStallsUpwards(GpuProfilerStallReason::Enum reason, double count);

    StallReasonCounts m_stalls;
    quint64 m_processHits = 0;
    quint64 m_kernelHits = 0;
    Special m_special = None;
};
