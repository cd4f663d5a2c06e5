// The look-in box, the two views, the file-name field and the completer of
// the file dialog.

#include "remotefiledialogbase_p.h"

#include "remotefilesystemmodel_p.h"
#include "remoteurlmodel.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// Everything else the box does except painting goes through d_ptr and urlModel, so this has to run
// before the history is set or the popup opened. The URL model is a child of the box and goes with
// it.
void RemoteFileDialogBaseComboBox::init(RemoteFileDialogBasePrivate *d_pointer)
{
    d_ptr = d_pointer;
    urlModel = new RemoteUrlModel(this);
    urlModel->setShowFullPath(true);
    urlModel->setFileSystemModel(d_ptr->model);
    setModel(urlModel);
}

// The paths are only stored here; showPopup() turns them into rows. Until then the list holds just
// the current directory.
void RemoteFileDialogBaseComboBox::setHistory(const QStringList &paths)
{
    storedHistory = paths;
    const QModelIndex idx = d_ptr->model->index(d_ptr->rootPath());
    QList<QUrl> list;
    const QUrl url = QUrl::fromLocalFile(idx.data(RemoteFileSystemModel::FilePathRole).toString());
    // fromLocalFile() gives an invalid URL for an empty path, so an index without a path leaves
    // the list empty rather than adding a blank row.
    if (url.isValid())
        list.append(url);
    urlModel->setUrls(list);
}

// Builds the whole list anew at each opening: the current directory and its parents, the top-level
// entry, then the recent places under a heading. For a root of /home/u the walk collects u, home
// and the file system root, in that order.
void RemoteFileDialogBaseComboBox::showPopup()
{
    // Without this, the rows of the previous opening would stay and pile up.
    urlModel->setUrls(QList<QUrl>());
    QList<QUrl> list;
    QModelIndex idx = d_ptr->model->index(d_ptr->rootPath());
    while (idx.isValid()) {
        const QUrl url = QUrl::fromLocalFile(idx.data(RemoteFileSystemModel::FilePathRole).toString());
        if (url.isValid())
            list.append(url);
        idx = idx.parent();
    }
    // The walk ends at the invalid index above the topmost entry, which has no path of its own, so
    // this entry is added by hand.
    list.append(QUrl(QStringLiteral("file:")));
    urlModel->addUrls(list, 0);

    QList<QUrl> urls;
    for (const QString &path : qAsConst(storedHistory)) {
        const QUrl url = QUrl::fromLocalFile(path);
        // Prepending turns the history round, latest first, and a repeated path keeps its first
        // place: a, b, a gives b, a.
        if (!urls.contains(url))
            urls.prepend(url);
    }
    if (!urls.isEmpty()) {
        model()->insertRow(model()->rowCount());
        const QModelIndex recent = model()->index(model()->rowCount() - 1, 0);
        model()->setData(recent, RemoteFileDialogBase::tr("Recent Places"));
        if (auto *standardModel = qobject_cast<QStandardItemModel *>(model())) {
            Qt::ItemFlags flags = standardModel->flags(recent);
            // The heading is a row like the others, so it is disabled to keep it from being picked
            // as a place.
            flags &= ~Qt::ItemIsEnabled;
            standardModel->item(recent.row(), recent.column())->setFlags(flags);
        }
        urlModel->addUrls(urls, -1, false);
    }
    setCurrentIndex(0);
    QComboBox::showPopup();
}

void RemoteFileDialogBaseComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect editRect = style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                   QStyle::SC_ComboBoxEditField, this);
    // Room left for the text beside the icon, less a margin of 4: a field 200 wide with a 16 pixel
    // icon leaves 180.
    const int size = editRect.width() - opt.iconSize.width() - 4;
    opt.currentText = opt.fontMetrics.elidedText(opt.currentText, Qt::ElideMiddle, size);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

template <class View>
void RemoteFileDialogBaseItemView<View>::initItemView(RemoteFileDialogBasePrivate *d_pointer)
{
    d_ptr = d_pointer;
    this->setSelectionBehavior(QAbstractItemView::SelectRows);
    this->setEditTriggers(QAbstractItemView::EditKeyPressed);
    this->setContextMenuPolicy(Qt::CustomContextMenu);
    this->setDragDropMode(QAbstractItemView::InternalMove);
}

template <class View>
void RemoteFileDialogBaseItemView<View>::keyPressEvent(QKeyEvent *event)
{
    // The dialog gets the key first; the view sees it only when the dialog has no use for it.
    if (!d_ptr->itemViewKeyboardEvent(event))
        View::keyPressEvent(event);
    // Accepted in either case, so that a key the view ignored does not travel on to the parent
    // widgets.
    event->accept();
}

// The template's bodies are in this source file, so other files can link only to the views
// instantiated here. A further view type needs its own line.
template class RemoteFileDialogBaseItemView<QListView>;
template class RemoteFileDialogBaseItemView<QTreeView>;

