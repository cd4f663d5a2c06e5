/*
 * Surrounds a text widget with a missing-file page, a banner bar and a find bar, and ties it to
 * the configuration, the portals and the FakeVim handler. open() reads the text through the source
 * code portal and shows either the text or the missing-file page; a jumpTo() made while that page
 * is up is remembered and replayed by reopenWithNewLocalPath(). Cursor moves and folding reach
 * updateSelectedLines(), which announces a changed line range, and edits reach trackEdits(), which
 * raises or removes the edited banner. m_localPath is the file that is read and written,
 * m_debugPath the name it was asked for under. m_loading marks the time in which text changes do
 * not count as edits.
 */
#include "common/editor/codeeditor.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/editor/breakpointtextmark.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/missingfilewidget.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/remote/remoteportal.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/fileutil.h"
#include "common/utils/pathchecker.h"
#include "common/utils/position.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/toplevelwindow.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "platform/kiv-util/pathstring.h"
#include "platform/texteditor/aggregate.h"
#include "platform/texteditor/basetextdocument.h"
#include "platform/texteditor/basetextfind.h"
#include "platform/texteditor/fakevimhandler.h"
#include "platform/texteditor/findsystem.h"
#include "platform/texteditor/mimedatabase.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QScrollBar>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

using TextEditor::FakeVim::FakeVimHandler;

namespace {

// Created on first use and shared by every editor for the program's life.
std::unique_ptr<TextEditor::MimeDatabase> &theMimeDatabase()
{
    // Callers get the holder itself, so that initHighlighter() can fill it. It is empty until then
    // and has to be tested before use.
    static std::unique_ptr<TextEditor::MimeDatabase> database;
    return database;
}

std::unique_ptr<TextEditor::HighlighterSettings> &theHighlighterSettings()
{
    static std::unique_ptr<TextEditor::HighlighterSettings> settings;
    return settings;
}

constexpr int MinimumFontZoom = 20;
constexpr int DefaultFontZoom = 100;

// Gives a picture that fits the 16 by 16 banner icon. It asks the application style, so a
// QApplication must exist.
QPixmap makeWarningIcon()
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QPixmap pixmap = icon.pixmap(QSize(32, 32));
    if (pixmap.isNull()) {
        // No themed image: a plain warning sign of our own.
        pixmap = QPixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 200, 0));
        painter.setPen(Qt::black);
        const QPointF triangle[3] = {{16, 2}, {30, 29}, {2, 29}};
        painter.drawPolygon(triangle, 3);
        painter.drawText(QRect(0, 8, 32, 22), Qt::AlignCenter, QStringLiteral("!"));
    }
    return pixmap.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QString CodeEditor::readOnlyMessage()
{
    return tr("Code viewer is read only");
}

