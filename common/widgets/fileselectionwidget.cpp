/*
 * Joins a line edit to a browse button whose click opens one kind of FileDialog request. The mode
 * given to the constructor picks the slot, and the slot writes the chosen name or names into the
 * line edit. The text there is the widget's only record of the selection, whether it was browsed,
 * typed or set by a caller.
 */
#include "common/widgets/fileselectionwidget.h"

#include "common/widgets/filedialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Puts /tmp/my run in double quotes and leaves /tmp/run bare. Only the space character counts, so
// a tab adds no quotes.
QString quotedIfBlank(const QString &name)
{
    if (name.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}
} // namespace

FileSelectionWidget::FileSelectionWidget(Mode mode, const QString &caption,
                                         const QString &directory, const QString &filter,
                                         QWidget *parent)
    : QWidget(parent)
    , mCaption(caption)
    , mDirectory(directory)
    , mFilter(filter)
    , mLineEdit(new QLineEdit(this))
    , mBrowseButton(new QPushButton(this))
{
    // Registers the compiled-in resources, which a static library does not do by itself; it must
    // come before the icon is loaded from its resource path.
    Q_INIT_RESOURCE(widgets);
    mLineEdit->setObjectName(QStringLiteral("lineEdit"));
    mBrowseButton->setObjectName(QStringLiteral("browseButton"));
    mBrowseButton->setIcon(QIcon(QStringLiteral(":/kiv/folder_icon.xpm")));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mLineEdit);
    layout->addWidget(mBrowseButton);
    // The mode is not stored: this connection alone fixes what the button does for the widget's
    // lifetime.
    switch (mode) {
    case ExistingDirectory:
        connect(mBrowseButton, &QPushButton::clicked, this,
                &FileSelectionWidget::browseForExistingDirectory);
        break;
    case OpenFile:
        connect(mBrowseButton, &QPushButton::clicked, this,
                &FileSelectionWidget::browseForOpenFile);
        break;
    case OpenFiles:
        connect(mBrowseButton, &QPushButton::clicked, this,
                &FileSelectionWidget::browseForOpenFiles);
        break;
    case SaveFile:
        connect(mBrowseButton, &QPushButton::clicked, this,
                &FileSelectionWidget::browseForSaveFile);
        break;
    }
}

QString FileSelectionWidget::selection() const
{
    // Returns the raw text, so any quotes added after browsing are still in it.
    return mLineEdit ? mLineEdit->text() : QString();
}

void FileSelectionWidget::setSelection(const QString &text)
{
    if (mLineEdit)
        mLineEdit->setText(text);
}

void FileSelectionWidget::showName(const QString &name)
{
    // A cancelled dialog returns a null name, which setText would turn into a cleared field.
    if (!name.isEmpty())
        mLineEdit->setText(quotedIfBlank(name));
}

void FileSelectionWidget::browseForExistingDirectory()
{
    showName(FileDialog::getRemoteExistingDirectory(this, mCaption, mDirectory,
                                                    QFileDialog::ShowDirsOnly));
}

void FileSelectionWidget::browseForOpenFile()
{
    // Unlike the other modes, this one uses a source code request, so it also turns local when
    // just the sources are local.
    showName(FileDialog::getSourceCodeFileName(this, mCaption, mDirectory, mFilter));
}

void FileSelectionWidget::browseForOpenFiles()
{
    const QStringList names
        = FileDialog::getRemoteOpenFileNames(this, mCaption, mDirectory, mFilter);
    if (names.isEmpty())
        return;
    QStringList shown;
    shown.reserve(names.size());
    // Quoting each name before joining keeps the separators distinct: a b.c and d.c become "a b.c"
    // d.c.
    for (const QString &name : names)
        shown << quotedIfBlank(name);
    mLineEdit->setText(shown.join(QLatin1Char(' ')));
}

void FileSelectionWidget::browseForSaveFile()
{
    showName(FileDialog::getRemoteSaveFileName(this, mCaption, mDirectory, mFilter));
}
