#pragma once

#include <QString>
#include <QXmlStreamAttributes>

// Receiver of the events of the streaming response parser (KIVSaxHandler).
// Answers and the nested records they are made of implement the hooks they
// need; the defaults ignore everything.
class SaxHandler
{
public:
    virtual ~SaxHandler() = default;

    // The handler for a child element of this one, or null when the element
    // is not known here (the parser then skips it whole). A handler returned
    // here belongs to this object.
    virtual SaxHandler *getNestedStruct(const QString &elementName);
    // A child handler (or nested answer) is finished. A nested answer is
    // reference-counted: keep it by taking a reference
    // (QExplicitlySharedDataPointer); one that nobody keeps is deleted by the
    // parser after this call.
    virtual void nestedResponse(const QString &elementName, SaxHandler *child);
    virtual void readAttributes(const QString &elementName, const QXmlStreamAttributes &attributes);
    virtual void readParam(const QString &name, const QString &text);
    virtual void readListItem(const QString &name, const QString &text);
};
