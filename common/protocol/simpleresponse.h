#pragma once

#include "common/utils/simplexml.h"

#include <QString>

// A cheap look at the first "response" start tag of a message by text
// search, used to route a message before (or instead of) parsing it.
// Attribute values are raw; an absent attribute gives a null string.
class SimpleResponse : public SimpleXml
{
public:
    explicit SimpleResponse(const QString &message);

    QString getResponseName() const;
    QString getResponseNamespace() const;
    QString getTargetPath() const;
    // Travels between back-end processes ("targetpath" present).
    bool isNode2Node() const;
    QString getSourceNodes() const;
    QString getSourcePaths() const;
    QString getTarget() const;
    // -1 when "uid" is absent or empty.
    int getCommandUid() const;
    bool isDebug() const;
    bool isMergable() const;
    bool hasMore() const;
    bool isMergeAllRequired() const;
    bool isSpontaneous() const;

private:
    mutable QString m_name;
    mutable QString m_namespace;
    mutable bool m_haveName = false;
    mutable bool m_haveNamespace = false;
};
