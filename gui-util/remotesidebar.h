/*
 * Declares the places list and the delegate that paints its rows. The view hands out URLs through
 * goToUrl, and a caller marks the matching row with selectUrl, which emits no goToUrl itself.
 */
#pragma once

#include "gui-util/kivutilgui_global.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <QUrl>

class RemoteFileSystemModel;
class RemoteUrlModel;

// Draws places whose directory the file system model does not know greyed.
class KIVUTILGUI_EXPORT RemoteSideBarDelegate : public QStyledItemDelegate
{
public:
    explicit RemoteSideBarDelegate(QWidget *parent = nullptr) : QStyledItemDelegate(parent) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The places list of the file dialog: one click moves the dialog there.
class KIVUTILGUI_EXPORT RemoteSidebar : public QListView
{
    Q_OBJECT

public:
    explicit RemoteSidebar(QWidget *parent = nullptr);

    void init(RemoteFileSystemModel *model, const QList<QUrl> &newUrls);
    void setUrls(const QList<QUrl> &list);
    QList<QUrl> urls() const;
    // Highlights the first row with exactly this URL, or none if no row matches.
    void selectUrl(const QUrl &url);
    RemoteUrlModel *urlModel() const { return m_urlModel; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void goToUrl(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private Q_SLOTS:
    void clicked(const QModelIndex &index);
    void showContextMenu(const QPoint &position);
    void removeEntry();

private:
    // Null until init, which creates it as a child of the view.
    RemoteUrlModel *m_urlModel = nullptr;
};