void RemoteFileDialogBaseListView::init(RemoteFileDialogBasePrivate *d_pointer)
{
    initItemView(d_pointer);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
}

QSize RemoteFileDialogBaseListView::sizeHint() const
{
    // sizeHintForRow() is -1 while there are no rows, so an empty view counts 10 a row and asks
    // for 300; rows of 18 ask for 540.
    const int height = qMax(10, sizeHintForRow(0));
    return QSize(QListView::sizeHint().width() * 2, height * 30);
}

void RemoteFileDialogBaseTreeView::init(RemoteFileDialogBasePrivate *d_pointer)
{
    initItemView(d_pointer);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSortingEnabled(true);
    // Set after sorting is enabled, because from then on a change of the indicator also sorts the
    // view.
    header()->setSortIndicator(0, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    setTextElideMode(Qt::ElideMiddle);
}

QSize RemoteFileDialogBaseTreeView::sizeHint() const
{
    const int height = qMax(10, sizeHintForRow(0));
    return QSize(header()->sizeHint().width() * 4, height * 30);
}

// Returns true for a key the dialog has used up, which keeps it from the view's own handler.
bool RemoteFileDialogBasePrivate::itemViewKeyboardEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        _q_navigateToParent();
        return true;
    case Qt::Key_Back:
        _q_navigateBackward();
        return true;
    case Qt::Key_Left:
        // A plain Left falls through to the view, which moves its cursor with it.
        if (event->modifiers() == Qt::AltModifier) {
            _q_navigateBackward();
            return true;
        }
        break;
    case Qt::Key_Escape:
        q->hide();
        return true;
    default:
        break;
    }
    return false;
}

void RemoteFileDialogBaseLineEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    QLineEdit::keyPressEvent(event);
    // Escape keeps the state the line edit gave it, so the dialog can still see it; other keys,
    // Return among them, stop here.
    if (key != Qt::Key_Escape)
        event->accept();
}

RemoteFileSystemModel *RemoteFSCompleter::directoryModel() const
{
    if (proxyModel)
        return qobject_cast<RemoteFileSystemModel *>(proxyModel->sourceModel());
    return sourceModel;
}

// Completions below the model's root are given relative to it: with root /home/u, /home/u/doc
// becomes doc. A root ending in a slash has no separator left to skip, so with root / the path
// /etc becomes etc.
QString RemoteFSCompleter::pathFromIndex(const QModelIndex &index) const
{
    const RemoteFileSystemModel *dirModel = directoryModel();
    const QString path = RemoteFileSystemModelPrivate::plainPath(
        index.data(RemoteFileSystemModel::FilePathRole).toString());
    const QString currentLocation = dirModel ? dirModel->rootPath() : QString();
    if (!currentLocation.isEmpty() && path.startsWith(currentLocation)) {
        if (currentLocation.endsWith(QLatin1Char('/')))
            return path.mid(currentLocation.length());
        return path.mid(currentLocation.length() + 1);
    }
    return path;
}

// Gives the names to descend through from the top of the model. Relative text is put behind the
// model's root: with root /home/u, "../x" gives /, home, x.
QStringList RemoteFSCompleter::splitPath(const QString &path) const
{
    if (path.isEmpty())
        return QStringList(completionPrefix());

    RemoteFileSystemModel *dirModel = directoryModel();
    QString text = path;
    if (auto *dialog = qobject_cast<RemoteFileDialogBase *>(parent())) {
        bool expanded = false;
        text = dialog->tildeExpansion(text, &expanded);
        if (expanded && dirModel) {
            const QModelIndex idx = dirModel->index(text);
            // Asks for the expanded directory's listing early, so that its entries can be offered.
            if (dirModel->canFetchMore(idx))
                dirModel->fetchMore(idx);
        }
    }

    QStringList parts = text.split(QLatin1Char('/'));
    // Splitting "/home" gives an empty first part, while the model's top entry is named "/".
    if (text.startsWith(QLatin1Char('/')))
        parts[0] = QStringLiteral("/");
    const bool fromRoot = text.startsWith(QLatin1Char('/')) || parts.constFirst().endsWith(QLatin1Char(':'));

    if (parts.count() == 1 || (parts.count() > 1 && !fromRoot)) {
        const QString currentLocation = dirModel ? dirModel->rootPath() : QString();
        // The second test ends the recursion: splitting the root itself must not ask for the root
        // again.
        if (currentLocation.contains(QLatin1Char('/')) && path != currentLocation) {
            QStringList base = splitPath(currentLocation);
            while (!base.isEmpty() && !parts.isEmpty() && parts.constFirst() == QLatin1String("..")) {
                parts.removeFirst();
                base.removeLast();
            }
            // Root "/" splits into "/" and an empty part, which would come between the root and
            // the typed name.
            if (!base.isEmpty() && base.constLast().isEmpty())
                base.removeLast();
            return base + parts;
        }
    }
    return parts;
}
