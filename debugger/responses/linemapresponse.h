#pragma once

#include "common/protocol/response.h"
#include "common/utils/compactset.h"

// Source line numbers a back-end debugger reports for one file.
//
// <response name="line map" ...envelope...>
//   <lines>1-3,7</lines>        only once a set of lines was given
// </response>
// Reading never fails.
class LineMapResponse : public Response
{
public:
    LineMapResponse();

    const CompactSet<int> &lineMap() const { return m_lines; }
    void setLineMap(const CompactSet<int> &lines);
    bool isValid() const { return m_valid; }

    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    CompactSet<int> m_lines;
    bool m_valid = false;
};
