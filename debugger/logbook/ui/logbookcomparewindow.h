#pragma once

#include <QDialog>

#include <memory>

class LogbookModel;
class LogbookView;
class QAction;
class QCloseEvent;
class QSplitter;
class QToolBar;

// The window that shows one saved logbook, or two side by side to compare
// them (a saved one against another, or the session's logbook against a
// saved one). Each side is a logbook view of its own. A narrow tool bar at
// the right switches to the comparison, and there locks the scrolling of the
// two panes so that corresponding entries stay side by side.
//
// Modes: single, titled "Logbook View", with the compare action and the
// right pane hidden; comparison, titled "Logbook Files Comparison", with the
// lock action and both panes. The creator sets the mode.
class LogbookCompareWindow : public QDialog
{
    Q_OBJECT

public:
    LogbookCompareWindow(QWidget *parent, const char *name);
    // Deletes both views; their widgets go with the window.
    ~LogbookCompareWindow() override;

    void setSingleWindowMode();
    void setCompareWindowMode();
    bool isSingleWindowMode() const { return mSingle; }
    LogbookView *leftView() const { return mLeft.get(); }
    LogbookView *rightView() const { return mRight.get(); }
    bool isScrollLocked() const { return scrollLocked; }

    // A live copy of the logbook in the left pane; in an interactive
    // session the pane goes on receiving the session's events (registered
    // once, however often it is given a model).
    void setLeftWindowModel(LogbookModel *model);
    // A saved HTML logbook in a pane; false, with the pane's warning and
    // the pane unchanged, when the file is no logbook.
    bool setLeftWindowFile(const QString &file);
    bool setRightWindowFile(const QString &file);

signals:
    void jumpTo(const QString &file, int line);
    void jumpToFunction(const QString &function);
    // The user closed the window; its owner lets it go once the close is
    // over. Nobody listening, the window is only hidden.
    void closed();

public slots:
    // True the comparison, false the single mode; the actions keep their
    // checked states.
    void showRHSLogbook(bool show);
    void syncComparedLogbooks(bool on);
    // The panes' new scroll positions. Locked, the other pane follows:
    // vertically at the offset the panes had when the lock went on,
    // horizontally at the same position.
    void leftLogbookVerticalScrollBarMoved(int value);
    void rightLogbookVerticalScrollBarMoved(int value);
    void leftLogbookHorizontalScrollBarMoved(int value);
    void rightLogbookHorizontalScrollBarMoved(int value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void connectView(LogbookView *view);

    std::unique_ptr<LogbookView> mLeft;
    std::unique_ptr<LogbookView> mRight;
    QSplitter *mSplitter = nullptr;
    QToolBar *sideToolBar = nullptr;
    QAction *lockAction = nullptr;
    QAction *compareAction = nullptr;
    bool mSingle = false;
    bool scrollLocked = false;
    // Positions as the panes last reported them; a pane that has not
    // scrolled since the window was made counts as 0.
    int leftVerticalValue = 0;
    int rightVerticalValue = 0;
    // Right minus left when the lock went on.
    int verticalOffset = 0;
    int leftHorizontalValue = 0;
    int rightHorizontalValue = 0;
};
