#pragma once

#include "common/plist/plistrow.h"
#include "common/plist/plistview.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

// A process list as the debugger's panels make it: an extra text per item,
// selections of its own made silently.
class TestListView : public PListView
{
public:
    using PListView::PListView;
    using PListView::suppressSelectionSignals;

    QString getExtraInfoText(int item) const override { return extra.value(item); }

    QMap<int, QString> extra;
};

inline CompactSet<int> rankSet(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// A view of the given width with the sizes the layout examples use.
inline std::unique_ptr<TestListView> makeView(int width = 900)
{
    auto view = std::make_unique<TestListView>();
    view->setItemText(QStringLiteral("process"), QStringLiteral("processes"));
    view->setNameSize(140);
    view->setItemHeight(22);
    view->resize(width, 300);
    view->setSizes(false);
    return view;
}

inline void press(QWidget *widget, const QPoint &pos,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), button, button,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void release(QWidget *widget, const QPoint &pos,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline QPoint cellCentre(const PListRow *row, int item)
{
    return row->getItemRect(item).center();
}

// Drops data on a row as a drag from elsewhere would.
inline void drop(PListRow *row, const QByteArray &payload, bool asProcessList = true)
{
    QMimeData data;
    if (asProcessList)
        data.setData(QStringLiteral("text/vnd.kiv-process-list"), payload);
    else
        data.setText(QString::fromLocal8Bit(payload));
    row->dropItems(&data);
}
