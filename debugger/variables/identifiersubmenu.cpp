#include "identifiersubmenu.h"

#include <QFontMetrics>

IdentifierSubmenu::IdentifierSubmenu(QWidget *parent, const QString &identifier,
                                     const QString &fileName)
    : QMenu(parent)
    , m_identifier(identifier)
    , m_fileName(fileName)
{
    // Long selections would make the menu as wide as the screen.
    setTitle(fontMetrics().elidedText(identifier, Qt::ElideRight, 300));
    addAction(tr("Add to Evaluations"), this, [this] { emit addToEvaluate(m_identifier); });
    addAction(tr("Add to Watches"), this, [this] { emit addToWatches(m_identifier); });
    addAction(tr("View Across Processes (CPC)"), this, [this] { emit sendToCPC(m_identifier); });
    addAction(tr("View Across Threads (CTC)"), this, [this] { emit sendToCTC(m_identifier); });
    addAction(tr("View as Array (MDA)"), this, [this] { emit viewInMDA(m_identifier); });
    addSeparator();
    addAction(tr("Add Breakpoint for Function"), this,
              [this] { emit breakAtFunction(m_identifier, 0, m_fileName); });
    m_jumpAction = addAction(tr("Jump to Definition"), this, [this] {
        emit jumpTo(m_definition.file.toString(), m_definition.line);
    });
    m_jumpAction->setVisible(false);
    addAction(tr("Find in Files"), this, [this] { emit findInFiles(m_identifier); });
}

IdentifierSubmenu::~IdentifierSubmenu() = default;

void IdentifierSubmenu::setDefinition(const Position &definition)
{
    m_definition = definition;
    m_jumpAction->setVisible(!definition.file.isEmpty() && definition.line > 0);
}
