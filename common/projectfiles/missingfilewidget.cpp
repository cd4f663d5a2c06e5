/*
 * Builds the banner for a source file that was not found and turns its buttons into signals.
 * Browse starts the chooser in the file's recorded directory if the source reader can see it, and
 * a chosen file goes out through localPathSelected. The widget keeps the original path and does
 * not open or map the chosen file itself; that is left to whoever receives the signal.
 */
#include "common/projectfiles/missingfilewidget.h"

#include "common/portal/portal.h"
#include "common/widgets/filedialog.h"
#include "platform/kiv-util/pathstring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

MissingFileWidget::MissingFileWidget(const QString &debugPath, QWidget *parent)
    : QFrame(parent)
    , m_debugPath(debugPath)
    , m_fileLineEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("MissingFileWidget"));
    resize(591, 312);
    setWindowTitle(tr("Form"));

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = new QLabel(tr("A source file could not be found in its original location: "),
                             this);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    verticalLayout->addWidget(label);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_fileLineEdit->setObjectName(QStringLiteral("fileLineEdit"));
    m_fileLineEdit->setReadOnly(true);
    m_fileLineEdit->setMouseTracking(false);
    // Tab can still reach the field, so the path can be selected and copied from the keyboard,
    // while a mouse click does not move the focus to it.
    m_fileLineEdit->setFocusPolicy(Qt::TabFocus);
    m_fileLineEdit->setAcceptDrops(false);
    horizontalLayout->addWidget(m_fileLineEdit, 1);
    auto *browsePushButton = new QPushButton(tr("&Browse..."), this);
    browsePushButton->setObjectName(QStringLiteral("browsePushButton"));
    horizontalLayout->addWidget(browsePushButton);
    horizontalLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *helpPushButton = new QPushButton(tr("&Help"), this);
    helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    horizontalLayout_2->addWidget(helpPushButton);
    horizontalLayout_2->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_2);
    verticalLayout->addItem(new QSpacerItem(20, 102, QSizePolicy::Minimum, QSizePolicy::Expanding));

    setBackgroundRole(QPalette::Base);
    // The path field is painted in the button colour, so that it reads as a
    // label rather than as something to type into.
    QPalette palette = m_fileLineEdit->palette();
    // The brush is fetched once and given to all three groups, so the field does not change colour
    // when the window becomes inactive or the widget is disabled.
    const QBrush button = palette.brush(QPalette::Current, QPalette::Button);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, button);
    m_fileLineEdit->setPalette(palette);
    // Caps the field at the width of the text plus 50 pixels: a path 300 pixels wide gives at most
    // 350. The expanding spacer takes up the rest of the row.
    m_fileLineEdit->setMaximumWidth(
        m_fileLineEdit->fontMetrics().horizontalAdvance(debugPath) + 50);
    m_fileLineEdit->setText(debugPath);

    // Both slots have names that Qt's connectSlotsByName would match. They are connected here by
    // hand, so calling that function too would open the chooser twice for one click.
    connect(browsePushButton, &QPushButton::clicked, this,
            &MissingFileWidget::on_browsePushButton_clicked);
    connect(helpPushButton, &QPushButton::clicked, this,
            &MissingFileWidget::on_helpPushButton_clicked);
}

MissingFileWidget::~MissingFileWidget() = default;

QString MissingFileWidget::chooseFile(const QString &caption, const QString &directory,
                                      const QString &filter)
{
    return FileDialog::getSourceCodeFileName(this, caption, directory, filter, nullptr, {});
}

// For /build/src/main.c the chooser gets main.c as its filter and /build/src as its starting
// directory.
void MissingFileWidget::on_browsePushButton_clicked()
{
    const PathString path(m_debugPath);
    const QString name = path.fileName();
    QString directory = path.path();
    if (!directory.isEmpty()) {
        // The sources may lie on another host: ask where they are read.
        Portal *portal = Portal::getSourceCodeReaderInstance();
        // A directory that the reader does not know, or the lack of a reader, leaves the starting
        // directory empty instead of naming a place that does not exist there.
        if (!portal || !portal->getFileInfo(directory).isDir)
            directory = QString();
    }
    const QString chosen
        = chooseFile(tr("Missing Source File %0").replace(QLatin1String("%0"), name), directory, name);
    // Null is the chooser's answer for a cancelled dialog, and the banner then stays as it is.
    if (!chosen.isNull())
        emit localPathSelected(chosen);
}

void MissingFileWidget::on_helpPushButton_clicked()
{
    emit launchAssistant(HelpPage);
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

// Navigation buttons stop here. The base class would ignore the press, and Qt would then offer it
// to the parent widget as well.
void MissingFileWidget::mousePressEvent(QMouseEvent *event)
{
    if (handleForwardBackwardMouseButtons(event))
        return;
    QFrame::mousePressEvent(event);
}
