#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace TextEditor {

class BaseTextFind;
class FindToolBar;

// Where a window shows the find tool bar.
class FindToolBarPlaceHolder : public QWidget
{
    Q_OBJECT

public:
    explicit FindToolBarPlaceHolder(QWidget *parent = nullptr);
    ~FindToolBarPlaceHolder() override;
};

// The one find tool bar of the program and the searches it runs in the text
// widget that has (or last had) the keyboard focus.
class FindSystem : public QObject
{
    Q_OBJECT

public:
    enum Direction { Forward = 0, Backward = 1 };

    // Made on first use (GUI thread) and kept until the program ends.
    static FindSystem *instance();

    void openFindToolBar(Direction direction);
    void openFindToolBar(const QString &text);
    void closeFindToolBar();
    bool isFindToolBarOpen() const { return m_open; }
    // The bar itself, wherever it is placed now; never null.
    QWidget *findToolBarWidget() const;

    QString findText() const;
    void setFindText(const QString &text);
    void setCaseSensitive(bool sensitive) { m_caseSensitive = sensitive; }
    bool isCaseSensitive() const { return m_caseSensitive; }
    void setViMode(bool on) { m_viMode = on; }
    bool isViMode() const { return m_viMode; }
    Direction direction() const { return m_direction; }

    // The find support searched: that of the focus widget's aggregate, else
    // the last one that had the focus.
    BaseTextFind *currentFind() const;

    // Toolbar and placeholders call these.
    void registerPlaceHolder(FindToolBarPlaceHolder *holder);
    void unregisterPlaceHolder(FindToolBarPlaceHolder *holder);

public slots:
    // Next match in the bar's direction, or against it when reverse.
    bool find(bool reverse);
    bool findNext() { return find(false); }
    bool findPrevious() { return find(true); }

private:
    FindSystem();
    void focusChanged(QWidget *old, QWidget *now);
    void placeToolBar();

    FindToolBar *m_toolBar = nullptr; // owned by its placeholder, or by us while floating
    QList<QPointer<FindToolBarPlaceHolder>> m_placeHolders;
    QPointer<BaseTextFind> m_lastFind;
    Direction m_direction = Forward;
    bool m_open = false;
    bool m_caseSensitive = false;
    bool m_viMode = false;
};

} // namespace TextEditor
