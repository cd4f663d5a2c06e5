#include "common/config/editorconfig.h"

#include "common/config/classiccolorscheme.h"
#include "common/config/config.h"
#include "common/config/confighooks.h"
#include "common/startup/argparser.h"
#include "common/utils/expandvars.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "platform/texteditor/schemes/colorscheme.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString TabSizeKey = QStringLiteral("tab size");
const QString LintEnabledKey = QStringLiteral("lint enabled");
const QString ExternalKey = QStringLiteral("external");
const QString ShowWhitespaceKey = QStringLiteral("show whitespace");
const QString UseFakeVimKey = QStringLiteral("use fake vim");
const QString ColourSchemeKey = QStringLiteral("colour scheme");
const QString AutodetectColourSchemeKey = QStringLiteral("autodetect colour scheme");
const QString FontSizeKey = QStringLiteral("size");
const QString FontFamilyKey = QStringLiteral("family");
const QString AntialiasKey = QStringLiteral("antialias");

// Fonts, metrics and palettes exist only with a GUI application object.
bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Fonts are judged by the GUI utilities, through the hooks start-up sets.
bool canJudgeFonts()
{
    const ConfigHooks::CodeFonts &fonts = ConfigHooks::codeFonts();
    return hasGuiApplication() && fonts.usable && fonts.find;
}

// Warnings about style files and fonts are for runs with a user to read them.
bool isInteractiveRun()
{
    return ArgParser::commandLine && ArgParser::commandLine->isInteractive();
}

// Integers of the two blocks are decimal; anything else reads as 0.
int readInt(const QString &value)
{
    return value.toInt(nullptr, 10);
}

QString builtinStylesDir()
{
    return Singleton<ZorvaneGlobals>::instance()->resourcesPath() + QLatin1String("/styles/");
}

QString userStylesDir()
{
    return Singleton<ZorvaneGlobals>::instance()->localConfigDir() + QLatin1String("/styles/");
}

void addSchemeFiles(const QString &dirPath, const QString &keyPrefix, QMap<QString, QString> &list)
{
    const QDir dir(dirPath);
    if (!dir.exists())
        return;
    const QFileInfoList files = dir.entryInfoList(
        QDir::Files | QDir::Readable | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.fileName().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            list.insert(keyPrefix + file.fileName(), dirPath + file.fileName());
    }
}

} // namespace

EditorConfig::EditorConfig(QObject *parent)
    : QObject(parent)
{
}

EditorConfig::~EditorConfig() = default;

void EditorConfig::dropColorScheme()
{
    m_colorScheme.reset();
}

void EditorConfig::setDefaults()
{
    m_tabSize = DefaultTabSize;
    m_lintEnabled = true;
    m_externalEditor = QString();
    m_fontZoom = DefaultFontZoom;
    m_showWhitespace = false;
    m_useFakeVim = false;
    m_colourSchemeFile = DefaultColourSchemeFile;
    m_autodetectColourScheme = true;
    dropColorScheme();
    m_fontSize = DefaultFontSize;
    // Scanning the installed families takes a while: a file naming its
    // family spares it, so the choice waits for the first reader.
    m_fontChoicePending = canJudgeFonts();
    m_fontCheckPending = false;
    m_antialias = true;
}

void EditorConfig::resolveFont() const
{
    auto *self = const_cast<EditorConfig *>(this);
    if (m_fontChoicePending) {
        // At the size the defaults had when the choice was asked for.
        const int size = m_fontSize;
        self->m_fontSize = DefaultFontSize;
        self->findGoodFont();
        self->m_fontSize = size;
    }
    self->checkPendingFont();
}

void EditorConfig::checkPendingFont()
{
    if (!m_fontCheckPending)
        return;
    m_fontCheckPending = false;
    if (!checkFont(m_fontFamily) || !QFontDatabase().families().contains(m_fontFamily)) {
        findGoodFont();
        m_fontSize = DefaultFontSize;
    }
}

void EditorConfig::migrateSettings(int version)
{
    // Without a GUI application no font can be judged, and a family chosen
    // for another display is better kept than replaced blindly.
    if (version > 0) {
        // A family still to be chosen is chosen usable. A named one is
        // checked by its first reader: loading a font to judge it takes a
        // while, and start-up shows no code.
        if (!m_fontChoicePending && canJudgeFonts())
            m_fontCheckPending = true;
        if (version > 17)
            return;
    } else {
        // A check an earlier file left judges that file's family first.
        checkPendingFont();
        if (!m_fontChoicePending
            && (m_fontFamily == QLatin1String("fixed") || m_fontFamily == QLatin1String("Fixed")))
            findGoodFont();
    }
    // Old releases offered the desktop's opener as editor; it opens files in
    // whatever the desktop likes, not at a line.
    if (m_externalEditor.mid(m_externalEditor.lastIndexOf(QLatin1Char('/')) + 1)
        == QLatin1String("xdg-open"))
        m_externalEditor = QString();
}