CodeEditor::CodeEditor(EditorHost *mainGUI, bool isSource, QWidget *parent, const char *name,
                       bool editedThisSession, version_control::Manager *versionControl)
    : QWidget(parent)
    , m_mainGUI(mainGUI)
    , m_isSource(isSource)
    , m_editedThisSession(editedThisSession)
    , m_warningIcon(makeWarningIcon())
    , m_versionControl(versionControl)
    , m_launcher([](const QString &program, const QStringList &arguments) {
        // The launcher is a member so that it can be replaced; openInExternalEditor() takes a
        // false result as a failed start.
        return QProcess::startDetached(program, arguments);
    })
{
    setObjectName(QLatin1String(name));
    // Closing the widget deletes it, so code that outlives a close must hold a QPointer, as
    // saveAs() does.
    setAttribute(Qt::WA_DeleteOnClose);

    m_mainLayout = new QHBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_editorColumn = new QVBoxLayout;
    m_editorColumn->setContentsMargins(0, 0, 0, 0);
    m_editorColumn->setSpacing(0);

    // The text widget takes the database pointer in its constructor, so the database has to be
    // there first. If nobody has called initHighlighter() yet, the first editor does it, and a
    // later call with another path has no effect.
    if (!theMimeDatabase())
        initHighlighter(QString());

    m_baseEditor = new CodeEditorBaseWidget(theMimeDatabase().get(), this);
    m_baseEditor->setReadOnly(true);
    m_baseEditor->setWheelZoomEnabled(true);
    configureHighlighterSettings();

    auto *find = new TextEditor::BaseTextFind(m_baseEditor, m_baseEditor);
    connect(find, &TextEditor::BaseTextFind::highlightAllRequested, m_baseEditor,
            &TextEditor::BaseTextEditorWidget::highlightSearchResults);
    auto *aggregate = new TextEditor::Aggregate(m_baseEditor);
    aggregate->add(m_baseEditor);
    aggregate->add(find);

    m_closeAction = new QAction(tr("Close"), this);
    m_closeAction->setShortcut(QKeySequence::Close);
    m_closeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_closeAction, &QAction::triggered, this, [this] { emit pleaseCloseMe(false); });
    // So that its shortcut works wherever the focus is inside the editor.
    addAction(m_closeAction);

    m_externalEditorAction = new QAction(tr("Open in external editor"), this);
    // Set once, for the portal in use now; openInExternalEditor() tests the portal again when it
    // runs.
    m_externalEditorAction->setEnabled(
        !qobject_cast<RemotePortal *>(Portal::getSourceCodeReaderInstance()));
    connect(m_externalEditorAction, &QAction::triggered, this,
            &CodeEditor::openInExternalEditor);

    connectBaseEditor();

    // An empty, hidden container that keeps the place in the column. showMissingFilePage() puts a
    // new page into it each time one is needed.
    m_missingFileArea = new QWidget(this);
    auto *missingLayout = new QVBoxLayout(m_missingFileArea);
    missingLayout->setContentsMargins(0, 0, 0, 0);
    missingLayout->setSpacing(0);
    m_missingFileArea->hide();
    m_editorColumn->addWidget(m_missingFileArea);
    auto *bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    bottomLine->setFrameShadow(QFrame::Raised);

    buildBannerBar();

    m_editorColumn->addWidget(m_bannerBar);
    m_editorColumn->addWidget(m_baseEditor, 1);
    m_editorColumn->addWidget(new TextEditor::FindToolBarPlaceHolder(this));
    m_editorColumn->addWidget(bottomLine);
    m_mainLayout->addLayout(m_editorColumn, 1);

    // The handler gets its listeners before the event filter goes in, so the first key it handles
    // already finds them connected.
    m_fakeVim = new FakeVimHandler(m_baseEditor, this);
    connectFakeVim();
    m_fakeVim->installEventFilter();

    if (m_isSource) {
        // Only source editors start out writable and follow edits. This state lasts until open()
        // gets a path and sets it from the file's own permission.
        m_baseEditor->setReadOnly(false);
        connect(m_baseEditor, &TextEditor::BaseTextEditorWidget::contentsChanged, this,
                &CodeEditor::trackEdits);
        // This connection, like the layout one in connectBaseEditor(), belongs to the present
        // QTextDocument. Giving the widget another document would silently cut it off.
        connect(m_baseEditor->document(), &QTextDocument::modificationChanged, this,
                &CodeEditor::modificationChanged);
    }

    m_baseEditor->setLineAnnotationsVisible(true);
    if (m_versionControl)
        m_annotationColumn = EditorAnnotationColumn::make(m_versionControl, this, m_baseEditor);

    // The listener covers later changes, the direct call below applies the present values. That
    // call comes last because it configures the text widget, which must be complete. The SLOT text
    // has to match the one in the destructor, or the listener is not removed.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    configChanged(EditorConfig::EDITOR);
}

CodeEditor::~CodeEditor()
{
    // The configuration can be gone by the time the last editors are destroyed, hence the test.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->removeConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    // Our warning marks leave the text widget before it goes.
    m_warningMarks.clear();
}

void CodeEditor::buildBannerBar()
{
    m_bannerBar = new QWidget(this);
    m_bannerBar->setObjectName(QStringLiteral("bannerBar"));
    auto *layout = new QHBoxLayout(m_bannerBar);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(10);
    m_bannerIcon = new QLabel(m_bannerBar);
    m_bannerIcon->setFixedSize(16, 16);
    m_bannerText = new QLabel(m_bannerBar);
    m_bannerText->setObjectName(QStringLiteral("bannerText"));
    m_bannerHelp = new QPushButton(QIcon::fromTheme(QStringLiteral("help-faq")), tr("Help"),
                                   m_bannerBar);
    m_bannerHelp->setIconSize(QSize(16, 16));
    m_bannerDismiss = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")),
                                      tr("Dismiss"), m_bannerBar);
    m_bannerDismiss->setIconSize(QSize(16, 16));
    layout->addWidget(m_bannerIcon);
    layout->addWidget(m_bannerText);
    layout->addStretch(1);
    layout->addWidget(m_bannerHelp);
    layout->addWidget(m_bannerDismiss);

    // A plain child widget does not paint its own background. Without this the Window colour set
    // below would not show.
    m_bannerBar->setAutoFillBackground(true);
    QPalette palette = m_bannerBar->palette();
    const QPalette application = QApplication::palette();
    // The tool tip colours are copied for each colour group, so the bar keeps its look when the
    // window is inactive or disabled.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto colourGroup = static_cast<QPalette::ColorGroup>(group);
        palette.setColor(colourGroup, QPalette::Window,
                         application.color(colourGroup, QPalette::ToolTipBase));
        palette.setColor(colourGroup, QPalette::WindowText,
                         application.color(colourGroup, QPalette::ToolTipText));
    }
    m_bannerBar->setPalette(palette);
    m_bannerBar->hide();

    connect(m_bannerDismiss, &QPushButton::clicked, this, &CodeEditor::popBanner);
    connect(m_bannerHelp, &QPushButton::clicked, this, [this] {
        // The list is read at the moment of the click, so the help page is that of the banner then
        // at the front, not of the one present when the button was made.
        if (!m_banners.isEmpty())
            emit launchAssistant(m_banners.first().helpPage);
    });
}

