// The index in session files. Element "sources":
//   attributes recursive="yes|no", auto-internal="yes|no"
//   <directory>  one per manual source directory, in order
//   <manualfile> one per hand-added file, in order
//   <internal>   one per application-code directory
//   automatic session only:
//   <tagged>     one per file in the tags index
//   <cache> <directory>* <file><canonical/><absolute/></file>* <missing>* </cache>
// "debug" children of older files are read and ignored.

#include "common/projectfiles/projectfilesindex.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

// Keeps the first occurrence of each string in its place, so {a, b, a} gives {a, b}. The list's
// order has to survive because loadFromXml compares directory lists by order as well as by
// content.
QStringList withoutRepeats(const QStringList &list)
{
    QStringList unique;
    QSet<QString> seen;
    unique.reserve(list.size());
    for (const QString &item : list) {
        if (!seen.contains(item)) {
            seen.insert(item);
            unique.append(item);
        }
    }
    return unique;
}

// Leaves *value untouched when the attribute is absent, so the caller presets it with the current
// setting. Text other than "yes", in whatever letter case, reads as false.
bool readFlag(const QDomElement &element, const QString &name, bool *value)
{
    if (!element.hasAttribute(name))
        return false;
    *value = element.attribute(name).toLower() == QLatin1String("yes");
    return true;
}

} // namespace

// The writer must already stand in the open "sources" element, which the caller starts and ends.
// The attributes go out first, since none can be added once a child element has been written.
void ProjectFilesIndex::saveToXml(QXmlStreamWriter &writer, bool autoSave)
{
    writer.writeAttribute(QStringLiteral("recursive"), Saveable::boolToStr(mRecursiveSourceDirs));
    writer.writeAttribute(QStringLiteral("auto-internal"),
                          Saveable::boolToStr(mUseAutomaticInternalDirs));
    for (const QString &dir : qAsConst(mManualSourceDirs))
        writer.writeTextElement(QStringLiteral("directory"), dir);
    for (const QString &file : qAsConst(mAdditionalLocalFiles))
        writer.writeTextElement(QStringLiteral("manualfile"), file);
    for (const QString &dir : qAsConst(mInternalDirs))
        writer.writeTextElement(QStringLiteral("internal"), dir);
    // An ordinary session ends with the settings; the rest is state that searching and indexing
    // have produced.
    if (!autoSave)
        return;
    for (const QString &file : qAsConst(mFilesInTagsIndex))
        writer.writeTextElement(QStringLiteral("tagged"), file);
    writer.writeStartElement(QStringLiteral("cache"));
    for (const QString &dir : qAsConst(mSourceDirs))
        writer.writeTextElement(QStringLiteral("directory"), dir);
    for (auto it = mDebuggerToLocal.cbegin(); it != mDebuggerToLocal.cend(); ++it) {
        writer.writeStartElement(QStringLiteral("file"));
        writer.writeTextElement(QStringLiteral("canonical"), it.key());
        writer.writeTextElement(QStringLiteral("absolute"), it.value());
        writer.writeEndElement();
    }
    for (const QString &path : qAsConst(mMissingPaths))
        writer.writeTextElement(QStringLiteral("missing"), path);
    writer.writeEndElement();
}

