/*
 * Builds the dialog in code and runs one question at a time: showAndRaise() prepares the field and
 * shows the dialog, goClicked() checks the answer and emits gotoLine() with it. A refused answer
 * leaves the dialog open for another try. The texts are set in retranslateUi(), at construction
 * and again when the language changes.
 */
#include "gotoline.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

GotoLine::GotoLine(QWidget *parent, const char *name, const QString &caption,
                   const QString &goText)
    : FixedHeightDialog(parent)
    , m_caption(caption)
    , m_goText(goText)
{
    setObjectName(QString::fromLatin1(name));
    setModal(true);

    // A null or empty name leaves the object name empty, and the default takes its place.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GotoLine"));
    resize(257, 90);
    setMaximumSize(32767, 100);
    setSizeGripEnabled(false);

    auto *vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);

    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("textLabel1"));
    m_label->setWordWrap(false);
    hboxLayout->addWidget(m_label);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    hboxLayout->addWidget(m_lineEdit);
    vboxLayout->addLayout(hboxLayout);

    auto *hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    hboxLayout1->setSpacing(6);
    hboxLayout1->addItem(new QSpacerItem(156, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_goButton = new QPushButton(this);
    m_goButton->setObjectName(QStringLiteral("goButton"));
    hboxLayout1->addWidget(m_goButton);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("pushButton51"));
    hboxLayout1->addWidget(m_cancelButton);
    vboxLayout->addLayout(hboxLayout1);

    m_label->setBuddy(m_lineEdit);
    retranslateUi();

    connect(m_goButton, &QPushButton::clicked, this, &GotoLine::goClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &GotoLine::reject);
    QMetaObject::connectSlotsByName(this);
}

void GotoLine::retranslateUi()
{
    // The caller's title and button text stay through a change of language.
    setWindowTitle(m_caption.isEmpty() ? QCoreApplication::translate("GotoLine", "Go to Line")
                                       : m_caption);
    m_label->setText(QCoreApplication::translate("GotoLine", "&Line Number:"));
    // setText() replaces the button's shortcut with the one its text defines, so setShortcut() has
    // to come after it. A caller's text brings its own shortcut, if any, through an ampersand.
    if (m_goText.isEmpty()) {
        m_goButton->setText(QCoreApplication::translate("GotoLine", "&Go"));
        m_goButton->setShortcut(QKeySequence(QCoreApplication::translate("GotoLine", "Alt+G")));
    } else {
        m_goButton->setText(m_goText);
    }
    m_cancelButton->setText(QCoreApplication::translate("GotoLine", "&Cancel"));
    m_cancelButton->setShortcut(QKeySequence(QCoreApplication::translate("GotoLine", "Alt+C")));
}

void GotoLine::showAndRaise(int line)
{
    // With 0 the text of the last answer stays, selected, so typing replaces it.
    if (line > 0)
        m_lineEdit->setText(QString::number(line));
    m_lineEdit->selectAll();
    m_lineEdit->setFocus(Qt::OtherFocusReason);
    show();
    raise();
}

void GotoLine::clear()
{
    m_lineEdit->clear();
}

void GotoLine::goClicked()
{
    bool ok = false;
    // An empty field, other text and a number too large for an int all fail the conversion; "-3"
    // converts but is refused as negative. 0 passes, so a receiver of gotoLine() can get it.
    const int line = m_lineEdit->text().toInt(&ok, 10);
    if (!ok || line < 0) {
        beep();
        m_lineEdit->selectAll();
        return;
    }
    // Hidden first, so the modal dialog no longer blocks the window while receivers of the signal
    // run.
    hide();
    emit gotoLine(line);
}

void GotoLine::beep()
{
    QApplication::beep();
}

void GotoLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    // The base class gets the event in either case.
    FixedHeightDialog::changeEvent(event);
}
