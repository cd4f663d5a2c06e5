/*
 * Shows directory shortcuts as a list and asks for navigation when one becomes current. init
 * builds the backing URL model and must run first: until then setUrls does nothing and urls
 * returns an empty list. A change of current item runs clicked, which emits goToUrl and then calls
 * selectUrl, so the highlight ends on the row of that URL. The context menu and the Delete key
 * both end in removeEntry.
 */
#include "remotesidebar.h"

#include "remotefilesystemmodel.h"
#include "remoteurlmodel.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPersistentModelIndex>

void RemoteSideBarDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A row without an EnabledRole value keeps its normal state; only a stored false greys it.
    const QVariant value = index.data(RemoteUrlModel::EnabledRole);
    if (value.isValid() && !value.toBool())
        option->state &= ~QStyle::State_Enabled;
}

RemoteSidebar::RemoteSidebar(QWidget *parent)
    : QListView(parent)
{
}

void RemoteSidebar::init(RemoteFileSystemModel *model, const QList<QUrl> &newUrls)
{
    setIconSize(QSize(24, 24));
    setUniformItemSizes(true);
    m_urlModel = new RemoteUrlModel(this);
    m_urlModel->setFileSystemModel(model);
    setModel(m_urlModel);
    setItemDelegate(new RemoteSideBarDelegate(this));
    // Connected after setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RemoteSidebar::clicked);
    setDragDropMode(QAbstractItemView::DragDrop);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &RemoteSidebar::showContextMenu);
    m_urlModel->setUrls(newUrls);
    // Makes the first place current, which runs clicked and emits goToUrl, so a listener must be
    // connected before init to receive it.
    setCurrentIndex(this->model()->index(0, 0));
}

void RemoteSidebar::setUrls(const QList<QUrl> &list)
{
    if (m_urlModel)
        m_urlModel->setUrls(list);
}

QList<QUrl> RemoteSidebar::urls() const
{
    return m_urlModel ? m_urlModel->urls() : QList<QUrl>();
}

void RemoteSidebar::selectUrl(const QUrl &url)
{
    if (!model())
        return;
    // clear() also resets the current index and would signal currentChanged, running clicked with
    // an invalid index. No current index is set again below, so a later click on the same place
    // counts as a change and navigates once more.
    disconnect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RemoteSidebar::clicked);
    selectionModel()->clear();
    for (int i = 0; i < model()->rowCount(); ++i) {
        const QModelIndex idx = model()->index(i, 0);
        if (idx.data(RemoteUrlModel::UrlRole).toUrl() == url) {
            selectionModel()->select(idx, QItemSelectionModel::Select);
            break;
        }
    }
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RemoteSidebar::clicked);
}

QSize RemoteSidebar::sizeHint() const
{
    if (model())
        return QListView::sizeHintForIndex(model()->index(0, 0))
            + QSize(2 * frameWidth(), 2 * frameWidth());
    return QListView::sizeHint();
}

void RemoteSidebar::clicked(const QModelIndex &index)
{
    const QUrl url = model()->index(index.row(), 0).data(RemoteUrlModel::UrlRole).toUrl();
    emit goToUrl(url);
    selectUrl(url);
}

void RemoteSidebar::showContextMenu(const QPoint &position)
{
    const QModelIndex idx = indexAt(position);
    if (!idx.isValid())
        return;
    QAction *action = new QAction(QFileDialog::tr("Remove"), this);
    if (idx.data(RemoteUrlModel::UrlRole).toUrl().path().isEmpty())
        action->setEnabled(false);
    connect(action, &QAction::triggered, this, &RemoteSidebar::removeEntry);
    QMenu::exec(QList<QAction *>() << action, viewport()->mapToGlobal(position), nullptr, this);
    action->deleteLater();
}

void RemoteSidebar::removeEntry()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Persistent, because each removal shifts the rows below it. Places with an empty URL path are
    // skipped, matching the disabled Remove action in the menu.
    QList<QPersistentModelIndex> indexes;
    for (const QModelIndex &idx : selected)
        indexes.append(idx);
    for (const QPersistentModelIndex &idx : qAsConst(indexes)) {
        if (idx.isValid() && !idx.data(RemoteUrlModel::UrlRole).toUrl().path().isEmpty())
            model()->removeRow(idx.row());
    }
}

bool RemoteSidebar::event(QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (keyEvent->key() == Qt::Key_Delete) {
            removeEntry();
            return true;
        }
    }
    return QListView::event(event);
}

void RemoteSidebar::focusInEvent(QFocusEvent *event)
{
    // Goes past the item view's own handler, which makes an item current when none is; selectUrl
    // leaves none, so gaining focus would navigate.
    QWidget::focusInEvent(event);
    viewport()->update();
}

void RemoteSidebar::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_urlModel && m_urlModel->canDrop(event))
        QListView::dragEnterEvent(event);
    else
        event->ignore();
}