void CodeEditor::connectBaseEditor()
{
    using Base = CodeEditorBaseWidget;
    using Plain = TextEditor::BaseTextEditorWidget;
    // Qt calls slots in the order they were connected. updateSelectedLines() therefore comes
    // before the cursorPositionChanged and selectionChanged connections further down, whose
    // receivers then find the line range up to date.
    connect(m_baseEditor, &QPlainTextEdit::selectionChanged, this,
            &CodeEditor::updateSelectedLines);
    connect(m_baseEditor, &QPlainTextEdit::cursorPositionChanged, this,
            &CodeEditor::updateSelectedLines);
    // Folding can change which lines belong to the selection while the cursor stays put, so a
    // change of the document's size has to trigger the same update.
    connect(m_baseEditor->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &CodeEditor::updateSelectedLines);
    connect(m_baseEditor, &Plain::zoomRequested, this, &CodeEditor::zoomBy);
    connect(m_baseEditor, &Plain::zoomResetRequested, this, &CodeEditor::resetZoom);
    connect(m_baseEditor, &Base::editorGainedFocus, this, &CodeEditor::editorGainedFocus);
    connect(m_baseEditor, &Plain::requestBackwardNavigation, this,
            &CodeEditor::goBackInNavigationHistory);
    connect(m_baseEditor, &Plain::requestForwardNavigation, this,
            &CodeEditor::goForwardInNavigationHistory);
    connect(m_baseEditor, &QPlainTextEdit::cursorPositionChanged, this,
            &CodeEditor::cursorPositionChanged);
    connect(m_baseEditor, &QPlainTextEdit::selectionChanged, this, &CodeEditor::selectionChanged);
    connect(m_baseEditor, &Plain::escapePressed, this,
            [] { TextEditor::FindSystem::instance()->closeFindToolBar(); });
    connect(m_baseEditor, &Base::clickRequestJumpToIdentifier, this,
            &CodeEditor::clickRequestJumpToIdentifier);
    connect(m_baseEditor, &Base::updateCursorOnIdentifier, this,
            &CodeEditor::updateCursorOnIdentifier);
    connect(m_baseEditor, &Base::restoreCachedIdentifier, this,
            &CodeEditor::restoreCachedIdentifier);
    connect(m_baseEditor, &Base::contextMenuRequested, this, &CodeEditor::contextMenuRequested);
    // These handlers are empty in this class. Connecting them once here serves the derived
    // editors, since a call through a pointer to a virtual method reaches the override.
    connect(m_baseEditor, &Plain::markRequested, this, &CodeEditor::markRequested);
    connect(m_baseEditor, &Plain::markContextMenuRequested, this,
            &CodeEditor::markContextMenuRequested);
    connect(m_baseEditor, &Plain::markTooltipRequested, this, &CodeEditor::markToolTipRequested);
    connect(m_baseEditor, &Plain::tooltipRequested, this, &CodeEditor::toolTipRequested);
    connect(m_baseEditor, &Plain::annotationContextMenuRequested, this,
            &CodeEditor::annotationContextMenuRequested);
    connect(m_baseEditor, &Plain::annotationsClicked, this, &CodeEditor::annotationsClicked);
}

// ---- Highlighting and settings ----

void CodeEditor::initHighlighter(const QString &definitionFilesPath)
{
    if (theMimeDatabase() && theHighlighterSettings())
        return;
    auto settings = std::make_unique<TextEditor::HighlighterSettings>();
    settings->m_useFallbackLocation = true;
    settings->m_definitionFilesPath = definitionFilesPath;
    settings->assignFallbackDefinitionFilesPath();
    auto database = std::make_unique<TextEditor::MimeDatabase>();
    database->initializeSyntaxHighlighting(*settings);
    theHighlighterSettings() = std::move(settings);
    theMimeDatabase() = std::move(database);
}

TextEditor::MimeDatabase *CodeEditor::mimeDatabase()
{
    return theMimeDatabase().get();
}

