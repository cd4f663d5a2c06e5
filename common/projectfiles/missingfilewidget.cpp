#include "common/projectfiles/missingfilewidget.h"

#include "common/portal/portal.h"
#include "common/widgets/filedialog.h"
#include "platform/kiv-util/pathstring.h"

#include <QMouseEvent>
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
    browseButton->setObjectName(QStringLiteral("browsePushButton"));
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

    connect(browseButton, &QPushButton::clicked, this,
            &MissingFileWidget::on_browsePushButton_clicked);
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

QString MissingFileWidget::chooseFile(const QString &caption, const QString &directory,
                                      const QString &filter)
{
    return FileDialog::getSourceCodeFileName(this, caption, directory, filter, nullptr, {});
}

void MissingFileWidget::on_browsePushButton_clicked()
{
    const PathString path(m_debugPath);
    const QString name = path.fileName();
    QString directory = path.path();
    if (!directory.isEmpty()) {
        // The sources may lie on another host: ask where they are read.
        Portal *portal = Portal::getSourceCodeReaderInstance();
        if (!portal || !portal->getFileInfo(directory).isDir)
            directory = QString();
    }
    const QString chosen
        = chooseFile(tr("Missing Source File %0").replace(QLatin1String("%0"), name), directory, name);
    if (chosen.isNull())
        return;
    m_pathEdit->setText(chosen);
    emit localPathSelected(chosen);
}

bool MissingFileWidget::handleForwardBackwardMouseButtons(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        emit goBackInNavigationHistory();
        return true;
    }
    if (event->button() == Qt::ForwardButton) {
        emit goForwardInNavigationHistory();
        return true;
    }
    return false;
}

void MissingFileWidget::mousePressEvent(QMouseEvent *event)
{
    if (handleForwardBackwardMouseButtons(event))
        return;
    QWidget::mousePressEvent(event);
}

void MissingFileWidget::choose()
{
    const QString path = m_pathEdit->text().trimmed();
    if (!path.isEmpty())
        emit localPathSelected(path);
}
