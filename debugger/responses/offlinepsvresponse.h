#pragma once

#include "debugger/responses/psvresponse.h"

#include <memory>

class VariablesResponse;

// A parallel stack node that also carries the local variables of one
// representative thread (the exemplar), compared and with their value
// ranges merged over every thread that reaches the frame.
//
// Added to the debugger node's form: thread="ThreadDisplayId:n" (always),
// and before the "node" children, when there are variables:
//   <variables nodes="rank"> ...the variables' own form... </variables>
class OfflinePSVModelItem : public KIVPSVModelItem
{
public:
    // Whether a candidate node should hold the exemplar instead of the node
    // that holds it now, given the current rank: a stop (here or below)
    // first, then the current rank, then the lowest rank.
    class CompareForMakeExemplar
    {
    public:
        explicit CompareForMakeExemplar(int currentRank) : m_currentRank(currentRank) {}
        bool operator()(const OfflinePSVModelItem &holder,
                        const OfflinePSVModelItem &candidate) const;

    private:
        int m_currentRank;
    };

    static const QString XML_THREAD;

    OfflinePSVModelItem();
    explicit OfflinePSVModelItem(KIVPSVModelItem *parent);
    OfflinePSVModelItem(KIVPSVModelItem *parent, const Position &position);
    OfflinePSVModelItem(const OfflinePSVModelItem &other);
    ~OfflinePSVModelItem() override;

    void readXmlStreamAttributes(const QXmlStreamAttributes &attributes) override;
    void readPlainAttributes(const PlainMarkupTokens::Attributes &attributes) override;
    PSVModelItem *clone() const override;
    PSVModelItem *constructChild() override;
    KIVPSVModelItem *createChild(const Position &position) override;
    void writeExtraXml(QXmlStreamWriter &writer) const override;
    bool readExtraXml(QXmlStreamReader &reader, QString *errorText) override;
    // The context points to the current rank (none: -6).
    void extraMergePSVModelItem(const PSVModelItem &other, void *context) override;

    // The smallest rank of the variables, else the first rank below; -6.
    int rank() const override;
    TypesafeIndex<ThreadDisplayIdTag> threadId() const override { return m_threadId; }
    void setThreadId(TypesafeIndex<ThreadDisplayIdTag> id) { m_threadId = id; }
    const VariablesResponse *variables() const override { return m_variables.get(); }
    // The node takes the variables.
    void setVariables(VariablesResponse *variables);
    void compareScalarValues(const OfflinePSVModelItem &other);
    void makeExemplar(const OfflinePSVModelItem &candidate, const CompareForMakeExemplar &compare);

protected:
    OfflinePSVModelItem(const OfflinePSVModelItem &other, Shallow);
    PSVModelItem *cloneShallow() const override;

private:
    template<typename Attributes>
    void readThread(const Attributes &attributes);

    std::unique_ptr<VariablesResponse> m_variables;
    TypesafeIndex<ThreadDisplayIdTag> m_threadId = TypesafeIndex<ThreadDisplayIdTag>::INVALID;
};

// The debugger's answer "offline parallel stack model".
class OfflinePSVResponse : public PSVResponseBase
{
public:
    OfflinePSVResponse();

    const KIVPSVModelItem *root() const override { return &m_root; }
    KIVPSVModelItem *root() override { return &m_root; }

    // The current rank is the command's "current_rank" (0 without one).
    bool merge(Command *command, Response *other) override;
    bool merge(const OfflinePSVResponse &other, int currentRank);

private:
    OfflinePSVModelItem m_root;
};
