#pragma once

// An install tree that tests share, as every user of an installed program
// shares its one installation: the tree a maker lays out, published once
// at a path that follows from what the tree holds. Every test and every
// run that lays out the same tree finds it at the same path, so what the
// program shows of that path is alike in all of them. The tree appears
// whole or not at all and is read-only from then on, so tests running at
// the same time can share it; a test that changes its installation lays
// out a tree of its own instead.
//
// Each process that uses a tree holds a shared lock on its folder while it
// runs; the last to end removes it, as does a later publishing of that
// name, which removes the trees of that name nobody holds (left by a
// process that was killed, or of another content), so that trees do not
// pile up in the temporary folder.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace publishedtree {

// Stands for the tree's own path in its files while its name is worked out:
// a tree records where it lies, as installed profiles record their sources.
inline QByteArray rootMark()
{
    return QByteArrayLiteral("@PUBLISHED_TREE_ROOT@");
}

// A line that names the build of the program that wrote the file (its
// commit and time), which differs from one build to the next while the
// tree holds the same: left out of its name.
inline bool namesTheWritersBuild(const QByteArray &line)
{
    return line.contains("<lum_build_info ");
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

// The folders below the root that hold nothing, by path relative to it, in
// path order: an installation's folders are part of it (the program looks
// for its bin/, lib/ and libexec/) even while they are empty.
inline QStringList emptyFolders(const QString &root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        if (QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            folders << QDir(root).relativeFilePath(folder);
    }
    folders.sort();
    return folders;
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

// Removes a read-only tree by the C++ library alone, so that it can go at
// the process's end, after Qt's own statics: its folders writable again
// first.
inline void removeTree(const std::string &root)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error))
        if (it->is_directory(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(root, error);
}

// The folder's descriptor, with a shared lock on it, when the folder at
// that path is still the one locked (one being removed is renamed first);
// -1 otherwise.
inline int holdShared(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat held = {};
    struct stat there = {};
    if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &held) != 0 || ::stat(path.c_str(), &there) != 0
        || held.st_ino != there.st_ino || held.st_dev != there.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the tree when no other process holds it (the caller's own lock,
// if `fd` holds one, is turned into the only one); closes `fd`.
inline void removeIfUnheld(const std::string &path, int fd)
{
    const int own = fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return;
    struct stat held = {};
    struct stat there = {};
    if (::flock(own, LOCK_EX | LOCK_NB) == 0 && ::fstat(own, &held) == 0
        && ::stat(path.c_str(), &there) == 0 && held.st_ino == there.st_ino
        && held.st_dev == there.st_dev) {
        // Out of the way under the lock, so that nobody finds it any more,
        // then gone.
        const std::string gone = path + "-gone-" + std::to_string(::getpid());
        if (std::rename(path.c_str(), gone.c_str()) == 0)
            removeTree(gone);
    }
    ::close(own);
}

// The trees this process holds, by path; given up when it ends.
struct Held
{
    struct Tree
    {
        QString path;
        std::string native;
        int fd = -1;
    };
    QHash<QString, Tree> trees;

    ~Held()
    {
        for (const Tree &tree : qAsConst(trees))
            removeIfUnheld(tree.native, tree.fd);
    }
};

inline Held &held()
{
    static Held trees;
    return trees;
}

// The trees published under the name that nobody holds, but the one at
// `keep`, go.
inline void sweep(const QString &name, const QString &keep)
{
    const QRegularExpression published(QStringLiteral("^%1-[0-9a-f]{12}$")
                                               .arg(QRegularExpression::escape(name)));
    const QStringList entries = QDir::temp().entryList(
            {name + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        const QString path = QDir::temp().filePath(entry);
        if (published.match(entry).hasMatch() && path != keep)
            removeIfUnheld(QFile::encodeName(path).toStdString(), -1);
    }
}

} // namespace publishedtree

// The path of the tree that `make` lays out below the root it is given,
// published below the temporary directory under a name that starts with
// `name`; empty when it could not be laid out or published. The process
// holds the tree until it ends.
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
    const QStringList folders = emptyFolders(laid);
    // A maker may write a file's lines in another order from one process to
    // the next (as the order of its hash tables changes): the name follows
    // what the files hold, whatever the order of their lines, and the first
    // tree published of that content serves every later one.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &file : qAsConst(files)) {
        hash.addData(file.first.toUtf8() + '\0');
        QList<QByteArray> lines = file.second.split('\n');
        lines.erase(std::remove_if(lines.begin(), lines.end(), &namesTheWritersBuild), lines.end());
        std::sort(lines.begin(), lines.end());
        hash.addData(QByteArray::number(lines.size()) + '\0');
        for (const QByteArray &line : qAsConst(lines))
            hash.addData(line + '\n');
    }
    for (const QString &folder : folders)
        hash.addData(folder.toUtf8() + "/\0");
    const QString root = QDir::temp().filePath(
            name + QLatin1Char('-') + QString::fromLatin1(hash.result().toHex().left(12)));
    const std::string native = QFile::encodeName(root).toStdString();
    Held &trees = held();
    if (trees.trees.contains(root))
        return root;

    // Held where another process published it; else laid out again beside
    // its place and moved there in one step, held from before the move: a
    // test that finds the tree finds all of it. Another that got there
    // first keeps its own, which holds the same.
    int fd = -1;
    for (int attempt = 0; attempt < 5 && fd < 0; ++attempt) {
        fd = holdShared(native);
        if (fd >= 0)
            break;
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
        for (const QString &folder : folders)
            if (!QDir().mkpath(part.filePath(folder)))
                return QString();
        const std::string laidOut = QFile::encodeName(part.path()).toStdString();
        const int partFd = ::open(laidOut.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (partFd < 0)
            return QString();
        if (::flock(partFd, LOCK_SH) == 0 && std::rename(laidOut.c_str(), native.c_str()) == 0) {
            makeReadOnly(root);
            fd = partFd;
        } else {
            ::close(partFd);
        }
    }
    if (fd < 0)
        return QString();
    trees.trees.insert(root, {root, native, fd});
    sweep(name, root);
    return root;
}
