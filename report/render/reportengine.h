#pragma once

#include <QJSValue>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QDir;
class QFile;
class QJSEngine;

namespace zorvane {

class TemplateCache;

// The format a template is written for. The numbers are the order in which
// formats are listed; All is valid only when registering a partial.
class ReportFormat
{
public:
    // A fixed underlying type: a number read from elsewhere stays a value.
    enum value_type : int { Invalid = 0, Html = 1, Text = 2, All = 3 };

    ReportFormat(value_type value = Invalid)
        : m_value(value)
    {
    }
    operator value_type() const { return m_value; }

    bool isValid() const { return m_value == Html || m_value == Text || m_value == All; }
    // "html", "text", "all"; "unknown" for anything else.
    QString toString() const;

private:
    value_type m_value;
};

// Handlebars templates run in a JavaScript engine: statically, giving the
// finished text, or as an HTML page that carries the scripts, the templates
// and the data and renders itself in the browser. An engine belongs to the
// thread that made it. Every error output may be null; it is written only on
// failure.
class ReportEngine
{
public:
    // Loads the engine's own scripts and page template from the resources.
    // When one cannot be loaded the engine stays usable but every rendering
    // fails with that message.
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    bool loadJavaScriptFromFile(QFile &file, QString *error);
    bool loadJavaScriptFromSource(const QString &source, QString *error);
    bool loadPartialsFromFolder(const QDir &folder, ReportFormat format, QString *error);
    bool loadPartialFromFile(const QString &name, QFile &file, ReportFormat format, QString *error);
    bool loadPartialFromSource(const QString &name, const QString &source, ReportFormat format,
                               QString *error);
    bool loadAdditionalHeadContent(const QString &content);

    // Null on failure.
    QString renderStatic(const QJsonObject &data, const QString &rootTemplateName,
                         ReportFormat format, QString *error);
    QString renderDynamicHtml(const QJsonObject &data, const QString &rootTemplateName,
                              QString *error);

    // The text of the engine's own start-up failure, empty when it started.
    QString startupError() const { return m_startupError; }

private:
    bool callEngine(const QString &function, const QJSValueList &arguments, QJSValue *result,
                    QString *error);
    bool registerPartial(const QString &name, const QString &source, ReportFormat format,
                         QString *error);
    static QString readText(QFile &file, QString *error);

    // Declared first: the script engine refers to it until its end.
    std::unique_ptr<TemplateCache> m_templateCache;
    std::unique_ptr<QJSEngine> m_engine;
    QStringList m_scripts;
    QMap<int, QMap<QString, QString>> m_partialSources;
    QStringList m_headContent;
    QString m_startupError;
};

} // namespace zorvane
