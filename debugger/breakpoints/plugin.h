#pragma once

#include <QString>
#include <QStringList>

class QDomElement;

// A debugger plug-in as its XML description names it: the first node of
// the document is the element "plugin" with a non-empty "name" and an
// optional "description"; its "preload" children name libraries to preload
// ("name") and its "environment" children variables to set ("name",
// "value"). Other children belong to the plug-in manager and are skipped
// here.
class Plugin
{
public:
    // Reads the file through the current portal; invalid when it cannot be
    // read or is not a plug-in.
    explicit Plugin(const QString &path);
    explicit Plugin(const QDomElement &element);

    void initFromDom(const QDomElement &element);

    bool isValid() const { return valid; }
    QString getName() const { return name; }
    QString getDescription() const { return description; }
    QStringList getPreloads() const { return preloads; }
    QStringList getEnvironment() const { return environment; }

private:
    bool valid = false;
    QString name;
    QString description;
    QStringList environment;
    QStringList preloads;
};
