/*
 * Moves settings between the text couples of a configuration file and the members of KIVConfig. A
 * reader takes one key and value and changes just what that key names, so setAppearanceDefaults
 * has to run before reading if keys absent from the file are to have their default values. The
 * write methods use the same block and key texts as the readers, which lets a saved file be read
 * back. The file dialog directories are held by FileDialogDirectories and not by the object. The
 * histories are found by the position of their block name in a fixed list.
 */
#include "common/config/kivconfig.h"

#include "common/config/config.h"
#include "common/config/confighooks.h"
#include "common/config/filedialogdirectories.h"
#include "common/config/saveable.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QFileInfo>

// The blocks of the user's working environment: "install", "window layout",
// "appearance", "file index", "version control", the directories of the
// file dialogs ("local directories", "remote directories" and the old
// "directories") and the histories ("recently used ...", item<n> = text).

namespace {
// Names that a reader and a writer both need are kept once here. If the two sides spelled one
// differently, a saved setting would not be found at the next start.
const QString windowLayoutBlock = QStringLiteral("window layout");
const QString appearanceBlock = QStringLiteral("appearance");
const QString fileIndexBlock = QStringLiteral("file index");
const QString dirsModeKey = QStringLiteral("application dirs mode");

// The dock layout is a multi-line text; in a file its line breaks are "|".
QString encodeLayout(const QString &layout)
{
    // QString::replace() works in place, so it is applied to a copy and the caller's layout keeps
    // its line breaks.
    QString encoded = layout;
    return encoded.replace(QLatin1Char('\n'), QLatin1Char('|'));
}

// Undoes encodeLayout: "a|b" becomes the two lines "a" and "b". The round trip is exact only for a
// layout without a "|" of its own, because each one read turns into a line break.
QString decodeLayout(const QString &text)
{
    QString decoded = text;
    return decoded.replace(QLatin1Char('|'), QLatin1Char('\n'));
}
} // namespace

// A key that is not known goes to unrecognised() and changes no member; the other readers with a
// fixed set of keys do the same.
void KIVConfig::eatInstallCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("icon"))
        mIconCreated = Saveable::strToBool(value);
    else
        unrecognised(QStringLiteral("install"), key, value);
}

// The window size stays the text found in the file, while the widths are parsed. toInt() gives 0
// for text that is no number, so such a width becomes 0 and does not fall back to the default of
// 170.
void KIVConfig::eatWindowLayoutCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("size"))
        mWindowSize = value;
    else if (key == QLatin1String("layout"))
        mDockWindows = decodeLayout(value);
    else if (key == QLatin1String("current line variables name width"))
        mCurrentLineVariablesNameWidth = value.toInt();
    else if (key == QLatin1String("local variables name width"))
        mLocalVariablesNameWidth = value.toInt();
    else if (key == QLatin1String("evaluate variables name width"))
        mEvaluateVariablesNameWidth = value.toInt();
    else
        unrecognised(windowLayoutBlock, key, value);
}

// The style and family names are stored unchecked. A font size that is no number becomes 0, the
// same value setAppearanceDefaults stores for a font without a point size.
void KIVConfig::eatAppearanceCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("style"))
        mStyle = value;
    else if (key == QLatin1String("override font"))
        mOverrideSystemFontSettings = Saveable::strToBool(value);
    else if (key == QLatin1String("family"))
        mGlobalFontName = value;
    else if (key == QLatin1String("size"))
        mGlobalFontSize = value.toInt();
    else if (key == QLatin1String("output viewer uses fixed width font"))
        mOutputViewerUsesFixedWidthFont = Saveable::strToBool(value);
    else
        unrecognised(appearanceBlock, key, value);
}

// One couple of the old block fills both maps, and the writers then save it under the two newer
// blocks. A later couple from one of those blocks replaces the directory for its own side only.
void KIVConfig::eatDirectoriesCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    setLocalDirectory(key, value);
    setRemoteDirectory(key, value);
}

// Any key is accepted, so nothing reaches unrecognised() from here, and the value is not checked
// to be an existing directory.
void KIVConfig::eatLocalDirectoriesCouple(Level::Type level, const QString &key,
                                          const QString &value)
{
    Q_UNUSED(level)
    setLocalDirectory(key, value);
}

void KIVConfig::eatRemoteDirectoriesCouple(Level::Type level, const QString &key,
                                           const QString &value)
{
    Q_UNUSED(level)
    setRemoteDirectory(key, value);
}

