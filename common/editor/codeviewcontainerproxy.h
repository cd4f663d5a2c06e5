#pragma once

#include <QStackedWidget>

class CodeEditor;
class CodeViewContainer;
class EditorHost;

// One code view: a blank page while it holds no tab, otherwise its tab
// container. Most operations pass straight to the container; the proxy
// re-emits the container's signals with itself as the sender and goes back
// to the blank page when the last tab is closed (after lastDocClosed).
class CodeViewContainerProxy : public QStackedWidget
{
    Q_OBJECT

public:
    explicit CodeViewContainerProxy(QWidget *parent = nullptr);

    void addEditor(CodeEditor *editor);
    void showFindingFiles(const QString &text, const QString &title);
    bool stealDocsFrom(CodeViewContainerProxy *other, EditorHost *gui);

    int count() const;
    QWidget *page(int index) const;
    QWidget *currentPage() const;
    CodeEditor *find(const QString &debugPath) const;
    QList<CodeEditor *> allCodeDocs() const;
    QString tabLabel(QWidget *page) const;
    void updateTabText(int index, const QString &text) const;
    CodeViewContainer *container() const { return m_container; }

    virtual QSizePolicy sizePolicy() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(CodeViewContainerProxy *proxy);
    void lastDocClosed(CodeViewContainerProxy *proxy);
    void currentWidgetChanged(QWidget *page);
    void launchAssistant(const QString &page);

public slots:
    void closeWindow();
    virtual void showPage(QWidget *page);
    virtual void removePage(QWidget *page);
    void setCurrentPage(int index);
    void selectAdjacentEditor(int num);
    void blank();

private slots:
    void emitActivated(CodeViewContainer *container);
    void emitLastDocClosed(CodeViewContainer *container);
    void emitCurrentWidgetChanged(int index);

private:
    QWidget *m_blank;
    CodeViewContainer *m_container;
};
