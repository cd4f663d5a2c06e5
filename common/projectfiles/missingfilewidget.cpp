#include "common/projectfiles/missingfilewidget.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MissingFileWidget::MissingFileWidget(const QString &debugPath, QWidget *parent)
    : QWidget(parent)
    , m_debugPath(debugPath)
    , m_pathEdit(new QLineEdit(this))
    , m_openButton(new QPushButton(tr("&Open"), this))
{
    setObjectName(QStringLiteral("missingFileWidget"));
    auto *layout = new QVBoxLayout(this);

    auto *title = new QLabel(tr("<h3>Source file not found</h3>"), this);
    auto *text = new QLabel(this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("missingFileText"));
    text->setText(debugPath.isEmpty()
                      ? tr("No file name is known for this source.")
                      : tr("The file %1 could not be found or read. Name a local copy "
                           "of it below to show it.")
                            .arg(debugPath));

    m_pathEdit->setObjectName(QStringLiteral("localPathEdit"));
    m_pathEdit->setPlaceholderText(tr("Local path of the file"));
    m_pathEdit->setText(QFileInfo(debugPath).fileName());
    m_pathEdit->selectAll();
    auto *browseButton = new QPushButton(tr("&Browse..."), this);
    m_openButton->setObjectName(QStringLiteral("openLocalPathButton"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pathEdit, 1);
    pathRow->addWidget(browseButton);
    pathRow->addWidget(m_openButton);

    auto *backButton = new QPushButton(tr("Go &Back"), this);
    auto *forwardButton = new QPushButton(tr("Go &Forward"), this);
    auto *helpButton = new QPushButton(tr("&Help"), this);
    backButton->setObjectName(QStringLiteral("backButton"));
    forwardButton->setObjectName(QStringLiteral("forwardButton"));
    helpButton->setObjectName(QStringLiteral("helpButton"));
    auto *navigationRow = new QHBoxLayout;
    navigationRow->addWidget(backButton);
    navigationRow->addWidget(forwardButton);
    navigationRow->addStretch(1);
    navigationRow->addWidget(helpButton);

    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(pathRow);
    layout->addLayout(navigationRow);
    layout->addStretch(1);

    connect(browseButton, &QPushButton::clicked, this, &MissingFileWidget::browse);
    connect(m_openButton, &QPushButton::clicked, this, &MissingFileWidget::choose);
    connect(m_pathEdit, &QLineEdit::returnPressed, this, &MissingFileWidget::choose);
    connect(backButton, &QPushButton::clicked, this,
            &MissingFileWidget::goBackInNavigationHistory);
    connect(forwardButton, &QPushButton::clicked, this,
            &MissingFileWidget::goForwardInNavigationHistory);
    connect(helpButton, &QPushButton::clicked, this,
            [this] { emit launchAssistant(HelpPage); });
}

MissingFileWidget::~MissingFileWidget() = default;

void MissingFileWidget::browse()
{
    // Not modal to the event loop: the choice comes back as a signal.
    auto *dialog = new QFileDialog(this, tr("Locate %1").arg(QFileInfo(m_debugPath).fileName()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        m_pathEdit->setText(file);
        choose();
    });
    dialog->open();
}

void MissingFileWidget::choose()
{
    const QString path = m_pathEdit->text().trimmed();
    if (!path.isEmpty())
        emit localPathSelected(path);
}
