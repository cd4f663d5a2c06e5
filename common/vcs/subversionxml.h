#pragma once

#include "common/launch/versioncontrolinfo.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

class QIODevice;

namespace version_control {

// Reads the XML of "svn praise --xml" into an annotation record, one entry
// per line, in order.
class SubversionPraiseSaxHandler
{
public:
    SubversionPraiseSaxHandler() = default;

    bool parse(QIODevice *device);
    bool startElement(const QString &namespaceUri, const QString &localName,
                      const QString &qualifiedName, const QXmlStreamAttributes &attributes);
    bool endElement(const QString &namespaceUri, const QString &localName,
                    const QString &qualifiedName);
    bool characters(const QString &text);
    QString errorString() const { return m_error; }
    Info getResult() const { return m_info; }

private:
    bool completeLine();

    QString m_error;
    Info m_info;
    int m_lineNumber = -1;
    QString m_revision;
    bool m_inDate = false;
    QString m_date;
    // Index of each revision already in the record.
    QHash<QString, int> m_known;
};

// Reads the changed paths out of the XML of "svn log -v --xml", each
// without its leading "/".
class SubversionLogSaxHandler
{
public:
    SubversionLogSaxHandler() = default;

    bool parse(QIODevice *device);
    bool startElement(const QString &namespaceUri, const QString &localName,
                      const QString &qualifiedName, const QXmlStreamAttributes &attributes);
    bool endElement(const QString &namespaceUri, const QString &localName,
                    const QString &qualifiedName);
    bool characters(const QString &text);
    QStringList getResult() const { return m_paths; }

private:
    bool m_inPath = false;
    QString m_path;
    QStringList m_paths;
};

} // namespace version_control
