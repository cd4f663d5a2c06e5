#pragma once

#include "common/protocol/response.h"
#include "common/protocol/typesafeindex.h"
#include "debugger/responses/kivpsvmodelitem.h"

class GpuThreadsResponse;
class StackResponse;
class ThreadResponse;
class ThreadsResponse;

// The building and merging of parallel stack answers; the tree root belongs
// to the subclass.
//
// <response name="parallel stack model" ...envelope...
//           processes=".." gpu-thread-counts=".." currentGroup="yes" unexpectedStop="yes">
//   <node function=".." file=".." line=".." address=".." merge_ignores_address="no"
//         processes=".." gpu-thread-counts=".." currentGroup="yes" unexpectedStop="yes">
//     <node ...>...</node>*
//   </node>*
// </response>
class PSVResponseBase : public Response
{
public:
    explicit PSVResponseBase(const QString &responseName);

    virtual const KIVPSVModelItem *root() const = 0;
    virtual KIVPSVModelItem *root() = 0;

    void setMergeIgnoresAddress(bool ignore);
    bool mergeIgnoresAddress() const { return m_mergeIgnoresAddress; }

    void addThreadResponse(int rank, TypesafeIndex<ThreadIndexTag> thread,
                           const ThreadResponse *response, bool currentGroup, bool unexpectedStop);
    void addGpuThreadsResponse(int rank, TypesafeIndex<ThreadIndexTag> thread,
                               const GpuThreadsResponse *response, bool currentGroup,
                               bool unexpectedStop);
    // Every thread of one rank; the active one carries the unexpected stop.
    virtual void addThreadsResponse(const ThreadsResponse *response, bool currentGroup,
                                    bool unexpectedStop);

    // False for a missing answer or one of another kind; nothing changes then.
    bool merge(Command *command, Response *other) override;
    bool merge(const PSVResponseBase &other, void *context);

    bool useXmlStreamReader() const override { return true; }
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool readPlainXml(PlainMarkupTokens &tokens, const QXmlStreamAttributes &attributes) override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    // Walks the frames from the outermost down, creating nodes as needed,
    // and hands each node reached to visit with whether it is the innermost.
    template<typename Visit>
    void walkStack(const StackResponse &stack, Visit visit);

    bool m_mergeIgnoresAddress = true;
};

// The debugger's answer "parallel stack model".
class PSVResponse : public PSVResponseBase
{
public:
    PSVResponse();

    const KIVPSVModelItem *root() const override { return &m_root; }
    KIVPSVModelItem *root() override { return &m_root; }

private:
    KIVPSVModelItem m_root;
};
