// The form of the file dialog, built in code.

#include "remotefiledialogbase_p.h"

#include "remotesidebar.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets no text or tooltip; retranslateUi does that, so that the strings can change with the
// language.
QToolButton *makeToolButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Builds a grid of three columns: the look-in row on top, the splitter across the full width, then
// the name and type rows with the button box beside them. The tab order and the texts come last
// because they need the finished widgets.
void RemoteFileDialogBaseUi::setupUi(QDialog *dialog)
{
    // A name that the caller has already given to the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("RemoteFileDialogBase"));
    dialog->resize(521, 316);
    dialog->setSizeGripEnabled(true);

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    lookInLabel = new QLabel(dialog);
    lookInLabel->setObjectName(QStringLiteral("lookInLabel"));
    gridLayout->addWidget(lookInLabel, 0, 0, 1, 1);

    // Has no parent yet; adding it to the grid below hands it over.
    hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    lookInCombo = new RemoteFileDialogBaseComboBox(dialog);
    lookInCombo->setObjectName(QStringLiteral("lookInCombo"));
    // Ignored keeps a long path from forcing the dialog wider. The stretch gives the box the space
    // that the buttons leave, and the minimum width of 50 keeps it from vanishing.
    QSizePolicy lookInPolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lookInPolicy.setHorizontalStretch(1);
    lookInCombo->setSizePolicy(lookInPolicy);
    lookInCombo->setMinimumSize(QSize(50, 0));
    hboxLayout->addWidget(lookInCombo);
    backButton = makeToolButton(dialog, "backButton");
    hboxLayout->addWidget(backButton);
    forwardButton = makeToolButton(dialog, "forwardButton");
    hboxLayout->addWidget(forwardButton);
    toParentButton = makeToolButton(dialog, "toParentButton");
    hboxLayout->addWidget(toParentButton);
    newFolderButton = makeToolButton(dialog, "newFolderButton");
    hboxLayout->addWidget(newFolderButton);
    listModeButton = makeToolButton(dialog, "listModeButton");
    hboxLayout->addWidget(listModeButton);
    detailModeButton = makeToolButton(dialog, "detailModeButton");
    hboxLayout->addWidget(detailModeButton);
    // Spans columns 1 and 2, so the buttons reach the right edge above the button box.
    gridLayout->addLayout(hboxLayout, 0, 1, 1, 2);

    splitter = new QSplitter(dialog);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    splitter->setOrientation(Qt::Horizontal);
    // Added before the frame, which places it first in the splitter.
    sidebar = new RemoteSidebar(splitter);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    splitter->addWidget(sidebar);
    frame = new QFrame(splitter);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    vboxLayout = new QVBoxLayout(frame);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    // No spacing or margins here or in the two pages, so the views fill the frame to its edge.
    vboxLayout->setSpacing(0);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(frame);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Created without a parent; the stacked widget takes ownership when the page is added.
    page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    vboxLayout1 = new QVBoxLayout(page);
    vboxLayout1->setObjectName(QStringLiteral("vboxLayout1"));
    vboxLayout1->setSpacing(0);
    vboxLayout1->setContentsMargins(0, 0, 0, 0);
    // The page must remain the direct parent of the view. currentView compares the stack's current
    // page with it, and _q_showListView uses it to choose the page.
    listView = new RemoteFileDialogBaseListView(page);
    listView->setObjectName(QStringLiteral("listView"));
    vboxLayout1->addWidget(listView);
    // Added first and therefore index 0, which is the page selected at the end.
    stackedWidget->addWidget(page);
    page_2 = new QWidget();
    page_2->setObjectName(QStringLiteral("page_2"));
    vboxLayout2 = new QVBoxLayout(page_2);
    vboxLayout2->setObjectName(QStringLiteral("vboxLayout2"));
    vboxLayout2->setSpacing(0);
    vboxLayout2->setContentsMargins(0, 0, 0, 0);
    // Needs its page as direct parent as well, since _q_showDetailsView passes that parent to the
    // stack.
    treeView = new RemoteFileDialogBaseTreeView(page_2);
    treeView->setObjectName(QStringLiteral("treeView"));
    vboxLayout2->addWidget(treeView);
    stackedWidget->addWidget(page_2);
    vboxLayout->addWidget(stackedWidget);
    splitter->addWidget(frame);
    // Row 1 across all three columns. Its expanding size policy lets it take the extra height when
    // the dialog grows.
    gridLayout->addWidget(splitter, 1, 0, 1, 3);

    fileNameLabel = new QLabel(dialog);
    fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    fileNameLabel->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred));
    fileNameLabel->setMinimumSize(QSize(0, 0));
    gridLayout->addWidget(fileNameLabel, 2, 0, 1, 1);

    fileNameEdit = new RemoteFileDialogBaseLineEdit(dialog);
    fileNameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    // Expands sideways but keeps its height, so a wider dialog gives more room for long names.
    QSizePolicy editPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    editPolicy.setHorizontalStretch(1);
    fileNameEdit->setSizePolicy(editPolicy);
    gridLayout->addWidget(fileNameEdit, 2, 1, 1, 1);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Vertical);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    // Starts in row 2 and covers two rows, so the stacked buttons stand beside both the name and
    // the type row.
    gridLayout->addWidget(buttonBox, 2, 2, 2, 1);

    fileTypeLabel = new QLabel(dialog);
    fileTypeLabel->setObjectName(QStringLiteral("fileTypeLabel"));
    fileTypeLabel->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    gridLayout->addWidget(fileTypeLabel, 3, 0, 1, 1);

    fileTypeCombo = new QComboBox(dialog);
    fileTypeCombo->setObjectName(QStringLiteral("fileTypeCombo"));
    fileTypeCombo->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    fileTypeCombo->setDuplicatesEnabled(false);
    gridLayout->addWidget(fileTypeCombo, 3, 1, 1, 1);

    // A mnemonic in the label's text moves the focus to the name field, as the label cannot take
    // input itself.
    fileNameLabel->setBuddy(fileNameEdit);

    // Each call places its second widget after its first, so the calls have to follow the chain
    // from start to end. A new widget has to be linked in at its place in the sequence.
    QWidget::setTabOrder(lookInCombo, backButton);
    QWidget::setTabOrder(backButton, forwardButton);
    QWidget::setTabOrder(forwardButton, toParentButton);
    QWidget::setTabOrder(toParentButton, newFolderButton);
    QWidget::setTabOrder(newFolderButton, listModeButton);
    QWidget::setTabOrder(listModeButton, detailModeButton);
    QWidget::setTabOrder(detailModeButton, sidebar);
    QWidget::setTabOrder(sidebar, listView);
    QWidget::setTabOrder(listView, fileNameEdit);
    QWidget::setTabOrder(fileNameEdit, fileTypeCombo);
    QWidget::setTabOrder(fileTypeCombo, buttonBox);
    // The tree view comes after the button box, while the list view comes before the name field.
    QWidget::setTabOrder(buttonBox, treeView);

    // Reads the button pointers, so it cannot run before they are all created.
    retranslateUi(dialog);
    // Starts on the page with the list view.
    stackedWidget->setCurrentIndex(0);
}

