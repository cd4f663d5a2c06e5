/*
 * Stacks a blank page and a tab container in one widget and shows one of the two. Adding an editor
 * or a list of found files brings the container forward, and blank() goes back once it holds no
 * tab. Both pages are made in the constructor and stay for the widget's life, so the forwarding
 * methods use m_container without a null test. Small slots relay the container's signals,
 * replacing the sender or turning a tab index into a page.
 */
#include "codeviewcontainerproxy.h"

#include "codeviewcontainer.h"

CodeViewContainerProxy::CodeViewContainerProxy(QWidget *parent)
    : QStackedWidget(parent)
    , m_blank(new QWidget(this))
    , m_container(new CodeViewContainer(this))
{
    m_blank->setAutoFillBackground(false);
    addWidget(m_blank);
    addWidget(m_container);
    setCurrentWidget(m_blank);
    // Focus given to this widget goes on to the container, so callers need not know which child
    // takes it.
    setFocusProxy(m_container);

    // In this order: listeners hear lastDocClosed before the blank page shows.
    connect(m_container, &CodeViewContainer::activated, this,
            &CodeViewContainerProxy::emitActivated);
    connect(m_container, &CodeViewContainer::lastDocClosed, this,
            &CodeViewContainerProxy::emitLastDocClosed);
    connect(m_container, &CodeViewContainer::lastDocClosed, this, &CodeViewContainerProxy::blank);
    // Passed on as the stack's own signal, which a listener thus gets both for tab changes and for
    // switches between blank page and container.
    connect(m_container, &QTabWidget::currentChanged, this, &QStackedWidget::currentChanged);
    connect(m_container, &QTabWidget::currentChanged, this,
            &CodeViewContainerProxy::emitCurrentWidgetChanged);
    connect(m_container, &CodeViewContainer::launchAssistant, this,
            &CodeViewContainerProxy::launchAssistant);
}

void CodeViewContainerProxy::addEditor(CodeEditor *editor)
{
    setCurrentWidget(m_container);
    m_container->addEditor(editor);
}

void CodeViewContainerProxy::showFindingFiles(const QString &text, const QString &title)
{
    setCurrentWidget(m_container);
    m_container->showFindingFiles(text, title);
}

bool CodeViewContainerProxy::stealDocsFrom(CodeViewContainerProxy *other, EditorHost *gui)
{
    // A missing other view counts as success, as there is nothing to take over.
    return !other || m_container->stealDocsFrom(other->m_container, gui);
}

void CodeViewContainerProxy::blank()
{
    // Counted again here, because a listener that ran earlier on lastDocClosed may have added a
    // tab.
    if (m_container->count() == 0)
        setCurrentWidget(m_blank);
}

void CodeViewContainerProxy::closeWindow()
{
    m_container->closeWindow(false);
}

void CodeViewContainerProxy::showPage(QWidget *page)
{
    m_container->setCurrentWidget(page);
}

void CodeViewContainerProxy::removePage(QWidget *page)
{
    m_container->removePage(page);
}

int CodeViewContainerProxy::count() const
{
    return m_container->count();
}

QWidget *CodeViewContainerProxy::page(int index) const
{
    return m_container->widget(index);
}

QWidget *CodeViewContainerProxy::currentPage() const
{
    return m_container->currentWidget();
}

void CodeViewContainerProxy::setCurrentPage(int index)
{
    m_container->setCurrentIndex(index);
}

CodeEditor *CodeViewContainerProxy::find(const QString &debugPath) const
{
    return m_container->find(debugPath);
}

void CodeViewContainerProxy::selectAdjacentEditor(int num)
{
    m_container->selectAdjacentEditor(num);
}

QList<CodeEditor *> CodeViewContainerProxy::allCodeDocs() const
{
    return m_container->allCodeDocs();
}

QString CodeViewContainerProxy::tabLabel(QWidget *page) const
{
    // A page that is not in the container has index -1, for which tabText() gives an empty string.
    return m_container->tabText(m_container->indexOf(page));
}

void CodeViewContainerProxy::updateTabText(int index, const QString &text) const
{
    m_container->setTabText(index, text);
}

QSizePolicy CodeViewContainerProxy::sizePolicy() const
{
    return m_container->sizePolicy();
}

QSize CodeViewContainerProxy::sizeHint() const
{
    return m_container->sizeHint();
}

QSize CodeViewContainerProxy::minimumSizeHint() const
{
    // The container's full hint, so that a split never squeezes a view.
    return m_container->sizeHint();
}

void CodeViewContainerProxy::emitActivated(CodeViewContainer *)
{
    emit activated(this);
}

void CodeViewContainerProxy::emitLastDocClosed(CodeViewContainer *)
{
    emit lastDocClosed(this);
}

void CodeViewContainerProxy::emitCurrentWidgetChanged(int index)
{
    // An index of -1 means that no tab is left; listeners then get a null page.
    emit currentWidgetChanged(index < 0 ? nullptr : m_container->widget(index));
}