// Reads into local collections first and compares them with the members afterwards, so that
// follow-up work is asked for only where a setting really differs. The result is true whatever the
// element holds.
bool ProjectFilesIndex::loadFromXml(const QDomElement &element, bool autoSave)
{
    // These three are filled by adding to them below, so old entries would mix with the loaded
    // ones. An ordinary session does not carry them and leaves them as they are.
    if (autoSave) {
        mSourceDirs.clear();
        mMissingPaths.clear();
        mFilesInTagsIndex.clear();
    }
    bool changed = false;
    bool recursive = mRecursiveSourceDirs;
    if (readFlag(element, QStringLiteral("recursive"), &recursive)
        && recursive != mRecursiveSourceDirs) {
        mRecursiveSourceDirs = recursive;
        changed = true;
    }

    QStringList dirs;
    QSet<QString> internalDirs;
    QSet<QString> manualFiles;
    QMap<QString, QString> cachedPaths;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        // Text and comment nodes turn into null elements and are passed over.
        if (child.isNull())
            continue;
        const QString tag = child.tagName();
        if (tag == QLatin1String("directory")) {
            dirs.append(child.text());
        } else if (tag == QLatin1String("internal")) {
            internalDirs.insert(child.text());
        } else if (tag == QLatin1String("manualfile")) {
            manualFiles.insert(child.text());
        } else if (autoSave && tag == QLatin1String("tagged")) {
            mFilesInTagsIndex.insert(child.text());
        } else if (autoSave && tag == QLatin1String("cache")) {
            for (QDomElement item = child.firstChildElement(); !item.isNull();
                 item = item.nextSiblingElement()) {
                const QString name = item.tagName();
                if (name == QLatin1String("directory")) {
                    mSourceDirs.append(item.text());
                } else if (name == QLatin1String("file")) {
                    const QString canonical
                        = item.firstChildElement(QStringLiteral("canonical")).text();
                    const QString absolute
                        = item.firstChildElement(QStringLiteral("absolute")).text();
                    // A pair lacking either path is dropped. If a canonical path occurs twice, the
                    // later pair replaces the earlier one.
                    if (!canonical.isEmpty() && !absolute.isEmpty())
                        cachedPaths.insert(canonical, absolute);
                } else if (name == QLatin1String("missing")) {
                    mMissingPaths.append(item.text());
                }
            }
            mSourceDirs = withoutRepeats(mSourceDirs);
            mMissingPaths = withoutRepeats(mMissingPaths);
        }
    }
    // Hints for the next search and for look-ups, never indexed files.
    if (autoSave)
        mCachedLocalPaths = cachedPaths;

    // The session's directories come before those of the command line, and a repeated one keeps
    // its earlier place: {/a, /b} with {/b, /c} gives {/a, /b, /c}. The comparison below is by
    // order, so a mere reordering counts as a change.
    const QStringList sourceDirs = withoutRepeats(dirs + mCommandLineSourceDirs);
    if (sourceDirs != mManualSourceDirs) {
        mManualSourceDirs = sourceDirs;
        changed = true;
    }

    // Compared as sets, so a different order alone does not rebuild the list.
    if (manualFiles != QSet<QString>(mAdditionalLocalFiles.cbegin(), mAdditionalLocalFiles.cend())) {
        mAdditionalLocalFiles.clear();
        for (const QString &file : qAsConst(manualFiles)) {
            addLocalFileImpl(file, file);
            // Whether or not the call above has listed the file, it ends up in the list once.
            if (!mAdditionalLocalFiles.contains(file))
                mAdditionalLocalFiles.append(file);
        }
        changed = true;
    }

    // Kept apart from "changed", because moving directories between application and external code
    // alters the tree but not which files are found.
    bool dirsChanged = false;
    bool automatic = mUseAutomaticInternalDirs;
    if (readFlag(element, QStringLiteral("auto-internal"), &automatic)
        && automatic != mUseAutomaticInternalDirs) {
        mUseAutomaticInternalDirs = automatic;
        dirsChanged = true;
    }
    // Saved directories count only in manual mode, so the flag above has to be read first.
    if (!mUseAutomaticInternalDirs && internalDirs != mInternalDirs) {
        mInternalDirs = internalDirs;
        dirsChanged = true;
    }

    // Loading an automatic session schedules nothing and signals nothing here.
    if (!autoSave) {
        if (changed)
            scheduleSearchForFilesTask(true);
        if (dirsChanged) {
            rebuildTreeModel();
            emit internalDirsChanged();
        }
    }
    return true;
}