// Does nothing while no settings exist, so the text widget then keeps its own.
void CodeEditor::configureHighlighterSettings()
{
    if (theHighlighterSettings())
        m_baseEditor->setHighlighterSettings(*theHighlighterSettings());
}

// A hook that sees the finished font settings just before the text widget gets them. The
// constructor also comes through here, by way of configChanged(), and at that time C++ calls this
// version even if a derived class has its own.
void CodeEditor::loadingFontSettings(const TextEditor::FontSettings *)
{
}

void CodeEditor::configChanged(const QString &key)
{
    // Keys other than the editor's are ignored. Without a store or an editor configuration the
    // text widget keeps the settings it has.
    if (key != EditorConfig::EDITOR)
        return;
    KIVConfig *store = KIVConfig::getInstance();
    const EditorConfig *config = store ? store->getEditorConfig() : nullptr;
    if (!config)
        return;
    configureDisplaySettings(config);
    configureBaseFontSettings(config);
    // Starts from the widget's current tab settings, so that only the size changes and the other
    // values survive.
    TextEditor::TabSettings tabs = m_baseEditor->tabSettings();
    tabs.m_tabSize = config->getTabSize();
    m_baseEditor->setTabSettings(tabs);
}

// Only the whitespace choice comes from the configuration, and line numbers depend on an
// environment flag. The rest is fixed here, so a change made directly on the widget is lost at the
// next configuration change.
void CodeEditor::configureDisplaySettings(const EditorConfig *config)
{
    TextEditor::DisplaySettings settings;
    settings.m_displayLineNumbers = !suiteEnvFlag("CI_NO_LINE_NUMBER_IN_EDITOR");
    settings.m_textWrapping = false;
    settings.m_showWrapColumn = false;
    settings.m_wrapColumn = 80;
    settings.m_visualizeWhitespace = config->getShowWhitespace();
    settings.m_displayFoldingMarkers = true;
    settings.m_highlightCurrentLine = false;
    settings.m_highlightBlocks = false;
    settings.m_highlightMatchingParentheses = true;
    settings.m_animateMatchingParentheses = true;
    settings.m_markTextChanges = true;
    settings.m_autoFoldFirstComment = false;
    m_baseEditor->setDisplaySettings(settings);
}

void CodeEditor::configureBaseFontSettings(const EditorConfig *config)
{
    TextEditor::FontSettings settings;
    settings.setAntialias(config->getAntiAliasCodeViewer());
    settings.setFontSize(config->getFontSize());
    settings.setFontZoom(config->getFontZoom());
    // An empty family would override the default of FontSettings, so it is left out.
    if (!config->getFontFamily().isEmpty())
        settings.setFamily(config->getFontFamily());
    // The scheme is copied through the pointer, so getColorScheme() must not return null here.
    settings.setColorScheme(*config->getColorScheme());
    loadingFontSettings(&settings);
    m_baseEditor->setFontSettings(settings);
    m_baseEditor->reconfigure();
}

void CodeEditor::zoomBy(int step)
{
    KIVConfig *store = KIVConfig::getInstance();
    EditorConfig *config = store ? store->getEditorConfig() : nullptr;
    if (!config)
        return;
    // The zoom is written to the shared configuration, not to the widget, which gets it only
    // through configureBaseFontSettings(). With a zoom of 30 and a step of -20 the sum is 10 and
    // the minimum of 20 is stored. There is no upper limit at this point.
    config->setFontZoom(qMax(MinimumFontZoom, config->getFontZoom() + step));
}

void CodeEditor::resetZoom()
{
    KIVConfig *store = KIVConfig::getInstance();
    if (EditorConfig *config = store ? store->getEditorConfig() : nullptr)
        config->setFontZoom(DefaultFontZoom);
}

// ---- Opening, saving ----

bool CodeEditor::open(const QString &localPath, QString debugPath)
{
    // The old value is put back at the end instead of false, so that a call made during another
    // load does not end that load's protection. While the flag is set, trackEdits() does not take
    // the new text for a user's edit.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_localPath = localPath.isEmpty() ? debugPath : localPath;
    m_debugPath = debugPath.isEmpty() ? localPath : debugPath;
    const bool disassembly = m_localPath == DisassemblyPath;

    bool loaded = false;
    // Without any path the present read-only state stays; otherwise the file's write permission
    // decides, even if the file could not be read.
    bool readOnly = m_baseEditor->isReadOnly();
    if (!m_localPath.isEmpty()) {
        Portal *portal = Portal::getSourceCodeReaderInstance();
        const RemoteFileInfo info = portal->getFileInfo(m_localPath);
        if (info.isReadable) {
            QString text;
            // The portal reports success as 0. An unreadable file and a failed read both leave
            // `loaded` false and end in the same branch below.
            if (portal->readTextFile(m_localPath, text) == 0)
                loaded = m_baseEditor->open(QStringList {text}, m_debugPath);
        }
        readOnly = !info.isWritable;
    }
    m_baseEditor->setReadOnly(readOnly);

    if (loaded) {
        // Margin marks are shown for source editors only.
        m_baseEditor->setMarksVisible(m_isSource);
        m_baseEditor->show();
        m_missingFileArea->hide();
        dropMissingFileWidget();
    } else if (!disassembly) {
        showMissingFilePage();
    }

    m_fakeVim->setCurrentFileName(localPath.isEmpty() ? debugPath : localPath);
    setWindowTitle(m_localPath);
    if (m_annotationColumn)
        m_annotationColumn->setLocalPath(m_localPath);
    m_loading = wasLoading;
    return loaded;
}

