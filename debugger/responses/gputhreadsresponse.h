#pragma once

#include "common/protocol/gputhreadidx.h"
#include "common/protocol/response.h"
#include "debugger/responses/gputhreadrange.h"

#include <QExplicitlySharedDataPointer>
#include <QList>

class PositionResponse;

// The GPU threads of one kernel, carried by the thread that stands for the
// kernel as its "gputhreads" element; no answer of its own and no document
// form.
//
//   <gputhreads active="1" cuda_device_number="0">
//     <current bx by bz tx ty tz/>
//     <current_range threadcount="n"><low .../><high .../></current_range>
//                                               only for 2 threads or more
//     <dimensions bx by bz tx ty tz/>
//     <kernel file line is_function function object/>   when known
//     <range threadcount="n"><low/><high/><stack frame="0">...</stack></range> ...
//   </gputhreads>
class GpuThreadsResponse : public Response
{
public:
    GpuThreadsResponse();
    // The label is the caller's to use; it is not written.
    explicit GpuThreadsResponse(const QString &label);
    ~GpuThreadsResponse() override;

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    const QList<GpuThreadRange> &ranges() const { return m_ranges; }
    // Keeps a copy that shares the range's stack.
    void addThreadRange(const GpuThreadRange &range);
    const GpuThreadIdx &current() const { return m_current; }
    void setCurrent(const GpuThreadIdx &current) { m_current = current; }
    const GpuThreadRange &currentRange() const { return m_currentRange; }
    void setCurrentRange(const GpuThreadRange &range) { m_currentRange = range; }
    const GpuThreadIdx &dimensions() const { return m_dimensions; }
    void setDimensions(const GpuThreadIdx &dimensions) { m_dimensions = dimensions; }
    // Where the kernel is; its function is the kernel's name. May be null.
    PositionResponse *kernel() const { return m_kernel.data(); }
    void setKernel(PositionResponse *kernel);
    int getFocussedDeviceNumber() const { return m_deviceNumber; }
    void setDeviceNumber(int deviceNumber) { m_deviceNumber = deviceNumber; }
    // Not part of the XML form: whoever builds the list sets it.
    int kernelHandle() const { return m_kernelHandle; }
    void setKernelHandle(int handle) { m_kernelHandle = handle; }
    const QString &label() const { return m_label; }

    // The sum of the ranges' thread counts.
    qint64 totalThreads() const;
    // Whether some range holds the index (none when the index or the
    // dimensions have a negative coordinate).
    bool containsIdx(const GpuThreadIdx &idx) const;
    bool containsRange(const GpuThreadRange &range) const;
    // The first range that holds the current thread (or, without a valid one,
    // both ends of the current range); the default range when none does.
    GpuThreadRange findCurrentRange() const;

    SaxHandler *getNestedStruct(const QString &elementName) override;
    void readAttributes(const QString &elementName,
                        const QXmlStreamAttributes &attributes) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // There is no document form.
    bool readData(const QDomElement &element) override;

private:
    bool m_active = true;
    QList<GpuThreadRange> m_ranges;
    GpuThreadIdx m_current;
    GpuThreadRange m_currentRange;
    GpuThreadIdx m_dimensions;
    QExplicitlySharedDataPointer<PositionResponse> m_kernel;
    int m_deviceNumber = -1;
    int m_kernelHandle = -1;
    QString m_label;
};
