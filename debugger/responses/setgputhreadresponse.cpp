/*
 * Holds the result of a GPU thread selection and reduces the results of many ranks to one. The
 * rank field doubles as the success flag: it is the no-rank value unless the selection was valid,
 * and merging decides by it and by the change flag. In XML the scalar fields are attributes of the
 * answer's own element, and the thread index is a child element.
 */
#include "setgputhreadresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/kernelelements.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Must stay equal to the initial value of m_validProc in the class, since merging recognises a
// failed selection by it.
constexpr int NoRank = -6;

const QString ValidProc = QStringLiteral("valid_proc");
const QString ChangedOnCurrentProc = QStringLiteral("changed_on_current_proc");
const QString Kernel = QStringLiteral("kernel");
const QString Error = QStringLiteral("error");

} // namespace

SetGpuThreadResponse::SetGpuThreadResponse()
    : ResponseAdaptor(CUDA_SET_THREAD)
{
}

SetGpuThreadResponse::SetGpuThreadResponse(int rank, bool changedOnCurrentProc, bool valid,
                                           const QString &kernel, const GpuThreadIdx &idx,
                                           const QString &error)
    : ResponseAdaptor(CUDA_SET_THREAD)
    , m_validProc(valid ? rank : NoRank)
    , m_changedOnCurrentProc(changedOnCurrentProc && valid)
    , m_kernel(kernel)
    , m_idx(idx)
    , m_error(error)
{
}

bool SetGpuThreadResponse::mergeResponse(const Command *, const SetGpuThreadResponse &other)
{
    // Take valid, unchanged ranks 2 and 5 merged in turn: 5 replaces 2. If rank 7 then brings the
    // change it replaces 5, and a valid rank 8 without the change no longer displaces 7.
    if (other.m_changedOnCurrentProc
        || (!m_changedOnCurrentProc && other.m_validProc != NoRank)) {
        m_validProc = other.m_validProc;
        m_idx = other.m_idx;
        m_changedOnCurrentProc = other.m_changedOnCurrentProc;
    }
    // Reached with no valid rank on either side: the first known index, kernel and error are kept,
    // and later ones only fill gaps.
    if (m_validProc == NoRank && other.m_validProc == NoRank) {
        if (!m_idx.isValid())
            m_idx = other.m_idx;
        if (m_kernel.isEmpty())
            m_kernel = other.m_kernel;
        if (m_error.isEmpty())
            m_error = other.m_error;
    }
    return true;
}

bool SetGpuThreadResponse::useXmlStreamReader() const
{
    return true;
}

void SetGpuThreadResponse::writeXml(QXmlStreamWriter &writer) const
{
    // Attributes have to be written before the index element starts, because the stream writer
    // cannot go back to the parent's start tag.
    writer.writeAttribute(ValidProc, QString::number(m_validProc));
    writer.writeAttribute(ChangedOnCurrentProc,
                          m_changedOnCurrentProc ? QStringLiteral("yes") : QStringLiteral("no"));
    writer.writeAttribute(Kernel, m_kernel);
    writer.writeAttribute(Error, m_error);
    writer.writeStartElement(CUDA_THREAD_INDEX);
    m_idx.writeAttributes(writer);
    writer.writeEndElement();
}

bool SetGpuThreadResponse::readXml(QXmlStreamReader &reader, QString *)
{
    {
        // The attributes belong to the current start element, so they are taken before the reader
        // moves on to the child.
        const QXmlStreamAttributes attributes = reader.attributes();
        m_validProc = attributes.value(ValidProc).toInt();
        m_changedOnCurrentProc = attributes.value(ChangedOnCurrentProc) == QLatin1String("yes");
        m_kernel = attributes.value(Kernel).toString();
        m_error = attributes.value(Error).toString();
    }
    kernelelements::read(reader, CUDA_THREAD_INDEX,
                         [this](const QXmlStreamAttributes &attributes) {
        m_idx = GpuThreadIdx::fromAttributes(attributes);
    });
    return true;
}