void CodeEditor::dropMissingFileWidget()
{
    if (!m_missingFileWidget)
        return;
    m_missingFileWidget->hide();
    // open() can be running inside a signal of this very widget, when the user has just picked a
    // path on its page. Deleting it directly would destroy the sender in the middle of its own
    // call, so deletion waits for the event loop. The pointer is cleared at once, because
    // isMissingLocal() relies on it.
    m_missingFileWidget->deleteLater();
    m_missingFileWidget = nullptr;
}

void CodeEditor::showMissingFilePage()
{
    m_baseEditor->hide();
    m_missingFileArea->show();
    // A second failed open() builds a new page, so the old one has to go first or both would stand
    // in the layout.
    dropMissingFileWidget();
    m_missingFileWidget = new MissingFileWidget(m_debugPath, m_missingFileArea);
    m_missingFileArea->layout()->addWidget(m_missingFileWidget);
    connect(m_missingFileWidget, &MissingFileWidget::localPathSelected, this,
            [this](const QString &path) { reopenWithNewLocalPath(path); });
    connect(m_missingFileWidget, &MissingFileWidget::goBackInNavigationHistory, this,
            &CodeEditor::goBackInNavigationHistory);
    connect(m_missingFileWidget, &MissingFileWidget::goForwardInNavigationHistory, this,
            &CodeEditor::goForwardInNavigationHistory);
    connect(m_missingFileWidget, &MissingFileWidget::launchAssistant, this,
            &CodeEditor::launchAssistant);
}

void CodeEditor::reopenWithNewLocalPath(const QString &localPath, bool announce)
{
    open(localPath, m_debugPath);
    if (m_pendingJump) {
        // The flag is cleared before the jump, not after it: if the new path is missing too,
        // jumpTo() sets it again and the request waits for the next try.
        m_pendingJump = false;
        jumpTo(m_pendingLine, m_pendingColumn, true);
    }
    if (announce)
        emit localPathChanged(m_localPath);
}

void CodeEditor::revert()
{
    // Reads the file again through the portal, replacing the text in the widget. The missing-file
    // page appears if the file has gone in the meantime.
    open(m_localPath, m_debugPath);
}

void CodeEditor::reload()
{
    if (auto *document = m_baseEditor->baseTextDocument())
        document->reload();
    refreshMarks();
}

void CodeEditor::save()
{
    QString error;
    const int result = Portal::getSourceCodeReaderInstance()->writeTextFile(
        m_localPath, m_baseEditor->document()->toPlainText(), &error);
    // On failure the document stays modified, so the unsaved changes are still reported as such.
    // Path and error text are escaped because the message is HTML.
    if (result != 0) {
        OfflineBoxes::warningMsgNonBlock(
            this, tr("Save Failed"),
            tr("<p>The file <tt>%1</tt> could not be saved.</p><p>%2</p>")
                .arg(m_localPath.toHtmlEscaped(), error.toHtmlEscaped()),
            QString());
        return;
    }
    m_baseEditor->document()->setModified(false);
    // From here on the file differs from the one the session began with, although the document is
    // unmodified. trackEdits() and differsFromSessionStart() read this flag, so the edited banner
    // stays after a save.
    m_editedThisSession = true;
    LogMessage::create(LogMessage::Information, tr("Saved file '%1'.").arg(m_localPath),
                       CompactSet<int>())
        .log();
}

