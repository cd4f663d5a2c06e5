#pragma once

#include "common/utils/compactset.h"

#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QString>

class QMessageBox;

// One message the user was shown, as the session's logbook records it.
class LogMessage
{
public:
    // Message boxes give the first four; the rest are records of what the
    // user did or chose. Only grows at the end.
    enum Type { Information, Warning, Critical, Question, Select, ChangeStackFrame, Focus, Info };

    static LogMessage create(Type type, const QString &text, const CompactSet<int> &ranks);

    // The box's text (plain when it was rich text), a type from its icon,
    // the icon picture and the box's details.
    static LogMessage convert(const QMessageBox *box);

    void setRanks(const CompactSet<int> &ranks) { m_ranks = ranks; }
    // Hands the message to the logbook.
    void log() const;

    QString text() const { return m_text; }
    QString details() const { return m_details; }
    Type type() const { return m_type; }
    QPixmap icon() const { return m_icon; }
    CompactSet<int> ranks() const { return m_ranks; }

private:
    QString m_text;
    QString m_details;
    Type m_type = Information;
    QPixmap m_icon;
    CompactSet<int> m_ranks;
};

Q_DECLARE_METATYPE(LogMessage)

// Where logged messages go; the logbook view listens to it.
class Logbook : public QObject
{
    Q_OBJECT

public:
    static Logbook *instance();

signals:
    void messageLogged(const LogMessage &message);
};
