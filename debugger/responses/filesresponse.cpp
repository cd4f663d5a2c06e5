/*
 * Keeps a list of source files per binary, merges the lists of several answers and converts them
 * to and from a DOM document. Two derived structures hang on those lists: a flat set of all files,
 * built on demand, and a per-binary set that speeds up merging. Code that changes a list has to
 * keep both in step with it or drop them.
 */
#include "filesresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>

namespace {

const QString Binary = QStringLiteral("binary");
const QString SourceFile = QStringLiteral("source_file");
const QString NumFiles = QStringLiteral("num_files");

} // namespace

FilesResponse::FilesResponse()
    : Response(FILES)
{
}

FilesResponse::FilesResponse(const SourcesByBinary &sourcesByBinary)
    : Response(FILES)
    , m_sourcesByBinary(sourcesByBinary)
{
}

// An empty set means not built yet, so an answer without files goes through the loop at each call.
// The reference is to the cache itself, whose content goes at the next merge or read.
const QSet<QString> &FilesResponse::sourceFiles() const
{
    if (m_sourceFiles.isEmpty()) {
        for (const QStringList &files : m_sourcesByBinary) {
            for (const QString &file : files)
                m_sourceFiles.insert(file);
        }
    }
    return m_sourceFiles;
}

void FilesResponse::readSourcesByBinary(const QDomElement &parameter)
{
    for (QDomElement binary = parameter.firstChildElement(Binary); !binary.isNull();
         binary = binary.nextSiblingElement(Binary)) {
        QString path;
        QStringList files;
        // The binary's path is the element's own text and each child element is one file. Text
        // nodes are joined, so the path need not be in one piece.
        for (QDomNode node = binary.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (node.isText())
                path += node.toText().data();
            else if (node.isElement())
                files.append(node.toElement().text());
        }
        m_sourcesByBinary.insert(path, files);
        // The path's list has just been replaced. An index of the old list would make a later
        // merge skip files that the new one lacks.
        m_mergeIndex.remove(path);
    }
}

bool FilesResponse::merge(Command *, Response *other)
{
    const auto *files = dynamic_cast<const FilesResponse *>(other);
    if (!files)
        return false;
    // Dropped before the lists change, so that sourceFiles builds it afresh from the merged
    // content.
    m_sourceFiles.clear();
    for (auto it = files->m_sourcesByBinary.constBegin();
         it != files->m_sourcesByBinary.constEnd(); ++it) {
        auto mine = m_sourcesByBinary.find(it.key());
        if (mine == m_sourcesByBinary.end()) {
            // A binary new to this answer takes the other list as it is. Its index is made only if
            // a later merge brings a different list.
            m_sourcesByBinary.insert(it.key(), it.value());
            continue;
        }
        // Ranks of one job mostly list the same files in the same order.
        if (*mine == it.value())
            continue;
        auto index = m_mergeIndex.find(it.key());
        if (index == m_mergeIndex.end()) {
            index = m_mergeIndex.insert(it.key(), QSet<QString>(mine->cbegin(), mine->cend()));
        }
        // Own files keep their order and new ones go to the end: a.c, b.c merged with b.c, c.c
        // gives a.c, b.c, c.c. Index and list grow together, so a file repeated in the other list
        // is added once.
        for (const QString &file : it.value()) {
            if (!index->contains(file)) {
                index->insert(file);
                mine->append(file);
            }
        }
    }
    mergeImpl(files);
    return true;
}

QDomDocument *FilesResponse::toDoc() const
{
    // Held by the smart pointer while it is filled; release at the end hands it to the caller, who
    // must delete it.
    std::unique_ptr<QDomDocument> doc(newResponseDocument(FILES));
    QDomElement root = doc->documentElement();
    QDomElement parameter = appendParam(root, FILES, QVARIANTMAP, QString());
    int count = 0;
    for (auto it = m_sourcesByBinary.constBegin(); it != m_sourcesByBinary.constEnd(); ++it) {
        QDomElement binary = doc->createElement(Binary);
        binary.appendChild(doc->createTextNode(it.key()));
        for (const QString &file : it.value()) {
            QDomElement source = doc->createElement(SourceFile);
            source.appendChild(doc->createTextNode(file));
            binary.appendChild(source);
            // Counts list entries, so a file named by two binaries counts twice.
            ++count;
        }
        parameter.appendChild(binary);
    }
    parameter.setAttribute(NumFiles, count);
    return doc.release();
}

bool FilesResponse::readData(const QDomElement &element)
{
    m_sourceFiles.clear();
    if (element.tagName() != RESPONSE || element.attribute(NAME) != FILES)
        return false;
    // Succeeds only if at least one parameter has both the right name and the right type; an empty
    // map is still a success.
    bool read = false;
    for (QDomElement p = element.firstChildElement(PARAMETER); !p.isNull();
         p = p.nextSiblingElement(PARAMETER)) {
        if (p.attribute(NAME) == FILES && p.attribute(TYPE) == QVARIANTMAP) {
            readSourcesByBinary(p);
            read = true;
        }
    }
    return read;
}
