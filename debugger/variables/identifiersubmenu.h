#pragma once

#include "common/utils/position.h"

#include <QMenu>
#include <QString>

// The actions on one identifier of a source file, as a submenu titled with
// the identifier: evaluate it, watch it, compare it across processes or
// threads, view it as an array, break at it as a function, jump to its
// definition (when one is known) and find it in files. Each action emits the
// signal of the same purpose; the menu changes nothing itself.
class IdentifierSubmenu : public QMenu
{
    Q_OBJECT

public:
    IdentifierSubmenu(QWidget *parent, const QString &identifier, const QString &fileName);
    ~IdentifierSubmenu() override;

    // Where the identifier is defined; with a file and a line the menu offers
    // the jump there.
    void setDefinition(const Position &definition);

    QString identifier() const { return m_identifier; }

signals:
    void addToEvaluate(const QString &identifier);
    void addToWatches(const QString &identifier);
    void sendToCPC(const QString &identifier);
    void sendToCTC(const QString &identifier);
    void viewInMDA(const QString &identifier);
    void jumpTo(const QString &file, int line);
    void breakAtFunction(const QString &function, int line, const QString &file);
    void findInFiles(const QString &text);

private:
    QString m_identifier;
    QString m_fileName;
    Position m_definition;
    QAction *m_jumpAction = nullptr;
};
