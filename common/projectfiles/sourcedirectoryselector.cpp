/*
 * Builds by hand a dialog that edits an ordered list of directories together with a check box for
 * recursive search. The list widget and the check box are themselves the store: the setters write
 * into them, and getDirectories and isRecursive read them back. A typed name and a chosen
 * directory both pass through addClicked to addItem, which trims and filters them, while
 * addStringList fills the list directly. The slots that change the list or hear of a new selection
 * also keep the Delete and Clear buttons' enabled states.
 */
#include "common/projectfiles/sourcedirectoryselector.h"

#include "common/widgets/filedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SourceDirectorySelector::SourceDirectorySelector(QWidget *parent, const char *name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The name is read as Latin-1; a null one is replaced by the class name.
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("SourceDirectorySelector"));
    setModal(modal);
    resize(604, 459);
    setSizeGripEnabled(true);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    textHeader = new QLabel(this);
    textHeader->setObjectName(QStringLiteral("textHeader"));
    textHeader->setWordWrap(true);
    textHeader->setTextFormat(Qt::RichText);
    verticalLayout->addWidget(textHeader);
    verticalLayout->addSpacerItem(new QSpacerItem(5, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));

    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    dirName = new QLineEdit(this);
    dirName->setObjectName(QStringLiteral("dirName"));
    dirName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Makes the label's mnemonic, Alt+Y in the untranslated text, move the focus to the line edit.
    textLabel1->setBuddy(dirName);
    dirSelect = new QPushButton(this);
    dirSelect->setObjectName(QStringLiteral("dirSelect"));
    dirSelect->setIcon(QIcon(QStringLiteral(":/folder.png")));
    dirSelect->setIconSize(QSize(16, 16));
    dirSelect->setMaximumWidth(25);
    addButton = new QPushButton(this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setEnabled(false);
    hboxLayout->addWidget(textLabel1);
    hboxLayout->addWidget(dirName, 1);
    hboxLayout->addWidget(dirSelect);
    hboxLayout->addWidget(addButton);
    verticalLayout->addLayout(hboxLayout);

    auto *hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    hboxLayout1->setSpacing(6);
    hboxLayout1->addSpacerItem(
        new QSpacerItem(279, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    recursive = new QCheckBox(this);
    recursive->setObjectName(QStringLiteral("recursive"));
    recursive->setChecked(true);
    hboxLayout1->addWidget(recursive);
    verticalLayout->addLayout(hboxLayout1);

    auto *hboxLayout2 = new QHBoxLayout;
    hboxLayout2->setObjectName(QStringLiteral("hboxLayout2"));
    hboxLayout2->setSpacing(6);
    dirList = new QListWidget(this);
    dirList->setObjectName(QStringLiteral("dirList"));
    dirList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Gives the inactive colour group the active highlight colours, so that the selected rows look
    // the same when the window is not the active one.
    QPalette palette = dirList->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    dirList->setPalette(palette);
    hboxLayout2->addWidget(dirList);
    auto *vboxLayout = new QVBoxLayout;
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    deleteButton = new QPushButton(this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setEnabled(false);
    clearButton = new QPushButton(this);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    clearButton->setEnabled(false);
    // Up and down are not switched with the selection; their slots check for themselves whether a
    // move is possible.
    upButton = new QPushButton(this);
    upButton->setObjectName(QStringLiteral("upButton"));
    downButton = new QPushButton(this);
    downButton->setObjectName(QStringLiteral("downButton"));
    vboxLayout->addWidget(deleteButton);
    vboxLayout->addWidget(clearButton);
    vboxLayout->addSpacerItem(new QSpacerItem(5, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
    vboxLayout->addWidget(upButton);
    vboxLayout->addWidget(downButton);
    vboxLayout->addSpacerItem(
        new QSpacerItem(61, 204, QSizePolicy::Minimum, QSizePolicy::Expanding));
    hboxLayout2->addLayout(vboxLayout);
    verticalLayout->addLayout(hboxLayout2);

    buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);

    // Has to come after the last widget is made, because it reaches them through the member
    // pointers.
    retranslate();

    connect(dirSelect, &QPushButton::clicked, this, &SourceDirectorySelector::dirSelectClicked);
    connect(deleteButton, &QPushButton::clicked, this, &SourceDirectorySelector::deleteClicked);
    connect(clearButton, &QPushButton::clicked, this, &SourceDirectorySelector::clearClicked);
    connect(addButton, &QPushButton::clicked, this, &SourceDirectorySelector::addClicked);
    connect(upButton, &QPushButton::clicked, this, &SourceDirectorySelector::upClicked);
    connect(downButton, &QPushButton::clicked, this, &SourceDirectorySelector::downClicked);
    connect(dirName, &QLineEdit::textChanged, this, &SourceDirectorySelector::dirNameChanged);
    connect(dirList, &QListWidget::itemSelectionChanged, this,
            &SourceDirectorySelector::dirListSelectionChanged);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &SourceDirectorySelector::on_buttonBox_helpRequested);
}

// Holds the translated texts in one place, as it runs from the constructor and again at each
// language change; a text set only in the constructor would stay in the old language.
void SourceDirectorySelector::retranslate()
{
    setWindowTitle(tr("Source Directory Selector"));
    textHeader->setText(tr("Set the directories to search for source files that cannot be found "
                           "at their <i>compile-time</i> location."));
    textLabel1->setText(tr("Director&y Name:"));
    addButton->setText(tr("&Add"));
    // setText derives a shortcut from the ampersand and replaces the one set before, so
    // setShortcut has to follow it, here and for the widgets below.
    addButton->setShortcut(QKeySequence(tr("Alt+A")));
    recursive->setText(tr("Search directories &recursively"));
    recursive->setShortcut(QKeySequence(tr("Alt+R")));
    deleteButton->setText(tr("&Delete"));
    deleteButton->setShortcut(QKeySequence(tr("Alt+D")));
    clearButton->setText(tr("C&lear"));
    clearButton->setShortcut(QKeySequence(tr("Alt+L")));
    upButton->setText(tr("&Up"));
    upButton->setShortcut(QKeySequence(tr("Alt+U")));
    downButton->setText(tr("Dow&n"));
    downButton->setShortcut(QKeySequence(tr("Alt+N")));
}

bool SourceDirectorySelector::isRecursive() const
{
    return recursive->isChecked();
}

void SourceDirectorySelector::setRecursive(bool on)
{
    recursive->setChecked(on);
}

// Cuts trailing slashes before comparing, so "/src//" becomes "/src" and is left out if that row
// exists already. Text that is empty, or slashes alone, ends up empty and is ignored. The
// comparison is exact, including case.
void SourceDirectorySelector::addItem(const QString &directory)
{
    QString text = directory;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.isEmpty())
        return;
    for (int i = 0; i < dirList->count(); ++i) {
        if (dirList->item(i)->text() == text)
            return;
    }
    dirList->addItem(text);
}

// Empties the field even when addItem has turned the text down, for instance as a duplicate.
void SourceDirectorySelector::addClicked()
{
    addItem(dirName->text());
    dirName->clear();
    addButton->setEnabled(false);
}

QString SourceDirectorySelector::askForDirectory(const QString &start)
{
    return FileDialog::getSourceCodeExistingDirectory(this, tr("Select a directory"), start,
                                                      QFileDialog::ShowDirsOnly);
}

void SourceDirectorySelector::dirSelectClicked()
{
    const QString chosen = askForDirectory(dirName->text());
    // Only a cancelled chooser gives a null string; whatever was typed then stays in the field.
    if (chosen.isNull())
        return;
    // Goes through the field so that addClicked handles a chosen directory exactly like a typed
    // one, and clears it afterwards.
    dirName->setText(chosen);
    addClicked();
}

// Puts the new entries above those already there, in their given order. They are taken as they
// are, without the trimming and duplicate check of addItem.
void SourceDirectorySelector::addStringList(const QStringList &directories)
{
    dirList->insertItems(0, directories);
    clearButton->setEnabled(dirList->count() > 0);
}

// Returns the rows from top to bottom, so the order made with the up and down buttons reaches the
// caller.
QStringList SourceDirectorySelector::getDirectories()
{
    QStringList directories;
    directories.reserve(dirList->count());
    for (int i = 0; i < dirList->count(); ++i)
        directories.append(dirList->item(i)->text());
    return directories;
}

void SourceDirectorySelector::deleteClicked()
{
    // Deleting a list item also takes it out of its widget. selectedItems returns a list of its
    // own, which does not change while the rows disappear.
    qDeleteAll(dirList->selectedItems());
    clearButton->setEnabled(dirList->count() > 0);
    // Queued, so that the button is judged by the current item left once the removal has been
    // dealt with.
    QMetaObject::invokeMethod(this, &SourceDirectorySelector::deleteButtonStatusNeedsToBeChanged,
                              Qt::QueuedConnection);
}

void SourceDirectorySelector::clearClicked()
{
    dirList->clear();
    clearButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

// Moves the selected rows up by one as a group. If the first row is selected nothing moves, since
// the others would otherwise close up against it and lose their gaps.
void SourceDirectorySelector::upClicked()
{
    if (dirList->count() == 0 || dirList->item(0)->isSelected())
        return;
    // Runs downwards so that each row moves once: with B and C selected in A B C D, B goes to 0,
    // giving B A C D, then C goes to 1, giving B C A D.
    for (int i = 1; i < dirList->count(); ++i) {
        if (!dirList->item(i)->isSelected())
            continue;
        QListWidgetItem *item = dirList->takeItem(i);
        dirList->insertItem(i - 1, item);
        // Taking an item out of the list drops its selection, and later clicks need it to move the
        // same rows again.
        item->setSelected(true);
    }
}

void SourceDirectorySelector::downClicked()
{
    const int count = dirList->count();
    if (count == 0 || dirList->item(count - 1)->isSelected())
        return;
    // Runs upwards, the mirror of upClicked: with A and B selected in A B C, B moves first, giving
    // A C B, then A, giving C A B. Running downwards would meet A again in its new row and carry
    // it on to the end.
    for (int i = count - 2; i >= 0; --i) {
        if (!dirList->item(i)->isSelected())
            continue;
        QListWidgetItem *item = dirList->takeItem(i);
        dirList->insertItem(i + 1, item);
        item->setSelected(true);
    }
}

void SourceDirectorySelector::dirNameChanged()
{
    addButton->setEnabled(!dirName->text().isEmpty());
}

void SourceDirectorySelector::dirListSelectionChanged()
{
    // Qt changes the selection before it moves the current item, so reading the current item right
    // here could still give the old one; the queued call reads it afterwards.
    QMetaObject::invokeMethod(this, &SourceDirectorySelector::deleteButtonStatusNeedsToBeChanged,
                              Qt::QueuedConnection);
    clearButton->setEnabled(dirList->count() > 0);
}

// Follows the current item and not the selection, so it must run once the current item has
// settled; both callers queue it.
void SourceDirectorySelector::deleteButtonStatusNeedsToBeChanged()
{
    deleteButton->setEnabled(dirList->currentItem() != nullptr);
}

// Connected explicitly in the constructor. The name also fits Qt's connect-by-name scheme, so a
// call to connectSlotsByName would make it run twice per click.
void SourceDirectorySelector::on_buttonBox_helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kiv/source_code/finding_lost_source_files.html#finding-lost-source-files"));
}

void SourceDirectorySelector::keyPressEvent(QKeyEvent *event)
{
    // Arrives here when the focused child has not used the key itself, as a line edit does when it
    // deletes text.
    if (event->matches(QKeySequence::Delete)) {
        if (deleteButton->isEnabled())
            deleteClicked();
        // Accepted even with the button disabled, so the key does not travel on to a parent.
        event->accept();
        return;
    }
    // The base class handles Escape and Enter, so other keys must be passed on.
    QDialog::keyPressEvent(event);
}

void SourceDirectorySelector::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}
