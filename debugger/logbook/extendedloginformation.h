#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// Extra information for the session log, kept apart from the log lines: named
// sections of plain text that travel as one small XML document.
//   <extended_log_information>
//     <section_name>text</section_name> ...
//   </extended_log_information>
// A section name that is no XML name is written as <section name="...">.
class ExtendedLogInformation
{
public:
    // Puts the section before every other one; a section of the same name
    // is replaced.
    void addSectionToFront(const QString &name, const QString &text);
    bool isEmpty() const { return mSections.isEmpty(); }
    QString section(const QString &name) const;
    // The document text, indented by the given number of blanks.
    QString toString(int indent = 1) const;

private:
    void remove(const QString &name);

    QVector<QPair<QString, QString>> mSections;
};
