#pragma once

#include "common/config/configmap.h"

#include <QMap>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <memory>

namespace TextEditor {
class ColorScheme;
}

// The source code editor's settings: tab size, lint marks, the external
// editor command, the editor font, whitespace display, vi emulation and the
// colour scheme. It also serves the colour scheme itself, loaded once from its
// style file, to the editors and to every view that colours its items like
// them.
//
// The configuration store owns it, resets it with its defaults, offers it
// every couple of a file before the profiler's settings see it (eatTriplet),
// lets it fill its two blocks when a user-level file is written, and lets it
// repair the font and external editor of older files (migrateSettings).
// Setters announce changes through editorConfigChanged, with a key or
// without; reading a file announces nothing. Used on the GUI thread only.
class EditorConfig : public QObject
{
    Q_OBJECT

public:
    // The two blocks; EDITOR is also the key of most change announcements.
    static inline const QString EDITOR = QStringLiteral("editor");
    static inline const QString FONT = QStringLiteral("fonts");

    static constexpr int DefaultTabSize = 8;
    static constexpr int DefaultFontSize = 13;
    static constexpr int DefaultFontZoom = 100;
    static inline const QString DefaultColourSchemeFile = QStringLiteral(":default.xml");
    // The scheme the automatic choice takes for a dark palette.
    static inline const QString DarkColourSchemeFile = QStringLiteral(":vim-inkpot.xml");

    explicit EditorConfig(QObject *parent = nullptr);
    ~EditorConfig() override;

    // Every setting back to its default, the cached scheme dropped and the
    // font family to be chosen afresh (findGoodFont) when first read, unless
    // a file or a setter names one before. Announces nothing.
    void setDefaults();
    // Repairs what a file of an older format version left: an unusable font
    // family and, up to version 17, "xdg-open" as external editor.
    void migrateSettings(int version);

    // Offers one couple of a file: true when the block is "editor" or "fonts"
    // (also when the key is unknown, which is reported through unrecognised),
    // false for any other block. Announces nothing.
    bool eatTriplet(const QString &block, const QString &key, const QString &value);
    // Sets the couples of both blocks in a table about to be written, leaving
    // other entries alone.
    void writeToConfigMap(ConfigMap &map) const;

    int getTabSize() const { return m_tabSize; }
    bool getLintEnabled() const { return m_lintEnabled; }
    // With expand, a leading tilde and environment variables are expanded.
    QString getExternalEditor(bool expand) const;
    int getFontZoom() const { return m_fontZoom; }
    bool getShowWhitespace() const { return m_showWhitespace; }
    bool getUseFakeVim() const { return m_useFakeVim; }
    // With fullPath and a non-empty name, the file the name resolves to.
    QString getColourSchemeFile(bool fullPath) const;
    bool getAutodetectColourScheme() const { return m_autodetectColourScheme; }
    int getFontSize() const
    {
        resolveFont();
        return m_fontSize;
    }
    QString getFontFamily() const
    {
        resolveFont();
        return m_fontFamily;
    }
    bool getAntiAliasCodeViewer() const { return m_antialias; }

    // A scheme name is an absolute path, ":" and a file of the installation's
    // styles directory, or a file of the user's own styles directory; ".xml"
    // may be left off. Resolves it to an existing file, or to the
    // installation's default scheme file with a warning.
    QString getColourSchemeFileFullPath(const QString &name) const;
    // The schemes to offer: ":" and the file name for those of the
    // installation, the plain file name for the user's, each to its full path.
    QMap<QString, QString> getColourSchemeList() const;
    // The scheme to use, loaded on first request and kept until the scheme
    // file or the automatic choice changes. Never null; owned by this object.
    const TextEditor::ColorScheme *getColorScheme() const;
    // True when the application palette's window is darker than its text.
    static bool isDarkTheme();
    // The application palette's active colour of the role; without a GUI
    // application object (a run from the command line) there is no palette,
    // and the colour of Qt's default one stands in.
    static QColor paletteColour(QPalette::ColorRole role);

    // True when the family, at the current font size, draws "0", "a" and "A".
    // Needs a GUI application object and the code font hooks
    // (ConfigHooks::codeFonts).
    bool checkFont(const QString &family) const;
    // Makes the best installed fixed-width family the font family ("helvetica"
    // when none is usable). Does nothing without a GUI application object or
    // without the code font hooks.
    void findGoodFont();
    // The families findGoodFont prefers, the most preferred last.
    static QStringList preferredFontFamilies();

public slots:
    void setTabSize(int size);
    void setFontFamily(const QString &family);
    void setFontSize(int size);
    void setFontZoom(int zoom);
    void setShowWhitespace(bool show);
    void setUseFakeVim(bool use);
    void setLintEnabled(bool enabled);
    void setAntiAliasCodeViewer(bool antialias);
    void setColourSchemeFile(const QString &file);
    void setAutodetectColourScheme(bool autodetect);
    void setExternalEditor(const QString &command);

signals:
    void editorConfigChanged();
    void editorConfigChanged(const QString &key);
    void unrecognised(const QString &block, const QString &key, const QString &value);

private:
    void eatEditorCouple(const QString &key, const QString &value);
    void eatFontCouple(const QString &key, const QString &value);
    void dropColorScheme();
    // What setDefaults and migrateSettings left to the first reader: the
    // family's choice, at the default size, or the check of a named family
    // (replaced, with the default size, when unusable).
    void resolveFont() const;
    // The check alone, when one is left: it judges the family a file named
    // before a later file or setter changes the font.
    void checkPendingFont();

    int m_tabSize = DefaultTabSize;
    bool m_lintEnabled = true;
    QString m_externalEditor;
    int m_fontZoom = DefaultFontZoom;
    bool m_showWhitespace = false;
    bool m_useFakeVim = false;
    QString m_colourSchemeFile = DefaultColourSchemeFile;
    // A cache of what the two settings above and below choose.
    mutable std::unique_ptr<TextEditor::ColorScheme> m_colorScheme;
    bool m_autodetectColourScheme = true;
    int m_fontSize = DefaultFontSize;
    QString m_fontFamily;
    bool m_fontChoicePending = false;
    bool m_fontCheckPending = false;
    bool m_antialias = true;
};
