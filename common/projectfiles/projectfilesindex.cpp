#include "common/projectfiles/projectfilesindex.h"

#include <QFileInfo>

ProjectFilesIndex::ProjectFilesIndex(QObject *parent)
    : QObject(parent)
{
}

ProjectFilesIndex::~ProjectFilesIndex() = default;

void ProjectFilesIndex::addFile(const QString &debugPath, const QString &localPath)
{
    if (debugPath.isEmpty() || localPath.isEmpty())
        return;
    const bool known = m_localPaths.contains(localPath);
    const bool remapped = m_localByDebug.value(debugPath) != localPath;
    m_localByDebug.insert(debugPath, localPath);
    if (!known)
        m_localPaths.append(localPath);
    if (!known || remapped)
        emit filesChanged();
}

QString ProjectFilesIndex::getLocalPath(const QString &path, AddToIndex add, UseFilesystem use)
{
    const auto found = m_localByDebug.constFind(path);
    if (found != m_localByDebug.constEnd())
        return found.value();
    if (use == UseTheFilesystem && !path.isEmpty() && QFileInfo(path).isFile()) {
        if (add == AddFoundToIndex)
            addFile(path, path);
        return path;
    }
    return QString();
}

QStringList ProjectFilesIndex::getLocalPaths() const
{
    return m_localPaths;
}

void ProjectFilesIndex::addFunction(const Position &position)
{
    if (!position.function.isEmpty())
        m_functions.append(position);
}

Position ProjectFilesIndex::findFirstExactFunction(const QString &name,
                                                   Qt::CaseSensitivity cs) const
{
    if (name.isEmpty())
        return Position();
    for (const Position &position : m_functions) {
        if (position.function.compare(name, cs) == 0)
            return position;
    }
    return Position();
}