void CodeEditor::saveAs()
{
    // m_saveFileNameAsker, when set, answers in place of the dialog. A cancelled dialog gives an
    // empty name, which finishSaveAs() ignores.
    const QString name = m_saveFileNameAsker
        ? m_saveFileNameAsker()
        : FileDialog::getSourceCodeSaveFileName(nullptr, tr("Save Source File"), QString());
    if (!name.endsWith(QLatin1String(".lum"))) {
        finishSaveAs(name);
        return;
    }
    // Not exec(): the answer continues the save.
    auto *box = new QMessageBox(
        QMessageBox::Question, tr("Save Source File"),
        tr("You are about to save the source file '%1' under the name new name '%2'. This new "
           "filename could be confused with a .lum file. Do you wish to continue?")
            .arg(m_localPath, name),
        QMessageBox::Yes | QMessageBox::Cancel, TopLevelWindow::get());
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CodeEditor> self(this);
    // The method has returned long before the answer comes, so the name is captured by value and
    // the editor through a QPointer. Any result other than Yes, such as closing the box, drops the
    // save.
    connect(box, &QMessageBox::finished, this, [self, name](int result) {
        if (self && result == QMessageBox::Yes)
            self->finishSaveAs(name);
    });
    OfflineBoxes::answer(box, QMessageBox::Cancel, 500);
    box->open();
}

void CodeEditor::finishSaveAs(const QString &name)
{
    // An empty name or the present one changes nothing and writes nothing, not even pending edits.
    if (name.isEmpty() || name == m_localPath)
        return;
    m_localPath = name;
    emit localPathChanged(m_localPath);
    // Kept because the signal needs the old name along with the new one. Both paths change and
    // both signals go out before save(), which writes to m_localPath, so listeners know the new
    // name by the time the file is written.
    const QString oldDebugPath = m_debugPath;
    m_debugPath = name;
    emit debugPathChanged(oldDebugPath, m_debugPath);
    save();
}

// ---- Edits, selection, jumps ----

void CodeEditor::trackEdits()
{
    if (m_baseEditor->isReadOnly())
        return;
    // A file saved earlier in the session counts as edited whatever the document says. Otherwise
    // the document must be modified outside of a load, so undoing back to the unmodified text
    // removes the banner again.
    if (m_editedThisSession || (!m_loading && m_baseEditor->document()->isModified())) {
        pushFileEditedBanner();
        if (m_annotationColumn)
            m_annotationColumn->setEnabled(false);
    } else {
        removeBanner(FileEditedBannerKey);
    }
}

void CodeEditor::updateSelectedLines()
{
    if (!m_isSource)
        return;
    const QTextCursor cursor = m_baseEditor->textCursor();
    QTextDocument *document = m_baseEditor->document();
    const int first = document->findBlock(cursor.selectionStart()).blockNumber() + 1;
    QTextBlock last = document->findBlock(cursor.selectionEnd());
    // Lines folded away under the last one belong to it.
    for (QTextBlock next = last.next(); next.isValid() && !next.isVisible(); next = next.next())
        last = next;
    const int lastLine = last.blockNumber() + 1;
    // The signal goes out only when the range really changes. The members are set before it, so
    // that receivers calling getSelectionLines() get the new range.
    if (first != m_firstSelectedLine || lastLine != m_lastSelectedLine) {
        m_firstSelectedLine = first;
        m_lastSelectedLine = lastLine;
        emit selectedLineChanged();
    }
}

// Lines count from 1, columns from 0, and a negative column means the start of the line. The
// result tells whether the selected range differed from the target line. A jump on the
// missing-file page is only stored, the latest replacing any earlier one, and returns false.
bool CodeEditor::jumpTo(int line, int column, bool emitSignal)
{
    if (isMissingLocal()) {
        m_pendingJump = true;
        m_pendingLine = line;
        m_pendingColumn = column;
        return false;
    }
    QTextDocument *document = m_baseEditor->document();
    line = qMin(line, document->blockCount());
    int target = 0;
    int targetLine = 1;
    if (line >= 1) {
        // A folded line is hidden, so it is opened before the cursor goes there.
        m_baseEditor->unfoldLine(line);
        const QTextBlock block = document->findBlockByNumber(line - 1);
        // A line "abc" has length 4, so columns 0 to 3 are accepted and 3 is the place after the
        // "c". A larger column is dropped and the cursor goes to the start of the line.
        target = block.position();
        // The length counts the line end.
        if (column >= 0 && column < block.length())
            target += column;
        targetLine = line;
    }
    // Read now because setTextCursor() below makes updateSelectedLines() overwrite both members in
    // a source editor.
    const int firstBefore = m_firstSelectedLine;
    const int lastBefore = m_lastSelectedLine;
    QTextCursor cursor(document);
    cursor.setPosition(qMin(target, qMax(0, document->characterCount() - 1)));
    m_baseEditor->setTextCursor(cursor);
    m_baseEditor->centerCursor();
    const bool moved = targetLine != firstBefore || targetLine != lastBefore;
    // When the range stays the same, updateSelectedLines() is silent. The signal is sent by hand
    // so that listeners still hear of a jump to the line already selected.
    if (!moved && m_isSource && emitSignal)
        emit selectedLineChanged();
    return moved;
}

