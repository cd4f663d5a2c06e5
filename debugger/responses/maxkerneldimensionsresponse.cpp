/*
 * Keeps one set of dimensions per kernel name and writes each as an element whose attributes hold
 * the name and the numbers. Merging folds another answer's map into this one, name by name.
 */
#include "maxkerneldimensionsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/kernelelements.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

MaxKernelDimensionsResponse::MaxKernelDimensionsResponse()
    : Response(CUDA_MAX_KERNEL_DIMENSIONS)
{
}

MaxKernelDimensionsResponse::MaxKernelDimensionsResponse(const QString &kernel,
                                                         const GpuThreadIdx &dimensions)
    : Response(CUDA_MAX_KERNEL_DIMENSIONS)
{
    m_kernels.insert(kernel, dimensions);
}

bool MaxKernelDimensionsResponse::merge(Command *, Response *other)
{
    // The cast gives null for a null pointer as well as for another response type, so both are
    // refused before anything changes.
    const auto *dimensions = dynamic_cast<const MaxKernelDimensionsResponse *>(other);
    if (!dimensions)
        return false;
    // For a name this map lacks, value() supplies a default GpuThreadIdx to compare with. Names
    // found only here stay as they are.
    for (auto it = dimensions->m_kernels.constBegin(); it != dimensions->m_kernels.constEnd(); ++it)
        m_kernels[it.key()] = GpuThreadIdx::maximum(m_kernels.value(it.key()), it.value());
    mergeImpl(dimensions);
    return true;
}

bool MaxKernelDimensionsResponse::useXmlStreamReader() const
{
    return true;
}

void MaxKernelDimensionsResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (auto it = m_kernels.constBegin(); it != m_kernels.constEnd(); ++it) {
        writer.writeStartElement(kernelelements::Kernel);
        writer.writeAttribute(kernelelements::Name, it.key());
        it.value().writeAttributes(writer);
        writer.writeEndElement();
    }
}

bool MaxKernelDimensionsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    kernelelements::read(reader, kernelelements::Kernel,
                         [this](const QXmlStreamAttributes &attributes) {
        // insert replaces an existing entry, so of two elements with the same name the later one
        // counts.
        m_kernels.insert(attributes.value(kernelelements::Name).toString(),
                         GpuThreadIdx::fromAttributes(attributes));
    });
    return true;
}
