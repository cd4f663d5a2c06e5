#include "codeviewcontainer.h"

#include "codeeditor.h"
#include "findingfileswidget.h"

#include "common/utils/htmlutil.h"
#include "platform/kiv-util/pathstring.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTabBar>

namespace {

const QString DisassemblyName = QStringLiteral("Disassembly");

// One file under two spellings of its path, "././a.py" from a profile and
// "a.py" from a selection, is one page: "." segments and doubled slashes
// name no other file. ".." is kept, as a link in the path may lead elsewhere.
QString pageKey(const QString &debugPath)
{
    if (!debugPath.contains(QLatin1String("./")) && !debugPath.contains(QLatin1String("//")))
        return debugPath;
    const QString key = PathString::joinPath(PathString::splitPath(debugPath));
    return key.isEmpty() ? debugPath : key;
}

} // namespace

CodeViewContainer::CodeViewContainer(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("CodeViewContainer"));
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    tabBar()->setUsesScrollButtons(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(tabBar(), &QTabBar::tabCloseRequested, this,
            qOverload<int>(&CodeViewContainer::closeWindow));
    show();
}

void CodeViewContainer::addEditor(CodeEditor *editor)
{
    if (!editor)
        return;
    const QString fileName = editor->getFileName();
    const bool disassembly = fileName == DisassemblyName;

    connect(editor, &CodeEditor::pleaseCloseMe, this,
            qOverload<bool>(&CodeViewContainer::closeWindow));
    connect(editor, &CodeEditor::localPathChanged, this, &CodeViewContainer::localPathChanged);
    connect(editor, &CodeEditor::debugPathChanged, this, &CodeViewContainer::debugPathChanged);
    connect(editor, &CodeEditor::modificationChanged, this,
            &CodeViewContainer::editorModificationChanged);

    QString label = fileName;
    if (editor->isReadOnly() && !disassembly)
        label += tr(" [read-only]");

    int index;
    if (disassembly) {
        index = insertTab(0, editor, label);
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget *button = tabBar()->tabButton(index, side)) {
                tabBar()->setTabButton(index, side, nullptr);
                button->deleteLater();
            }
        }
    } else {
        index = addTab(editor, QIcon(editor->getIcon()), label);
    }
    const QString localPath = editor->getLocalPath();
    setTabToolTip(index, localPath.isNull() ? editor->getDebugPath() : localPath);
    m_editors.insert(pageKey(editor->getDebugPath()), editor);
}

bool CodeViewContainer::savePromptCanContinue(CodeEditor *editor)
{
    if (!editor || !editor->hasUnsavedChanges())
        return true;
    QMessageBox box(QMessageBox::Question, tr("Unsaved Changes"),
                    tr("<p>The file <tt>%1</tt> has unsaved changes.</p><p>Would you like to "
                       "save before closing?</p>")
                        .arg(HtmlUtil::h(editor->getFileName())),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, editor);
    // The close must wait for the answer: the caller's interface is synchronous.
    switch (box.exec()) {
    case QMessageBox::Save:
        editor->save();
        // A failed save has reported itself and kept the edits: the page
        // must stay, or they are lost.
        return !editor->hasUnsavedChanges();
    case QMessageBox::Discard:
        return true;
    case QMessageBox::Cancel:
        return false;
    default:
        qWarning("%s: Unknown messagebox response", Q_FUNC_INFO);
        return false;
    }
}

void CodeViewContainer::closePage(QWidget *page, bool force)
{
    if (!page)
        return;
    if (!force && !savePromptCanContinue(qobject_cast<CodeEditor *>(page)))
        return;
    // The question's event loop may have closed the page already.
    if (indexOf(page) < 0)
        return;
    removePage(page);
    page->deleteLater();
}

void CodeViewContainer::closeWindow(bool force)
{
    closePage(currentWidget(), force);
}

void CodeViewContainer::closeWindow(int index)
{
    closePage(widget(index), false);
}

void CodeViewContainer::removePage(QWidget *page)
{
    const int index = indexOf(page);
    if (index >= 0)
        removeTab(index);
    if (auto *editor = qobject_cast<CodeEditor *>(page)) {
        const auto found = m_editors.find(pageKey(editor->getDebugPath()));
        if (found != m_editors.end() && found.value() == editor)
            m_editors.erase(found);
        disconnect(editor, nullptr, this, nullptr);
    }
    if (count() == 0)
        emit lastDocClosed(this);
}

