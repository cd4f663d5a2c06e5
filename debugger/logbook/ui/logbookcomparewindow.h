#pragma once

#include <QDialog>

class LogbookView;
class ProjectFilesIndex;
class QCloseEvent;
class QSplitter;

// The window that shows one saved logbook, or two side by side to compare
// them. Each side is a logbook view of its own; in single mode only the
// left one shows.
class LogbookCompareWindow : public QDialog
{
    Q_OBJECT

public:
    LogbookCompareWindow(QWidget *parent, const char *name, ProjectFilesIndex *index = nullptr);
    ~LogbookCompareWindow() override;

    void setSingleWindowMode();
    void setCompareWindowMode();
    bool isSingleWindowMode() const { return mSingle; }
    LogbookView *leftView() const { return mLeft; }
    LogbookView *rightView() const { return mRight; }

signals:
    void jumpTo(const QString &file, int line);
    void jumpToFunction(const QString &function);
    // The user closed the window; its owner lets it go.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QSplitter *mSplitter = nullptr;
    LogbookView *mLeft = nullptr;
    LogbookView *mRight = nullptr;
    bool mSingle = false;
};
