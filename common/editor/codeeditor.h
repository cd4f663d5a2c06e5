#pragma once

#include "common/editor/editorannotationcolumn.h"
#include "common/editor/editorhost.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class BreakpointTextMark;
class CodeEditorBaseWidget;
class EditorConfig;

class MissingFileWidget;
class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QTextCursor;
class QHBoxLayout;
class QVBoxLayout;

namespace TextEditor {
class FontSettings;
struct HighlighterSettings;
class MimeDatabase;
namespace FakeVim {
class FakeVimHandler;
}
} // namespace TextEditor

namespace version_control {
class Manager;
} // namespace version_control

// One source file (or other text document) in a code view: the component's
// text widget with reading and writing through the source-code portal (so
// that sources may live on a remote host), a stack of banners above the
// text, a missing-file page, per-line warnings, the identifier under the
// mouse and its jump, an external editor, the editor settings and the vi
// emulation's requests. Derived editors fill in cloning and the jump to an
// identifier. Lines count from 1 in every interface. GUI thread only.
class CodeEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentLine READ currentLine)
    Q_PROPERTY(QString fileName READ getFileName)

public:
    // One message bar of the stack above the text.
    struct Banner
    {
        QString identifier;
        QString text;
        QString toolTip;
        QString helpPage;
        QIcon icon;
        bool closable = false;
    };

    // Starts a program detached with its arguments; false when it did not
    // start.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
    // Asks for the name to save a source file to; empty when cancelled.
    using SaveFileNameAsker = std::function<QString()>;

    static inline const QString FileEditedBannerKey = QStringLiteral("file-edited-key");
    // The local path of the disassembly view, which never shows the
    // missing-file page.
    static inline const QString DisassemblyPath = QStringLiteral("Disassembly");
    static QString readOnlyMessage();

    CodeEditor(EditorHost *mainGUI, bool isSource, QWidget *parent, const char *name,
               bool editedThisSession, version_control::Manager *versionControl);
    ~CodeEditor() override;

    virtual CodeEditor *clone(QWidget *parent) = 0;

    virtual bool open(const QString &localPath, QString debugPath);
    void save();
    void saveAs();
    void revert();
    bool jumpTo(int line, int column, bool emitSignal = false);

    QString getDebugPath() const { return m_debugPath; }
    QString getLocalPath() const { return m_localPath; }
    QString getFileName() const;
    QPixmap getIcon() const;
    int getLine() const;
    int currentLine() const { return getLine(); }
    int getCursorColumn() const;
    void getLocation(int &line, int &column) const;
    void getSelectionLines(int &first, int &last) const;
    bool hasSelection() const;
    QString selectedText() const;
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    bool hasUnsavedChanges() const;
    bool differsFromSessionStart() const;
    QDateTime lastModified() const;
    bool isSource() const { return m_isSource; }
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool isPythonSource() const;
    bool isMissingLocal() const;
    QString getPairedFile() const { return m_pairedFile; }
    void setPairedFile(const QString &pairedFile) { m_pairedFile = pairedFile; }

    void pushBanner(const QString &identifier, const QString &text, const QString &toolTip,
                    const QString &helpPage, const QIcon &icon, bool closable);
    void popBanner();
    void removeBanner(const QString &identifier);
    bool hasBanner(const QString &identifier) const;
    void refreshBanner();
    bool isBannerVisible() const;
    void pushFileEditedBanner();
    QList<Banner> banners() const { return m_banners; }

    virtual void addWarning(int line, const QString &text);
    void clearWarnings();
    // Line to texts, by line; within a line the newest text first.
    QMultiMap<int, QString> warnings() const { return m_warnings; }

    QString selectionOrIdentifierAt(int position) const;
    QString currentSelectionOrIdentifier() const;
    void insertStandardContextMenuActions(QMenu *menu);
    void setRightSideWidget(QWidget *widget);
    CodeEditorBaseWidget *getBaseEditor() const { return m_baseEditor; }
    Q_INVOKABLE QColor getLineHighlight(int line);
    static void initHighlighter(const QString &definitionFilesPath);
    static TextEditor::MimeDatabase *mimeDatabase();
    void enterFakeVimCommandMode();
    TextEditor::FakeVim::FakeVimHandler *fakeVimHandler() const { return m_fakeVim; }
    version_control::AnnotationController *annotationController() const
    {
        return m_annotationColumn ? m_annotationColumn->controller() : nullptr;
    }
    MissingFileWidget *missingFileWidget() const { return m_missingFileWidget; }
    QAction *closeAction() const { return m_closeAction; }
    QAction *externalEditorAction() const { return m_externalEditorAction; }

    // How external editors are started (detached by default).
    void setExternalEditorLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // How saveAs asks for a name (the source-code save dialog by default).
    void setSaveFileNameAsker(SaveFileNameAsker asker) { m_saveFileNameAsker = std::move(asker); }

