#pragma once

#include <QLabel>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QWidget>

// The label of a remark tooltip: drawn as a tool tip, and dragging it with
// the left button moves the window it sits in.
class OptimisationRemarkLabel : public QLabel
{
    Q_OBJECT

public:
    OptimisationRemarkLabel(QWidget *parent, Qt::WindowFlags flags = {});

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *mWindow = nullptr;
    QPoint mLastGlobalPosition;
};

// The floating window of a source line's compiler remarks: a popup that
// follows the source links inside the remarks and, while the mouse is over
// it, asks for the identifiers the remarks name to be highlighted. Owned
// by its creator; closing does not delete it.
class OptimisationRemarkToolTip : public QWidget
{
    Q_OBJECT

public:
    OptimisationRemarkToolTip(const QString &text, QSet<QString> identifiers,
                              const QString &debugPath, QWidget *parent = nullptr,
                              Qt::WindowFlags flags = {});

    // Opens below right of the cursor; a tooltip taller than the screen
    // allows is held at the bottom of the screen's available area.
    void show();

signals:
    void jumpTo(const QString &debugPath, int line, int column, bool forceSelectedLineChangedSignal);
    void highlightIdentifiers(const QSet<QString> &identifiers);

public slots:
    // A link is "file:line:column"; one of fewer parts goes nowhere.
    void linkActivated(const QString &link);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    OptimisationRemarkLabel *mLabel = nullptr;
    QString mDebugPath;
    QSet<QString> mIdentifiers;
};