// Sets the texts that depend on the language and can be repeated at any time after setupUi. The
// file name label is left alone here, so a text given to it elsewhere is not overwritten.
void RemoteFileDialogBaseUi::retranslateUi(QDialog *dialog)
{
    Q_UNUSED(dialog);
    lookInLabel->setText(RemoteFileDialogBase::tr("Look in:"));
    struct ButtonText {
        QToolButton *button;
        QString name;
        QString description;
    };
    // The strings are translated again on each call, because the table is a local and not a static
    // one. A new tool button needs a row here to get its tooltip and accessible texts.
    const ButtonText texts[] = {
        {backButton, RemoteFileDialogBase::tr("Back"), RemoteFileDialogBase::tr("Go back")},
        {forwardButton, RemoteFileDialogBase::tr("Forward"), RemoteFileDialogBase::tr("Go forward")},
        {toParentButton, RemoteFileDialogBase::tr("Parent Directory"),
         RemoteFileDialogBase::tr("Go to the parent directory")},
        {newFolderButton, RemoteFileDialogBase::tr("Create New Folder"),
         RemoteFileDialogBase::tr("Create a New Folder")},
        {listModeButton, RemoteFileDialogBase::tr("List View"),
         RemoteFileDialogBase::tr("Change to list view mode")},
        {detailModeButton, RemoteFileDialogBase::tr("Detail View"),
         RemoteFileDialogBase::tr("Change to detail view mode")},
    };
    for (const ButtonText &text : texts) {
        // The form gives the buttons no visible text, so the same short name serves as tooltip and
        // as the name that assistive tools read out.
        text.button->setToolTip(text.name);
        text.button->setAccessibleName(text.name);
        text.button->setAccessibleDescription(text.description);
    }
    fileTypeLabel->setText(RemoteFileDialogBase::tr("Files of type:"));
}