bool CodeViewContainer::stealDocsFrom(CodeViewContainer *other, EditorHost *gui)
{
    if (!other || other == this)
        return true;
    // Every unsaved page is asked about before anything moves: Cancel, or a
    // save that failed (the save says why), keeps both views as they are,
    // with their edits. Asking once per page: a page that stays is not
    // asked about again.
    QList<QPointer<QWidget>> pages;
    for (int i = 0; i < other->count(); ++i)
        pages.append(other->widget(i));
    for (const QPointer<QWidget> &page : qAsConst(pages)) {
        // The question's event loop may have closed a page already.
        auto *editor = qobject_cast<CodeEditor *>(page.data());
        if (!editor || other->indexOf(editor) < 0 || !editor->hasUnsavedChanges())
            continue;
        other->setCurrentWidget(editor);
        if (!other->savePromptCanContinue(editor))
            return false;
    }
    QSet<QString> present;
    for (int i = 0; i < count(); ++i) {
        if (auto *editor = qobject_cast<CodeEditor *>(widget(i)))
            present.insert(pageKey(editor->getDebugPath()));
    }
    for (int i = 0; i < other->count(); ++i) {
        auto *editor = qobject_cast<CodeEditor *>(other->widget(i));
        if (!editor || present.contains(pageKey(editor->getDebugPath())))
            continue;
        CodeEditor *copy = editor->clone(parentWidget());
        if (!copy)
            continue;
        if (gui)
            gui->registerEditor(copy);
        addEditor(copy);
    }
    // Answered already: the pages go without a second question.
    while (QWidget *page = other->currentWidget()) {
        other->removePage(page);
        page->deleteLater();
    }
    return true;
}

CodeEditor *CodeViewContainer::find(const QString &debugPath) const
{
    const QString key = pageKey(debugPath);
    if (CodeEditor *editor = m_editors.value(key))
        return editor;
    // A file opened from a profile under its debugger path, asked for again
    // by the local path it was read from (an open of that file, a jump from
    // the project files), is the page already open.
    if (!PathString::isAbsolute(debugPath))
        return nullptr;
    for (const QPointer<CodeEditor> &editor : m_editors) {
        if (editor && !editor->getLocalPath().isEmpty() && pageKey(editor->getLocalPath()) == key)
            return editor;
    }
    return nullptr;
}

QList<CodeEditor *> CodeViewContainer::allCodeDocs() const
{
    QList<CodeEditor *> editors;
    editors.reserve(m_editors.size());
    for (const QPointer<CodeEditor> &editor : m_editors) {
        if (editor)
            editors.append(editor);
    }
    return editors;
}

void CodeViewContainer::selectAdjacentEditor(int delta)
{
    const int pages = count();
    if (pages == 0)
        return;
    // Wide to stay clear of overflow for any delta.
    long long index = static_cast<long long>(currentIndex()) + delta;
    index %= pages;
    if (index < 0)
        index += pages;
    setCurrentIndex(static_cast<int>(index));
}

void CodeViewContainer::showFindingFiles(const QString &text, const QString &title)
{
    auto *page = new FindingFilesWidget(this);
    addTab(page, title.isEmpty() ? QStringLiteral("Missing Debugging Information") : title);
    if (!text.isEmpty())
        page->setText(text);
    setCurrentWidget(page);
    connect(page, &FindingFilesWidget::launchAssistant, this, &CodeViewContainer::launchAssistant);
}

void CodeViewContainer::localPathChanged()
{
    auto *editor = qobject_cast<CodeEditor *>(currentWidget());
    if (!editor)
        return;
    const int index = currentIndex();
    setTabToolTip(index, editor->getLocalPath());
    setTabText(index, editor->getFileName());
}

void CodeViewContainer::debugPathChanged(QString from, QString to)
{
    const auto found = m_editors.find(pageKey(from));
    if (found == m_editors.end())
        return;
    QPointer<CodeEditor> editor = found.value();
    m_editors.erase(found);
    m_editors.insert(pageKey(to), editor);
}

void CodeViewContainer::editorModificationChanged(bool modified)
{
    auto *editor = qobject_cast<CodeEditor *>(sender());
    const int index = indexOf(editor);
    if (!editor || index < 0)
        return;
    setTabText(index, modified ? editor->getFileName() + QLatin1Char('*') : editor->getFileName());
}

void CodeViewContainer::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit activated(this);
}

void CodeViewContainer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        const QPoint onBar = tabBar()->mapFromGlobal(event->globalPos());
        const int index = tabBar()->tabAt(onBar);
        if (index >= 0) {
            closePage(widget(index), false);
            return;
        }
    }
    QTabWidget::mouseReleaseEvent(event);
}

void CodeViewContainer::keyPressEvent(QKeyEvent *event)
{
    if (qobject_cast<CodeEditor *>(currentWidget())
        && (event->key() == Qt::Key_W || event->key() == Qt::Key_F4)) {
        if (event->modifiers() & Qt::ControlModifier)
            closeWindow(false);
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
