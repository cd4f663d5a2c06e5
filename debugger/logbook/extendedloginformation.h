#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A description of the front end and its surroundings for diagnosis, made
// in full when constructed: the build, the time, the whole configuration,
// the configuration-related files on the current portal's host and the GPU
// tools' versions found there. Serialised with toString().
//   <extended_config_info>
//     <build_info binary_type=".." version=".." .../>
//     <time value="Sun Dec 20 03:00:00 2026"/>
//     <config><![CDATA[..]]></config>
//     <file filename=".." description=".." readable="true"><![CDATA[..]]></file> ...
//     <nvcc_version><![CDATA[..]]></nvcc_version> ...
//   </extended_config_info>
class ExtendedLogInformation : public QDomDocument
{
public:
    ExtendedLogInformation();
    virtual ~ExtendedLogInformation();

    void addConfig();
    // The file's text, read through the portal after its variables were
    // expanded on the host; the name is kept as given.
    void addFile(const QString &description, const QString &fileName);
    // An element holding the text, before every other one.
    void addSectionToFront(const QString &name, const QString &text);

private:
    void addToolVersion(const QString &element, const QString &program, const QString &argument);

    QDomElement mRoot;
};
