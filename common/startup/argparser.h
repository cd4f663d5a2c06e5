#pragma once

#include <QMap>
#include <QString>

// The options of one command line, by name without hyphens. A flag is an
// option given without a value.
class BaseArgParser
{
public:
    virtual ~BaseArgParser();

    // The option's command-line form: "--name".
    static QString hyphenate(const QString &option);

    void setOption(const QString &name, const QString &value = QString());
    bool hasOption(const QString &name) const { return mOptions.contains(name); }
    QString option(const QString &name) const { return mOptions.value(name); }

private:
    QMap<QString, QString> mOptions;
};

// The parser of the running tool. The process-wide one is installed by the
// start-up code before the settings store is made.
class ArgParser : public BaseArgParser
{
public:
    static ArgParser *commandLine;

    // A run with a user to talk to; false for offline and batch runs.
    virtual bool isInteractive() const { return mInteractive; }
    void setInteractive(bool interactive) { mInteractive = interactive; }

    // The "systemconfig" and "userconfig" options; empty when not given.
    QString getSystemConfig() const { return option(QStringLiteral("systemconfig")); }
    QString getUserConfig() const { return option(QStringLiteral("userconfig")); }
    bool isDebug() const { return hasOption(QStringLiteral("debug")); }
    bool isCleanConfig() const { return hasOption(QStringLiteral("cleanconfig")); }
    bool isAutomaticConfig() const { return hasOption(QStringLiteral("autoconfig")); }

private:
    bool mInteractive = true;
};

// The parser of a tool with windows.
class InteractiveToolArgParser : public ArgParser
{
public:
    // The option naming a configuration file of an old release.
    static const QString kConfig;

    QString getConfig() const { return option(kConfig); }
};