// Block "editor": "tab size" (decimal), "lint enabled", "external" (a command
// line), "show whitespace", "use fake vim" (read, never written), "colour
// scheme" (a scheme name) and "autodetect colour scheme". Block "fonts":
// "size" (decimal, points), "family" and "antialias". Flags are "yes" or
// "true" in any case for true.
bool EditorConfig::eatTriplet(const QString &block, const QString &key, const QString &value)
{
    if (block == EDITOR) {
        eatEditorCouple(key, value);
        return true;
    }
    if (block == FONT) {
        eatFontCouple(key, value);
        return true;
    }
    return false;
}

void EditorConfig::eatEditorCouple(const QString &key, const QString &value)
{
    if (key == TabSizeKey) {
        m_tabSize = readInt(value);
    } else if (key == ExternalKey) {
        m_externalEditor = value;
    } else if (key == LintEnabledKey) {
        m_lintEnabled = Config::strToBool(value);
    } else if (key == ShowWhitespaceKey) {
        m_showWhitespace = Config::strToBool(value);
    } else if (key == UseFakeVimKey) {
        m_useFakeVim = Config::strToBool(value);
    } else if (key == ColourSchemeKey) {
        m_colourSchemeFile = value;
        dropColorScheme();
    } else if (key == AutodetectColourSchemeKey) {
        m_autodetectColourScheme = Config::strToBool(value);
        dropColorScheme();
    } else {
        emit unrecognised(EDITOR, key, value);
    }
}

void EditorConfig::eatFontCouple(const QString &key, const QString &value)
{
    // A check left by an earlier file's migration judges that file's font.
    checkPendingFont();
    if (key == FontFamilyKey) {
        m_fontFamily = value;
        m_fontChoicePending = false;
    } else if (key == FontSizeKey)
        m_fontSize = readInt(value);
    else if (key == AntialiasKey)
        m_antialias = Config::strToBool(value);
    else
        emit unrecognised(FONT, key, value);
}

void EditorConfig::writeToConfigMap(ConfigMap &map) const
{
    ConfigCouples &editor = map[EDITOR];
    editor.insert(TabSizeKey, QString::number(m_tabSize));
    editor.insert(LintEnabledKey, Config::boolToYesNo(m_lintEnabled));
    editor.insert(ExternalKey, m_externalEditor);
    editor.insert(ShowWhitespaceKey, Config::boolToYesNo(m_showWhitespace));
    editor.insert(ColourSchemeKey, m_colourSchemeFile);
    editor.insert(AutodetectColourSchemeKey, Config::boolToYesNo(m_autodetectColourScheme));
    resolveFont();
    ConfigCouples &fonts = map[FONT];
    fonts.insert(FontSizeKey, QString::number(m_fontSize));
    fonts.insert(FontFamilyKey, m_fontFamily);
    fonts.insert(AntialiasKey, Config::boolToYesNo(m_antialias));
}

QString EditorConfig::getExternalEditor(bool expand) const
{
    return expand ? expandVars(m_externalEditor) : m_externalEditor;
}

QString EditorConfig::getColourSchemeFile(bool fullPath) const
{
    if (fullPath && !m_colourSchemeFile.isEmpty())
        return getColourSchemeFileFullPath(m_colourSchemeFile);
    return m_colourSchemeFile;
}

