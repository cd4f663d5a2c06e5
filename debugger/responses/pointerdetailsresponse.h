#pragma once

#include "common/protocol/response.h"
#include "debugger/values/pointerlocation.h"

#include <memory>

class StackResponse;

// Where one pointer points, the answer "pointer details" to
// "get pointer details": the kind of location, the heap block's size and
// address, the stacks that allocated and freed it and its memory kind.
//
// Inside the response element, in this order:
//   <parameter name="size" type="unsigned int">U64</parameter>
//   <parameter name="pointer" type="QString">text</parameter>
//   <parameter name="location" type="QString">heap|...</parameter>
//   <parameter name="address" type="unsigned int">U64</parameter>     (optional)
//   <parameter name="allocated-stack" type="stack"><response name="stack" ...>
//   <parameter name="deallocated-stack" type="stack"><response ...>   (optional)
//   <parameter name="memkind" type="QString">text</parameter>
class PointerDetailsResponse : public Response
{
public:
    PointerDetailsResponse();
    ~PointerDetailsResponse() override;

    void setContent(const QString &pointer, PointerLocation::Enum location, quint64 size,
                    std::unique_ptr<StackResponse> allocatedStack,
                    std::unique_ptr<StackResponse> deallocatedStack, quint64 address,
                    const QString &memkind);

    const QString &getPointer() const { return m_pointer; }
    PointerLocation::Enum getLocation() const { return m_location; }
    quint64 getSize() const { return m_size; }
    quint64 getAddress() const { return m_address; }
    const QString &getMemkind() const { return m_memkind; }
    // Still the answer's.
    StackResponse *getAllocatedStack() const { return m_allocatedStack.get(); }
    StackResponse *getDeallocatedStack() const { return m_deallocatedStack.get(); }

    void writeXml(QXmlStreamWriter &writer) const override;
    // Size, pointer, location and memory kind are required.
    bool readData(const QDomElement &element) override;

private:
    std::unique_ptr<StackResponse> m_allocatedStack;
    std::unique_ptr<StackResponse> m_deallocatedStack;
    QString m_pointer;
    PointerLocation::Enum m_location = PointerLocation::Invalid;
    quint64 m_size = 0;
    quint64 m_address = 0;
    QString m_memkind;
};
