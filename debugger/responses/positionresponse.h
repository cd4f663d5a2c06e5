#pragma once

#include "common/protocol/response.h"

#include <QCoreApplication>
#include <QString>

class QDomElement;
class QXmlStreamAttributes;
class QXmlStreamWriter;

// One code location of a debugged process: the answer "position", the place
// of a stop and the frame of stacks and GPU thread lists.
//
// Document form (toDoc/readData), and the attributes of the stream form
// (writeXml/readAttributes) in this order:
//   <response name="position" address="0x7f00" file="..." line="12"
//             is_function="1" function="..." object="..."/>
// "address" is written only when known. The document reader needs "file"
// and a decimal "line"; the stream reader takes whatever it is given.
class PositionResponse : public Response
{
    Q_DECLARE_TR_FUNCTIONS(PositionResponse)

public:
    // All bits set: the program counter is not known.
    static constexpr quint64 UnknownAddress = ~quint64(0);

    PositionResponse();
    // is_function is true exactly when function is not empty.
    PositionResponse(const QString &file, int line, const QString &function);
    PositionResponse(const PositionResponse &other) = default;
    PositionResponse &operator=(const PositionResponse &) = delete;

    void setContent(const QString &file, int line, bool isFunction, const QString &function,
                    const QString &object);
    // A name given as an address text ("0x...") is no function.
    void setFunction(const QString &name);

    void readAttributes(const QString &elementName,
                        const QXmlStreamAttributes &attributes) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

    // "main (a.c:12) from /bin/app"; "0x7f00 from libc.so" without a symbol.
    QString toFriendlyString() const;
    bool hasFileAndLine() const { return !file.isEmpty() && line > 0; }
    // A frame of the memory-debugging allocator.
    bool isDmalloc() const;
    // Allocator frames are hidden unless ALLOW_DMALLOC_DEBUGGING is true.
    bool shouldIgnore() const;

    // "0x" and the address in lower-case hexadecimal.
    static QString addressText(quint64 address);

    QString file;
    int line = -1; // -1: unknown
    // A symbol, an address text beginning "0x", or "??" when unknown.
    QString function;
    QString object; // the executable or library holding the code
    quint64 address = UnknownAddress;
    // Set by the stack on its first frame when Python frames replace the
    // interpreter's.
    bool topFrame = false;
    bool is_function = false;
};