void CodeEditor::editFile(int line, int column, const QString &content)
{
    // Passing false keeps the jump from announcing a line that was already selected. The content
    // goes in at the cursor as an ordinary edit that can be undone.
    jumpTo(line, column, false);
    m_baseEditor->insertPlainText(content);
}

// ---- Queries ----

QString CodeEditor::getFileName() const
{
    return PathString(m_localPath.isEmpty() ? m_debugPath : m_localPath).fileName();
}

QPixmap CodeEditor::getIcon() const
{
    return Singleton<FileTypes>::instance()->getIcon(
        m_localPath.isEmpty() ? m_debugPath : m_localPath, false);
}

int CodeEditor::getLine() const
{
    // The line counts from 1 and the column below from 0, the same way jumpTo() takes them, so a
    // stored location can be passed straight back.
    return m_baseEditor->textCursor().blockNumber() + 1;
}

int CodeEditor::getCursorColumn() const
{
    return m_baseEditor->textCursor().positionInBlock();
}

void CodeEditor::getLocation(int &line, int &column) const
{
    line = getLine();
    column = getCursorColumn();
}

void CodeEditor::getSelectionLines(int &first, int &last) const
{
    first = m_firstSelectedLine;
    last = m_lastSelectedLine;
}

bool CodeEditor::hasSelection() const
{
    return m_baseEditor->textCursor().hasSelection();
}

QString CodeEditor::selectedText() const
{
    // Qt separates the lines of this text with U+2029, not with a newline, so callers that need
    // plain line breaks have to replace it.
    return m_baseEditor->textCursor().selectedText();
}

bool CodeEditor::isUndoAvailable() const
{
    return m_baseEditor->document()->isUndoAvailable();
}

bool CodeEditor::isRedoAvailable() const
{
    return m_baseEditor->document()->isRedoAvailable();
}

bool CodeEditor::hasUnsavedChanges() const
{
    // During a load the document's flag says nothing about the user's work, so the answer is
    // false.
    return !m_loading && m_baseEditor->document()->isModified();
}

bool CodeEditor::differsFromSessionStart() const
{
    return m_editedThisSession || hasUnsavedChanges();
}

QDateTime CodeEditor::lastModified() const
{
    return Portal::getInstance()->getFileInfo(m_debugPath).lastModified;
}

bool CodeEditor::isReadOnly() const
{
    return m_baseEditor->isReadOnly();
}

void CodeEditor::setReadOnly(bool readOnly)
{
    // Holds until the next open() with a path, which sets the state from the file's permission
    // again.
    m_baseEditor->setReadOnly(readOnly);
}

bool CodeEditor::isPythonSource() const
{
    return m_isSource && FileUtil::isPythonSourceCode(getFileName());
}

bool CodeEditor::isMissingLocal() const
{
    // isVisibleTo() asks whether the page would show if this editor did, so the answer is right
    // even while the editor itself is hidden, for example in a background tab.
    return m_missingFileArea->isVisibleTo(this) && m_missingFileWidget;
}

QColor CodeEditor::getLineHighlight(int line)
{
    return m_baseEditor->lineHighlight(line);
}

// ---- Menus, actions, external editor ----

void CodeEditor::insertStandardContextMenuActions(QMenu *menu)
{
    if (!menu->isEmpty())
        menu->addSeparator();
    // The standard menu is only a source of actions and is deleted at the end of this method.
    std::unique_ptr<QMenu> standard(m_baseEditor->createStandardContextMenu());
    for (QAction *action : standard->actions()) {
        // The actions belong to the temporary menu and would be deleted with it, so they move to
        // the caller's menu. The editor's own actions added further down keep their owner, since
        // addAction() does not take them over.
        action->setParent(menu);
        menu->addAction(action);
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    if (!m_pairedFile.isEmpty()) {
        QAction *paired = menu->addAction(
            QIcon(Singleton<FileTypes>::instance()->getIcon(m_pairedFile, false)),
            tr("Open %0").arg(PathString(m_pairedFile).fileName()));
        paired->setShortcut(QKeySequence());
        connect(paired, &QAction::triggered, this, &CodeEditor::openPairedFile);
    }
    if (m_localPath != DisassemblyPath)
        menu->addAction(m_externalEditorAction);
    menu->addAction(m_closeAction);
}

void CodeEditor::setRightSideWidget(QWidget *widget)
{
    // A null widget is ignored. Each call adds another line and widget to the right of those
    // already there; nothing is replaced.
    if (!widget)
        return;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Raised);
    m_mainLayout->addWidget(line);
    m_mainLayout->addWidget(widget);
}

void CodeEditor::openPairedFile()
{
    if (!m_pairedFile.isEmpty())
        emit requestJumpTo(m_pairedFile);
}

