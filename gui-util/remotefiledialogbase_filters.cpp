// Name filters of the file dialog and how typed text turns into paths:
// the filter-list helpers, the three path hooks and typed-name completion.

#include "remotefiledialogbase_p.h"
#include "remotefiledialogfilters.h"

#include <QComboBox>
#include <QMessageBox>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace {

const QRegularExpression &filterRegExp()
{
    static const QRegularExpression re(QStringLiteral(
        "^(.*)\\(([a-zA-Z0-9_.*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    return re;
}

} // namespace

QStringList qt_make_filter_list(const QString &filter)
{
    // Splitting an empty string would give a list with one empty filter, not an empty list.
    if (filter.isEmpty())
        return QStringList();
    QString sep(QStringLiteral(";;"));
    // Line breaks count only when there is no ;; at all; a string with both is split at ;; alone.
    if (!filter.contains(sep) && filter.contains(QLatin1Char('\n')))
        sep = QStringLiteral("\n");
    return filter.split(sep);
}

// Reduces a filter to its patterns. Text without a bracketed part is taken as patterns itself, so
// "*.cpp *.h" gives two, and repeated spaces add no empty ones.
QStringList qt_clean_filter_list(const QString &filter)
{
    const QRegularExpressionMatch match = filterRegExp().match(filter);
    const QString f = match.hasMatch() ? match.captured(2) : filter;
    return f.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Gives one result for each filter, an empty one where nothing matches, so that positions in the
// combo still fit those in nameFilters.
QStringList qt_strip_filters(const QStringList &filters)
{
    QStringList strippedFilters;
    for (const QString &filter : filters) {
        const QRegularExpressionMatch match = filterRegExp().match(filter);
        const QString description = match.hasMatch() ? match.captured(1) : QString();
        strippedFilters.append(description.simplified());
    }
    return strippedFilters;
}

// Expands a leading "~" to the user's home and "~name" to that account's home. With the home
// "/home/u", "~/docs" becomes "/home/u/docs". The optional flag is true only if something was
// replaced.
QString qt_tildeExpansion(const QString &path, bool *expanded)
{
    if (expanded)
        *expanded = false;
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    QString ret = path;
    const QString firstToken = path.split(QLatin1Char('/')).constFirst();
    if (firstToken == QLatin1String("~")) {
        ret.replace(0, 1, QDir::homePath());
    } else {
        const QByteArray userName = firstToken.mid(1).toLocal8Bit();
        struct passwd pw;
        struct passwd *result = nullptr;
        char buffer[200];
        const int err = getpwnam_r(userName.constData(), &pw, buffer, sizeof(buffer), &result);
        // An unknown user can come back as no error with a null result, so both are tested. The
        // path is then returned as typed.
        if (err != 0 || !result)
            return path;
        // pw_dir points into the local buffer, so its text is copied into the result before the
        // function returns.
        ret.replace(0, firstToken.length(), QString::fromLocal8Bit(pw.pw_dir));
    }
    if (expanded)
        *expanded = true;
    return ret;
}

QString RemoteFileDialogBase::tildeExpansion(const QString &path, bool *expanded)
{
    return qt_tildeExpansion(path, expanded);
}

QString RemoteFileDialogBase::getEnvironmentVariable(const QString &string)
{
    // A lone $ is left as it is, since no name follows it.
    if (string.size() > 1 && string.startsWith(QLatin1Char('$')))
        return QString::fromLocal8Bit(qgetenv(string.mid(1).toLatin1().constData()));
    return string;
}

QStringList RemoteFileDialogBase::typedFiles() const
{
    Q_D(const RemoteFileDialogBase);
    // The hook is virtual and not const: the remote form consults the
    // dialog's location, nothing is changed through it.
    auto *self = const_cast<RemoteFileDialogBase *>(this);
    QStringList files;
    const QString editText = d->lineEdit()->text();
    const QString prefix = directory().absolutePath() + QLatin1Char('/');
    // A file that really exists under the typed name wins, so an entry whose name starts with ~
    // can still be picked.
    auto typedName = [&](const QString &name) {
        files.append(QFile::exists(prefix + name) ? name : self->tildeExpansion(name));
    };
    // Without quotes the whole text is one name, spaces included.
    if (!editText.contains(QLatin1Char('"'))) {
        typedName(editText);
    } else {
        // Names sit at the odd positions: "a.txt" "b.txt", each in quotes, splits into an empty
        // part, a.txt, a space, b.txt and an empty part.
        const QStringList tokens = editText.split(QLatin1Char('"'));
        for (int i = 1; i < tokens.size(); i += 2)
            typedName(tokens.at(i));
    }
    return d->addDefaultSuffixToFiles(files);
}

QStringList RemoteFileDialogBasePrivate::addDefaultSuffixToFiles(const QStringList &filesToFix) const
{
    QStringList files;
    for (QString name : filesToFix) {
        const QFileInfo info(name);
        if (!defaultSuffix.isEmpty() && !info.isDir() && !name.contains(QLatin1Char('.'))) {
            // A suffix given with its dot gets no second one.
            name += defaultSuffix.startsWith(QLatin1Char('.')) ? defaultSuffix
                                                              : QLatin1Char('.') + defaultSuffix;
        }
        if (info.isAbsolute()) {
            files.append(name);
        } else {
            QString path = rootPath();
            // A root of "/" already ends in a slash, so "a" becomes "/a" and not "//a".
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            files.append(path + name);
        }
    }
    return files;
}

// Makes the list's selection follow the typed names, while _q_selectionChanged() works the other
// way. Both look at the line edit's focus, which keeps them from undoing each other's work.
void RemoteFileDialogBasePrivate::_q_autoCompleteFileName(const QString &text)
{
    if (text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1Char('\\'))) {
        ui->listView->selectionModel()->clearSelection();
        return;
    }
    const QStringList multipleFiles = q->typedFiles();
    if (multipleFiles.isEmpty())
        return;
    QModelIndexList oldFiles = ui->listView->selectionModel()->selectedRows();
    QModelIndexList newFiles;
    for (const QString &file : multipleFiles) {
        const QModelIndex idx = mapFromSource(model->index(file));
        // What is left in oldFiles is selected but no longer typed. With a and b selected and b
        // and c typed, a remains there and c becomes new.
        if (oldFiles.removeAll(idx) == 0)
            newFiles.append(idx);
    }
    for (const QModelIndex &newFile : qAsConst(newFiles))
        select(mapToSource(newFile));
    // Rows are dropped only while the user is typing; text set by the program leaves them
    // selected.
    if (lineEdit()->hasFocus()) {
        QItemSelectionModel *selections = ui->listView->selectionModel();
        for (const QModelIndex &oldFile : qAsConst(oldFiles))
            selections->select(oldFile, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    }
}

void RemoteFileDialogBasePrivate::_q_selectionChanged()
{
    const QModelIndexList indexes = ui->listView->selectionModel()->selectedRows();
    // Folders go into the line edit only when a directory is being chosen.
    const bool stripDirs = fileMode != QFileDialog::Directory;
    QStringList allFiles;
    for (const QModelIndex &index : indexes) {
        if (stripDirs && model->isDir(mapToSource(index)))
            continue;
        allFiles.append(index.data().toString());
    }
    // Several names are quoted, the form that typedFiles() takes apart again; a single one is left
    // bare.
    if (allFiles.count() > 1) {
        for (QString &file : allFiles)
            file = QLatin1Char('"') + file + QLatin1Char('"');
    }
    const QString finalFiles = allFiles.join(QLatin1Char(' '));
    // Text the user is editing is not overwritten. In that case, and when there is nothing to
    // show, the button is refreshed directly.
    if (!finalFiles.isEmpty() && !lineEdit()->hasFocus() && lineEdit()->isVisible())
        lineEdit()->setText(finalFiles);
    else
        _q_updateOkButton();
}

void RemoteFileDialogBasePrivate::_q_goToDirectory(const QString &path)
{
    QComboBox *combo = ui->lookInCombo;
    QModelIndex index = combo->model()->index(combo->currentIndex(), combo->modelColumn(),
                                              combo->rootModelIndex());
    QString path2 = path;
    // If the combo has a current entry, the URL stored with it replaces the path passed in;
    // otherwise the path itself is used.
    if (!index.isValid()) {
        index = mapFromSource(model->index(q->getEnvironmentVariable(path)));
    } else {
        path2 = index.data(Qt::UserRole + 1).toUrl().toLocalFile();
        index = mapFromSource(model->index(path2));
    }
    QDir dir(path2);
    if (!dir.exists())
        dir.setPath(q->getEnvironmentVariable(path2));

    // An empty path and the model's myComputer() text are let through because they need not name a
    // directory on disk.
    if (dir.exists() || path2.isEmpty() || path2 == model->myComputer().toString()) {
        _q_enterDirectory(index);
    } else {
        const QString message = RemoteFileDialogBase::tr(
            "%1\nDirectory not found.\nPlease verify the correct directory name was given.");
        QMessageBox::warning(q, q->windowTitle(), message.arg(path2));
    }
}

void RemoteFileDialogBase::setNameFilters(const QStringList &filters)
{
    Q_D(RemoteFileDialogBase);
    // Compared before the whitespace is cleaned up, so only this exact single filter counts as the
    // default.
    d->filtersAreDefault = (filters == QStringList(tr("All Files (*)")));
    QStringList cleanedFilters;
    cleanedFilters.reserve(filters.count());
    for (const QString &filter : filters)
        cleanedFilters.append(filter.simplified());
    d->nameFilters = cleanedFilters;

    d->ui->fileTypeCombo->clear();
    if (cleanedFilters.isEmpty())
        return;
    if (testOption(QFileDialog::HideNameFilterDetails))
        d->ui->fileTypeCombo->addItems(qt_strip_filters(cleanedFilters));
    else
        d->ui->fileTypeCombo->addItems(cleanedFilters);
    d->_q_useNameFilter(0);
}

void RemoteFileDialogBase::setNameFilter(const QString &filter)
{
    setNameFilters(qt_make_filter_list(filter));
}

QStringList RemoteFileDialogBase::nameFilters() const
{
    return d_ptr->nameFilters;
}

void RemoteFileDialogBase::selectNameFilter(const QString &filter)
{
    Q_D(RemoteFileDialogBase);
    QString wanted = filter;
    // The combo holds bare descriptions while details are hidden, so the request is cut down the
    // same way: "Images (*.png)" is looked up as "Images".
    if (testOption(QFileDialog::HideNameFilterDetails)) {
        const QStringList filters = qt_strip_filters(qt_make_filter_list(filter));
        if (filters.isEmpty())
            return;
        wanted = filters.first();
    }
    const int i = d->ui->fileTypeCombo->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        d->ui->fileTypeCombo->setCurrentIndex(i);
        d->_q_useNameFilter(i);
    }
}

QString RemoteFileDialogBase::selectedNameFilter() const
{
    return d_ptr->ui->fileTypeCombo->currentText();
}

void RemoteFileDialogBase::setNameFilterDetailsVisible(bool enabled)
{
    setOption(QFileDialog::HideNameFilterDetails, !enabled);
}

bool RemoteFileDialogBase::isNameFilterDetailsVisible() const
{
    return !testOption(QFileDialog::HideNameFilterDetails);
}

void RemoteFileDialogBasePrivate::_q_useNameFilter(int index)
{
    QStringList filters = nameFilters;
    // The combo may hold one row more than nameFilters. Choosing it adds its text to the list, so
    // the range check below then passes.
    if (index == filters.size()) {
        QAbstractItemModel *comboModel = ui->fileTypeCombo->model();
        filters.append(comboModel->index(comboModel->rowCount() - 1, 0).data().toString());
        nameFilters = filters;
    }
    if (index < 0 || index >= filters.size())
        return;

    const QStringList newNameFilters = qt_clean_filter_list(filters.at(index));
    if (acceptMode == QFileDialog::AcceptSave) {
        QString newSuffix;
        if (!newNameFilters.isEmpty())
            newSuffix = QFileInfo(newNameFilters.at(0)).suffix();
        QString fileName = lineEdit()->text();
        const QString oldSuffix = QFileInfo(fileName).suffix();
        // Saving "pic.jpg" and switching to "*.png" turns the name into "pic.png". If the name or
        // the first pattern has no suffix, the name stays as typed.
        if (!oldSuffix.isEmpty() && !newSuffix.isEmpty()) {
            fileName.replace(fileName.length() - oldSuffix.length(), oldSuffix.length(), newSuffix);
            ui->listView->clearSelection();
            lineEdit()->setText(fileName);
        }
    }
    // The model gets the bare patterns, without the description.
    model->setNameFilters(newNameFilters);
}
