/*
 * Default hooks that drop every event; returning null for a child element makes the parser skip
 * that element.
 */
#include "saxhandler.h"

SaxHandler *SaxHandler::getNestedStruct(const QString &)
{
    return nullptr;
}

void SaxHandler::nestedResponse(const QString &, SaxHandler *)
{
}

void SaxHandler::readAttributes(const QString &, const QXmlStreamAttributes &)
{
}

void SaxHandler::readParam(const QString &, const QString &)
{
}

void SaxHandler::readListItem(const QString &, const QString &)
{
}