void KIVConfig::eatFileIndexCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key != dirsModeKey) {
        unrecognised(fileIndexBlock, key, value);
        return;
    }
    // Lower-casing makes "Auto/None" match "auto/none". A value that matches none of the four
    // gives the warning below, and the mode set before stays in force.
    const QString mode = value.toLower();
    if (mode == QLatin1String("auto"))
        mInternalDirsMode = InternalDirsAuto;
    else if (mode == QLatin1String("all"))
        mInternalDirsMode = InternalDirsAll;
    else if (mode == QLatin1String("none"))
        mInternalDirsMode = InternalDirsNone;
    else if (mode == QLatin1String("auto/none"))
        mInternalDirsMode = InternalDirsAutoNone;
    else
        qWarning(
            "%s",
            qPrintable(
                tr("Ignoring unexpected value '%1' for '%2' in config file.").arg(value, key)));
}

void KIVConfig::eatVersionControlCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("information enabled"))
        mVersionControlInformationEnabled = Saveable::strToBool(value);
    else
        unrecognised(QStringLiteral("version control"), key, value);
}

void KIVConfig::writeInstallKeys(ConfigMap &map) const
{
    map[QStringLiteral("install")][QStringLiteral("icon")] = Config::boolToYesNo(mIconCreated);
}

void KIVConfig::writeFileIndexKeys(ConfigMap &map) const
{
    QString mode;
    switch (mInternalDirsMode) {
    case InternalDirsNone:
        mode = QStringLiteral("none");
        break;
    case InternalDirsAuto:
        mode = QStringLiteral("auto");
        break;
    case InternalDirsAutoNone:
        mode = QStringLiteral("auto/none");
        break;
    // InternalDirsAll ends up here, as would a mode without a case of its own, so the text written
    // is always one that eatFileIndexCouple accepts.
    default:
        mode = QStringLiteral("all");
        break;
    }
    map[fileIndexBlock][dirsModeKey] = mode;
}

void KIVConfig::writeWindowLayoutKeys(ConfigMap &map) const
{
    // This must be a reference into the map: with a copy, the assignments below would not reach
    // the block that gets saved.
    ConfigCouples &layout = map[windowLayoutBlock];
    layout[QStringLiteral("size")] = mWindowSize;
    layout[QStringLiteral("layout")] = encodeLayout(mDockWindows);
    layout[QStringLiteral("current line variables name width")]
        = QString::number(mCurrentLineVariablesNameWidth);
    layout[QStringLiteral("local variables name width")]
        = QString::number(mLocalVariablesNameWidth);
    layout[QStringLiteral("evaluate variables name width")]
        = QString::number(mEvaluateVariablesNameWidth);
}

void KIVConfig::writeAppearanceKeys(ConfigMap &map) const
{
    ConfigCouples &appearance = map[appearanceBlock];
    appearance[QStringLiteral("style")] = mStyle;
    appearance[QStringLiteral("override font")] = Config::boolToYesNo(mOverrideSystemFontSettings);
    appearance[QStringLiteral("family")] = mGlobalFontName;
    appearance[QStringLiteral("size")] = QString::number(mGlobalFontSize);
    appearance[QStringLiteral("output viewer uses fixed width font")]
        = Config::boolToYesNo(mOutputViewerUsesFixedWidthFont);
}

void KIVConfig::writeRemoteDirectoriesKeys(ConfigMap &map) const
{
    // Couples are added or overwritten one at a time. The block is not emptied first, so other
    // keys already in the map under it stay.
    ConfigCouples &directories = map[QStringLiteral("remote directories")];
    const QMap<QString, QString> &remote = FileDialogDirectories::remote();
    for (auto it = remote.cbegin(); it != remote.cend(); ++it)
        directories[it.key()] = it.value();
}

void KIVConfig::writeLocalDirectoriesKeys(ConfigMap &map) const
{
    ConfigCouples &directories = map[QStringLiteral("local directories")];
    const QMap<QString, QString> &local = FileDialogDirectories::local();
    for (auto it = local.cbegin(); it != local.cend(); ++it)
        directories[it.key()] = it.value();
}

void KIVConfig::writeVersionControlKeys(ConfigMap &map) const
{
    map[QStringLiteral("version control")][QStringLiteral("information enabled")]
        = Config::boolToYesNo(mVersionControlInformationEnabled);
}

