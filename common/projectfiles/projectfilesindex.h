#pragma once

#include "common/utils/position.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The session's index of the program's source files: the local file behind
// each path the debug information names, and the functions their tags name.
// Used on the GUI thread.
class ProjectFilesIndex : public QObject
{
    Q_OBJECT

public:
    enum AddToIndex { DoNotAddToIndex = 0, AddFoundToIndex = 1 };
    enum UseFilesystem { DoNotUseFilesystem = 0, UseTheFilesystem = 1 };

    explicit ProjectFilesIndex(QObject *parent = nullptr);
    ~ProjectFilesIndex() override;

    // Records that the debug path is read from the local file; announces
    // filesChanged when the set of known files changed.
    void addFile(const QString &debugPath, const QString &localPath);
    // The local file of a path as the debugger reports it; empty when none
    // is known. With UseTheFilesystem an existing local file of that very
    // path counts, and with AddFoundToIndex it is remembered.
    QString getLocalPath(const QString &path, AddToIndex add = DoNotAddToIndex,
                         UseFilesystem use = DoNotUseFilesystem);
    // Every local path the index knows, each once.
    QStringList getLocalPaths() const;

    // Records a function of the tags index (its name and where it is).
    void addFunction(const Position &position);
    // The first function recorded under exactly that name; the empty
    // position when there is none.
    Position findFirstExactFunction(const QString &name, Qt::CaseSensitivity cs) const;

signals:
    void filesChanged();

private:
    QHash<QString, QString> m_localByDebug;
    QStringList m_localPaths;
    QVector<Position> m_functions;
};
