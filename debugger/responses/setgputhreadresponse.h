#pragma once

#include "common/protocol/gputhreadidx.h"
#include "common/protocol/responseadaptor.h"

// The outcome of selecting a GPU thread. Merged, a rank that changed the
// current process's thread wins; otherwise the last rank that could select it.
//
// <response name="set cuda thread" ...envelope... valid_proc="3"
//           changed_on_current_proc="yes" kernel="k" error="">
//   <idx bx=".." by=".." bz=".." tx=".." ty=".." tz=".."/>
// </response>
// Reading stops at the first element that is not "idx" and never fails.
class SetGpuThreadResponse : public ResponseAdaptor<SetGpuThreadResponse>
{
public:
    SetGpuThreadResponse();
    // validProc is the rank only when valid; the change counts only on a
    // valid rank.
    SetGpuThreadResponse(int rank, bool changedOnCurrentProc, bool valid, const QString &kernel,
                         const GpuThreadIdx &idx, const QString &error);

    int validProc() const { return m_validProc; }
    bool changedOnCurrentProc() const { return m_changedOnCurrentProc; }
    const QString &kernel() const { return m_kernel; }
    const GpuThreadIdx &idx() const { return m_idx; }
    const QString &error() const { return m_error; }

    bool mergeResponse(const Command *command, const SetGpuThreadResponse &other) override;
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    int m_validProc = -6;
    bool m_changedOnCurrentProc = false;
    QString m_kernel;
    GpuThreadIdx m_idx;
    QString m_error;
};