// mApplicationFont must be set before this runs, since family and size are taken from it. Besides
// the appearance, this also resets the file index, version control, window layout and install
// settings.
void KIVConfig::setAppearanceDefaults()
{
    // The font the application started with; Helvetica is not found on every
    // platform, so the generic family stands in for it.
    QString family = mApplicationFont.family();
    if (family == QLatin1String("Helvetica"))
        family = QStringLiteral("Sans Serif");
    // A generic name such as "Sans Serif" is no family the font chooser
    // lists: the family it stands for on this machine is the one in use.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // QFontInfo needs a GUI application. Under a plain QCoreApplication the cast above gives
        // null, this block is skipped and the name chosen so far is kept.
        QFont font(mApplicationFont);
        font.setFamily(family);
        const QString used = QFontInfo(font).family();
        if (!used.isEmpty())
            family = used;
    }
    mGlobalFontName = family;
    // A font sized in pixels reports a point size of -1, which is stored as 0; a 10 point font
    // gives 10.
    mGlobalFontSize = qMax(0, mApplicationFont.pointSize());
    mOverrideSystemFontSettings = false;
    mOutputViewerUsesFixedWidthFont = true;
    // mStyle holds the word "Default" and not the real style name, which goes to mPlatformStyle.
    // Without a currentName hook, mPlatformStyle keeps the value it had.
    mStyle = QStringLiteral("Default");
    // What "Default" stands for: the style the platform gave the application.
    if (const ConfigHooks::Styles &styles = ConfigHooks::styles(); styles.currentName)
        mPlatformStyle = styles.currentName();

    mInternalDirsMode = InternalDirsAuto;
    mVersionControlInformationEnabled = false;
    mWindowSize.clear();
    mDockWindows.clear();
    mCurrentLineVariablesNameWidth = 170;
    mLocalVariablesNameWidth = 170;
    mEvaluateVariablesNameWidth = 170;

    const QString installPath = Singleton<ZorvaneGlobals>::instance()->installPath();
    const QDir install(installPath);
    // The empty path is ruled out first because QDir takes an empty path as the current directory,
    // and a matching file there would then count as an installation. Either of the two files is
    // enough.
    mIconCreated = !installPath.isEmpty()
        && (QFileInfo::exists(install.filePath(QStringLiteral(".installed")))
            || QFileInfo::exists(install.filePath(QStringLiteral("kiv.pro"))));
}

// Gives an empty string for a key with no directory. value() leaves the map as it is, where
// operator[] would add the key and so put it in the next saved file.
QString KIVConfig::getLocalDirectory(const QString &key)
{
    return FileDialogDirectories::local().value(key);
}

QString KIVConfig::getRemoteDirectory(const QString &key)
{
    return FileDialogDirectories::remote().value(key);
}

// Replaces a directory stored earlier under the same key. writeLocalDirectoriesKeys reads the same
// map, so the new value is part of the next save.
void KIVConfig::setLocalDirectory(const QString &key, const QString &directory)
{
    FileDialogDirectories::local().insert(key, directory);
}

void KIVConfig::setRemoteDirectory(const QString &key, const QString &directory)
{
    FileDialogDirectories::remote().insert(key, directory);
}

// The order matters: historyForBlock picks the model by index in this list. A name added, removed
// or moved here needs the same change to the cases there.
QStringList KIVConfig::historyBlocks()
{
    return {
        QStringLiteral("recently used executables"),
        QStringLiteral("recently used arguments"),
        QStringLiteral("recently used mpi arguments"),
        QStringLiteral("recently used input files"),
        QStringLiteral("recently used working directories"),
        QStringLiteral("recently used find in files"),
    };
}

// The member keeps ownership, so the caller must not delete the result. For example, "recently
// used input files" has index 3 and gives mRecentInputFiles. An unknown name, or one in another
// case, has index -1 and gives null, which callers must expect.
RecentlyUsedItemsModel *KIVConfig::historyForBlock(const QString &block) const
{
    const QStringList blocks = historyBlocks();
    switch (blocks.indexOf(block)) {
    case 0:
        return mRecentExecutables.get();
    case 1:
        return mRecentArguments.get();
    case 2:
        return mRecentMpiArguments.get();
    case 3:
        return mRecentInputFiles.get();
    case 4:
        return mRecentWorkingDirectories.get();
    case 5:
        return mRecentFindInFiles.get();
    default:
        return nullptr;
    }
}