void CodeEditor::openInExternalEditor()
{
    // An external program could not reach the remote file under this path, so the user gets a
    // message and nothing is started.
    if (qobject_cast<RemotePortal *>(Portal::getSourceCodeReaderInstance())) {
        ZorvaneTool *tool = ZorvaneTool::currentTool();
        OfflineBoxes::warningMsgNonBlock(
            this, tr("Open Editor"),
            tr("%1 cannot edit files belonging to a remote filesystem")
                .arg(tool ? tool->getFriendlyName() : QString()),
            QString());
        return;
    }
    // The environment comes first, then the configured editor, and if both are empty the desktop's
    // own handler for the file.
    QString command = qEnvironmentVariable("EDITOR");
    if (command.isEmpty()) {
        KIVConfig *store = KIVConfig::getInstance();
        const EditorConfig *config = store ? store->getEditorConfig() : nullptr;
        if (!config)
            return;
        command = config->getExternalEditor(true);
    }
    if (command.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_localPath));
        return;
    }
    QStringList arguments {m_localPath};
    static const QStringList lineAware {QStringLiteral("emacs"), QStringLiteral("vi"),
                                        QStringLiteral("vim"), QStringLiteral("gvim"),
                                        QStringLiteral("gedit")};
    if (lineAware.contains(PathString(command).fileName()))
        arguments << QStringLiteral("+%1").arg(getLine());
    if (m_launcher(command, arguments))
        return;
    // The command is checked only after a failed start, to choose the more helpful message.
    const QString text = PathChecker(command).succeeded()
        ? tr("Failed to start editor '%0'").arg(command)
        : tr("Failed to start editor '%0': command not found.").arg(command);
    OfflineBoxes::warningMsgNonBlock(this, tr("Open Editor"), text, QString());
}

void CodeEditor::grabFocus()
{
    // This widget is only a frame around the text, so the focus has to go to the text widget for
    // typing to work.
    m_baseEditor->setFocus(Qt::OtherFocusReason);
}

void CodeEditor::enterFakeVimCommandMode()
{
    m_fakeVim->enterCommandMode();
}

void CodeEditor::foldAll()
{
    m_baseEditor->foldAll();
}

void CodeEditor::unfoldAll()
{
    m_baseEditor->unfoldAll();
}

void CodeEditor::foldUnannotated()
{
    m_baseEditor->foldUnannotated();
}

void CodeEditor::undo()
{
    m_baseEditor->undo();
}

void CodeEditor::redo()
{
    m_baseEditor->redo();
}

void CodeEditor::cut()
{
    m_baseEditor->cut();
}

void CodeEditor::copy()
{
    m_baseEditor->copy();
}

void CodeEditor::paste()
{
    m_baseEditor->paste();
}

void CodeEditor::selectAll()
{
    m_baseEditor->selectAll();
}

// The derived editors fill these in.
void CodeEditor::contextMenuRequested(int, int, QMenu *)
{
}

void CodeEditor::markRequested(int, Qt::KeyboardModifiers, Qt::MouseButton)
{
}

void CodeEditor::markContextMenuRequested(int, QMenu *)
{
}

void CodeEditor::markToolTipRequested(const QPoint &, int)
{
}

void CodeEditor::toolTipRequested(const QPoint &, int, int, int)
{
}

void CodeEditor::annotationsClicked(int, const int, const QList<QModelIndex> &,
                                    Qt::KeyboardModifiers, Qt::MouseButton)
{
}

void CodeEditor::annotationContextMenuRequested(int, int, const QModelIndex &, QMenu *)
{
}

// Gives another editor the same cursor and scroll position, as far as its document allows. Only
// the cursor's position is carried over, not a selection.
void CodeEditor::copyViewTo(CodeEditor *copy) const
{
    CodeEditorBaseWidget *from = getBaseEditor();
    CodeEditorBaseWidget *to = copy->getBaseEditor();
    const int position = from->textCursor().position();
    // The other document can be shorter, and a position beyond its end is not valid there; its
    // cursor then stays where it is.
    if (position < to->document()->characterCount()) {
        QTextCursor cursor = to->textCursor();
        cursor.setPosition(position);
        to->setTextCursor(cursor);
    }
    // The scroll bars come after the cursor, because setting a cursor can scroll the view. Each
    // bar moves only when the value is below the other editor's maximum: 40 against a maximum of
    // 30 leaves it alone.
    const int horizontal = from->horizontalScrollBar()->value();
    if (horizontal < to->horizontalScrollBar()->maximum())
        to->horizontalScrollBar()->setValue(horizontal);
    const int vertical = from->verticalScrollBar()->value();
    if (vertical < to->verticalScrollBar()->maximum())
        to->verticalScrollBar()->setValue(vertical);
}
