#pragma once

#include "common/protocol/arraydefinition.h"
#include "common/protocol/response.h"

// The answer to "get array definition":
// <response name="array definition" dimensions="2" depth="0" base_type="int"
//           array_type="C|Fortran|C Pointer|STL Vector|Python" valid="1">
//   <dimensions>
//     <dimension lb="0" ub="9|*" [distributed="yes"]/>...
//   </dimensions>
// </response>
class ArrayDefinitionResponse : public Response
{
public:
    ArrayDefinitionResponse();

    void setContent(const ArrayDefinition &definition) { m_definition = definition; }
    virtual ArrayDefinition getContent() const { return m_definition; }

    QDomDocument *toDoc() const override;
    // Fails only on counts the fixed dimension table cannot hold.
    bool readData(const QDomElement &element) override;

private:
    ArrayDefinition m_definition;
};