signals:
    void selectedLineChanged();
    void cursorPositionChanged();
    void pleaseCloseMe(bool force);
    void pleaseCloseAllEditors(bool force);
    void localPathChanged(QString localPath);
    void debugPathChanged(QString oldPath, QString newPath);
    void editorGainedFocus(QWidget *editor);
    void goForwardInNavigationHistory();
    void goBackInNavigationHistory();
    void switchToSiblingEditor(int step);
    void splitNone();
    void splitHorizontal();
    void splitVertical();
    void focusOnOtherSplit();
    void showEditorOptions();
    void updateFakeVimCommandBuffer(QString contents, int cursorPosition);
    void requestJumpTo(QString path);
    void requestJumpTo(const QString &path, int line);
    void requestFindInFiles(const QString &text);
    void modificationChanged(bool modified);
    void launchAssistant(const QString &page);
    void selectionChanged();

public slots:
    void openInExternalEditor();
    void grabFocus();
    virtual void reopenWithNewLocalPath(const QString &localPath, bool announce = true);
    void jumpToIdentifierUnderCursor();
    void openPairedFile();
    void foldAll();
    void unfoldAll();
    void foldUnannotated();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void editFile(int line, int column, const QString &content);
    virtual void updateNewerThanBinary();
    virtual void refreshMarks();

protected:
    virtual void configureDisplaySettings(const EditorConfig *config);
    virtual void configureHighlighterSettings();
    virtual void loadingFontSettings(const TextEditor::FontSettings *settings);
    virtual void jumpToIdentifier(const QString &identifier) = 0;

protected slots:
    void clickRequestJumpToIdentifier(int line, int position);
    void updateCursorOnIdentifier(int position);
    void restoreCachedIdentifier();
    virtual void configChanged(const QString &key);
    virtual void reload();
    virtual void contextMenuRequested(int line, int position, QMenu *menu);
    virtual void markRequested(int line, Qt::KeyboardModifiers modifiers,
                               Qt::MouseButton button);
    virtual void markContextMenuRequested(int line, QMenu *menu);
    virtual void markToolTipRequested(const QPoint &point, int line);
    virtual void toolTipRequested(const QPoint &point, int position, int line, int character);
    virtual void annotationsClicked(int column, int line, const QList<QModelIndex> &indexes,
                                    Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
    virtual void annotationContextMenuRequested(int column, int line, const QModelIndex &index,
                                                QMenu *menu);

protected:
    EditorHost *mainGUI() const { return m_mainGUI; }
    bool isLoading() const { return m_loading; }
    // Margin marks of derived editors are held with the warning marks, so
    // that one owner deletes every mark this editor made. Null when the
    // text widget refused the mark (its line does not exist).
    BreakpointTextMark *adoptMark(std::unique_ptr<BreakpointTextMark> mark);
    // Takes the mark out of the margin and deletes it when this editor made it.
    void deleteMark(BreakpointTextMark *mark);
    QPixmap warningIcon() const { return m_warningIcon; }
    version_control::Manager *versionControlManager() const { return m_versionControl; }
    // A clone starts where this view stands: the caret and both scroll
    // positions, as far as the copy's text reaches.
    void copyViewTo(CodeEditor *copy) const;

private:
    void buildBannerBar();
    void connectBaseEditor();
    void connectFakeVim();
    void updateSelectedLines();
    void trackEdits();
    void zoomBy(int step);
    void resetZoom();
    void configureBaseFontSettings(const EditorConfig *config);
    void showMissingFilePage();
    void dropMissingFileWidget();
    void finishSaveAs(const QString &name);
    void showReadOnlyMessage();

    // Vi emulation's requests.
    void handleExCommand(bool *handled, const QString &command, bool bang,
                         const QString &arguments, int count);
    void handleWindowCommand(int key);
    void indentRegion(int firstLine, int lastLine, QChar typedChar);
    void moveToMatchingParenthesis(bool *moved, bool *forward, QTextCursor *cursor);
    void checkForElectricCharacter(bool *result, QChar c);
    void requestHasBlockSelection(bool *on);
    void findRequested(bool reverse);
    void showExtraInformation(const QString &text);

    QPointer<EditorHost> m_mainGUI;
    const bool m_isSource;
    bool m_loading = false;
    bool m_editedThisSession;
    QString m_debugPath;
    QString m_localPath;
    QString m_pairedFile;
    QString m_cachedIdentifier;
    int m_firstSelectedLine = -1;
    int m_lastSelectedLine = -1;
    QMultiMap<int, QString> m_warnings;
    QList<Banner> m_banners;
    bool m_pendingJump = false;
    int m_pendingLine = 0;
    int m_pendingColumn = 0;
    QPixmap m_warningIcon;
    std::vector<std::unique_ptr<BreakpointTextMark>> m_warningMarks;

    // Children.
    CodeEditorBaseWidget *m_baseEditor = nullptr;
    QAction *m_closeAction = nullptr;
    QAction *m_externalEditorAction = nullptr;
    TextEditor::FakeVim::FakeVimHandler *m_fakeVim = nullptr;
    QWidget *m_missingFileArea = nullptr;
    MissingFileWidget *m_missingFileWidget = nullptr;
    QWidget *m_bannerBar = nullptr;
    QLabel *m_bannerIcon = nullptr;
    QLabel *m_bannerText = nullptr;
    QPushButton *m_bannerHelp = nullptr;
    QPushButton *m_bannerDismiss = nullptr;
    QHBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_editorColumn = nullptr;
    EditorAnnotationColumn *m_annotationColumn = nullptr;
    version_control::Manager *m_versionControl;

    Launcher m_launcher;
    SaveFileNameAsker m_saveFileNameAsker;
};