QString EditorConfig::getColourSchemeFileFullPath(const QString &name) const
{
    const QString fallback = builtinStylesDir() + QLatin1String("default.xml");
    if (name.startsWith(QLatin1Char('/'))) {
        if (QFileInfo::exists(name))
            return name;
        if (isInteractiveRun())
            qWarning().noquote() << QLatin1String("Editor style file ") + name
                    + QLatin1String(" does not exist on the local filesystem. Using fallback.");
        return fallback;
    }
    QString fileName = name;
    if (!fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        fileName += QLatin1String(".xml");
    QString dir;
    if (fileName.startsWith(QLatin1Char(':'))) {
        fileName.remove(0, 1);
        dir = builtinStylesDir();
    } else {
        dir = userStylesDir();
    }
    const QString path = dir + fileName;
    if (QFileInfo::exists(path))
        return path;
    if (isInteractiveRun())
        qWarning().noquote() << QLatin1String("Editor style file ") + fileName
                + QLatin1String(" not found in ") + dir + QLatin1String(". Using fallback.");
    return fallback;
}

QMap<QString, QString> EditorConfig::getColourSchemeList() const
{
    QMap<QString, QString> list;
    addSchemeFiles(builtinStylesDir(), QStringLiteral(":"), list);
    addSchemeFiles(userStylesDir(), QString(), list);
    return list;
}

const TextEditor::ColorScheme *EditorConfig::getColorScheme() const
{
    if (m_colorScheme)
        return m_colorScheme.get();
    QString path;
    if (m_autodetectColourScheme)
        path = getColourSchemeFileFullPath(isDarkTheme() ? DarkColourSchemeFile
                                                         : DefaultColourSchemeFile);
    else if (!m_colourSchemeFile.isEmpty())
        path = getColourSchemeFileFullPath(m_colourSchemeFile);

    auto scheme = std::make_unique<TextEditor::ColorScheme>();
    bool loaded = false;
    if (!path.isEmpty()) {
        loaded = scheme->load(path);
        if (!loaded && isInteractiveRun())
            qWarning().noquote() << QLatin1String("Error in editor style file ") + path
                    + QLatin1String(". Falling back to KIV-classic.");
    }
    // A failed load is cached like a good one, so its warning comes once.
    if (!loaded)
        *scheme = ClassicColorScheme();
    m_colorScheme = std::move(scheme);
    return m_colorScheme.get();
}

QColor EditorConfig::paletteColour(QPalette::ColorRole role)
{
    if (hasGuiApplication())
        return QGuiApplication::palette().color(QPalette::Active, role);
    switch (role) {
    case QPalette::Highlight:
        return QColor(48, 140, 198);
    case QPalette::Text:
    case QPalette::WindowText:
    case QPalette::ButtonText:
        return QColor(Qt::black);
    case QPalette::Window:
    case QPalette::Button:
        return QColor(239, 239, 239);
    default:
        return QColor(Qt::white);
    }
}

bool EditorConfig::isDarkTheme()
{
    if (!hasGuiApplication())
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness()
        < palette.color(QPalette::WindowText).lightness();
}

bool EditorConfig::checkFont(const QString &family) const
{
    resolveFont();
    return canJudgeFonts() && ConfigHooks::codeFonts().usable(family, m_fontSize);
}

QStringList EditorConfig::preferredFontFamilies()
{
    return {QStringLiteral("Bitstream Terminal"), QStringLiteral("Monospace"),
            QStringLiteral("Typewriter"),         QStringLiteral("FreeMono"),
            QStringLiteral("Lucidatypewriter"),   QStringLiteral("LucidaTypewriter"),
            QStringLiteral("Consolas"),           QStringLiteral("Lucida Console"),
            QStringLiteral("Courier New")};
}

void EditorConfig::findGoodFont()
{
    m_fontChoicePending = false;
    resolveFont();
    if (!canJudgeFonts())
        return;
    // Smoothness is judged at 10 points, the size the families are made for,
    // whatever size the editor uses.
    QString family = ConfigHooks::codeFonts().find(preferredFontFamilies(), m_fontSize, 10);
    if (family.isEmpty()) {
        if (isInteractiveRun())
            qWarning("Can't find a suitable fixed width font for the code viewer.");
        family = QStringLiteral("helvetica");
    }
    m_fontFamily = family;
}

void EditorConfig::setTabSize(int size)
{
    m_tabSize = size;
    emit editorConfigChanged(EDITOR);
}

void EditorConfig::setFontFamily(const QString &family)
{
    // A check a file left judges the file's font, not the one set.
    checkPendingFont();
    m_fontFamily = family;
    m_fontChoicePending = false;
    emit editorConfigChanged(EDITOR);
}

void EditorConfig::setFontSize(int size)
{
    // A check a file left judges the file's font, not the one set.
    checkPendingFont();
    m_fontSize = size;
    emit editorConfigChanged(EDITOR);
}

void EditorConfig::setFontZoom(int zoom)
{
    m_fontZoom = zoom;
    emit editorConfigChanged(EDITOR);
}

void EditorConfig::setShowWhitespace(bool show)
{
    m_showWhitespace = show;
    emit editorConfigChanged(EDITOR);
}

void EditorConfig::setUseFakeVim(bool use)
{
    m_useFakeVim = use;
    emit editorConfigChanged(EDITOR);
}

void EditorConfig::setLintEnabled(bool enabled)
{
    m_lintEnabled = enabled;
    emit editorConfigChanged(LintEnabledKey);
}

void EditorConfig::setAntiAliasCodeViewer(bool antialias)
{
    m_antialias = antialias;
    emit editorConfigChanged();
}

void EditorConfig::setColourSchemeFile(const QString &file)
{
    m_colourSchemeFile = file;
    dropColorScheme();
    emit editorConfigChanged();
}

void EditorConfig::setAutodetectColourScheme(bool autodetect)
{
    m_autodetectColourScheme = autodetect;
    dropColorScheme();
    emit editorConfigChanged();
}

void EditorConfig::setExternalEditor(const QString &command)
{
    m_externalEditor = command;
}
