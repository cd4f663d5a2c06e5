#pragma once

// An install tree that tests share, as every user of an installed program
// shares its one installation: the tree a maker lays out, published once
// at a path that follows from what the tree holds. Every test and every
// run that lays out the same tree finds it at the same path, so what the
// program shows of that path is alike in all of them. The tree appears
// whole or not at all and is read-only from then on, so tests running at
// the same time can share it; a test that changes its installation lays
// out a tree of its own instead.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace publishedtree {

// Stands for the tree's own path in its files while its name is worked out:
// a tree records where it lies, as installed profiles record their sources.
inline QByteArray rootMark()
{
    return QByteArrayLiteral("@PUBLISHED_TREE_ROOT@");
}

// The tree's files below the root, by path relative to it, in path order,
// each with the root's path replaced by the mark; false when one cannot be
// read.
inline bool readMarked(const QString &root, QList<std::pair<QString, QByteArray>> *files)
{
    QStringList paths;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    for (const QString &path : qAsConst(paths)) {
        QFile file(QDir(root).filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        files->append({path, file.readAll().replace(root.toUtf8(), rootMark())});
    }
    return true;
}

// Its folders readable by all, and changed by none.
inline void makeReadOnly(const QString &root)
{
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions enterable = readable | QFileDevice::ExeOwner
            | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList dirs;
    while (it.hasNext())
        dirs << it.next();
    dirs << root;
    for (const QString &dir : qAsConst(dirs))
        QFile::setPermissions(dir, enterable);
}

} // namespace publishedtree

// The path of the tree that `make` lays out below the root it is given,
// published below the temporary directory under a name that starts with
// `name`; empty when it could not be laid out or published.
inline QString publishedTree(const QString &name, const std::function<bool(const QString &)> &make)
{
    using namespace publishedtree;
    const QTemporaryDir stage(QDir::temp().filePath(name + QStringLiteral("-stage-XXXXXX")));
    if (!stage.isValid())
        return QString();
    const QString laid = stage.filePath(QStringLiteral("tree"));
    QList<std::pair<QString, QByteArray>> files;
    if (!QDir().mkpath(laid) || !make(laid) || !readMarked(laid, &files))
        return QString();
    // A maker may write a file's lines in another order from one process to
    // the next (as the order of its hash tables changes): the name follows
    // what the files hold, whatever the order of their lines, and the first
    // tree published of that content serves every later one.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &file : qAsConst(files)) {
        hash.addData(file.first.toUtf8() + '\0');
        QList<QByteArray> lines = file.second.split('\n');
        std::sort(lines.begin(), lines.end());
        hash.addData(QByteArray::number(lines.size()) + '\0');
        for (const QByteArray &line : qAsConst(lines))
            hash.addData(line + '\n');
    }
    const QString root = QDir::temp().filePath(
            name + QLatin1Char('-') + QString::fromLatin1(hash.result().toHex().left(12)));
    if (QFileInfo(root).isDir())
        return root;

    // Laid out again beside its place, then moved there in one step: a
    // test that finds the tree finds all of it. Another that got there
    // first keeps its own, which holds the same.
    QTemporaryDir part(root + QStringLiteral("-part-XXXXXX"));
    if (!part.isValid())
        return QString();
    for (const auto &file : qAsConst(files)) {
        const QString path = part.filePath(file.first);
        QFile out(path);
        QByteArray bytes = file.second;
        bytes.replace(rootMark(), root.toUtf8());
        if (!QDir().mkpath(QFileInfo(path).path()) || !out.open(QIODevice::WriteOnly)
            || out.write(bytes) != bytes.size())
            return QString();
        out.close();
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser
                           | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    if (std::rename(QFile::encodeName(part.path()).constData(),
                    QFile::encodeName(root).constData())
        == 0)
        makeReadOnly(root);
    return QFileInfo(root).isDir() ? root : QString();
}
