#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class QTextStream;

// Reads a queue-submission template (".qtf"): the job script with
// placeholder words ending in "_TAG", plus comment lines that carry the
// template's attributes and its custom tag definitions.
//
//   ## text                          comment, ignored entirely
//   # name: value                    attribute (submit, display, cancel,
//                                    job regexp, ...)
//   # NAME_TAG: {key=value,flag,...} custom tag definition
//   anything else                    searched for required tags
//
// Lines starting with "#" and a lower-case letter, a blank or a tab are not
// searched for tags; scheduler directives ("#SBATCH ...") and script lines
// are. Loading a second file adds to what is held.
class TemplateParser
{
public:
    using Definition = QMap<QString, QString>;

    TemplateParser();
    virtual ~TemplateParser();

    // Reads the file through the current portal, on the host that starts
    // jobs; false (nothing parsed) when it cannot be read.
    bool load(const QString &path);
    void loadBuffer(const QString &text);

    QVector<Definition> getTags() const { return m_tags; }
    QStringList getRequiredTags() const { return m_requiredTags; }
    // Tag to default of every definition with a "default" key; the later
    // of two definitions of one tag wins.
    QMap<QString, QString> getDefaults() const;
    // Null when the template has no such attribute.
    QString getAttribute(const QString &name) const { return m_attributes.value(name); }
    bool isAutoLaunchEnabled() const { return m_autoLaunch; }

    static QString unquote(const QString &text);
    // Splits at the separator outside double quotes; items are trimmed,
    // inner empty items kept, a trailing empty item dropped.
    static QStringList splitQuoted(const QChar &separator, const QString &text);

protected:
    void parse(QTextStream &stream);
    void parseCustomTagDefinition(const QString &line, QStringList &optionalTags);
    void findRequiredTags(const QString &text);

private:
    QVector<Definition> m_tags;
    QMap<QString, QString> m_attributes;
    QStringList m_requiredTags;
    QSet<QString> m_requiredSet; // the same tags, for the look-up while parsing
    bool m_autoLaunch = false;
};
