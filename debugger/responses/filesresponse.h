#pragma once

#include "common/protocol/response.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

class QDomElement;

// The source files of the program, by the binary whose debug information
// names them. The answers of all ranks merge into one list per binary.
//
// <response name="files" ...envelope...>
//   <parameter name="files" type="QVariantMap" num_files="3">
//     <binary>/bin/app<source_file>a.c</source_file>...</binary>   by binary path
//   </parameter>
// </response>
// "num_files" counts the entries over all binaries and is not read.
class FilesResponse : public Response
{
public:
    using SourcesByBinary = QMap<QString, QStringList>;

    FilesResponse();
    explicit FilesResponse(const SourcesByBinary &sourcesByBinary);

    const SourcesByBinary &sourcesByBinary() const { return m_sourcesByBinary; }
    // Every file of every binary once; built once per content.
    const QSet<QString> &sourceFiles() const;
    void readSourcesByBinary(const QDomElement &parameter);

    // Always true: each binary's list gains the other's files it lacks.
    bool merge(Command *command, Response *other) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    SourcesByBinary m_sourcesByBinary;
    mutable QSet<QString> m_sourceFiles;
    // The files of each binary's list, for merging without a linear search;
    // made when a binary first gains files at a merge.
    QHash<QString, QSet<QString>> m_mergeIndex;
};
