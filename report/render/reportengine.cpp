/*
 * Renders reports by running Handlebars templates in a JavaScript engine owned by the C++ object.
 * The constructor loads the shipped scripts and the page template; the load methods then add
 * scripts and partials, handing each to the engine and also recording its source. renderStatic
 * produces finished output in one format from that engine. renderDynamicHtml instead packs the
 * recorded sources and the data into a page that renders itself in the browser, so whatever it
 * needs must be loaded before the call. Compiled templates are shared between engines through a
 * store that lasts as long as the process.
 */
#include "reportengine.h"

#include "report/render/reportresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QQmlEngine>

#include <cstddef>

namespace zorvane {

// The compiled form of the shipped templates, a JSON object from template
// source to compiled form, made at build time.
extern const char precompiledTemplates[];
// Carried apart from the array, whose declaration here has no bound, so sizeof cannot be used on
// it.
extern const std::size_t precompiledTemplatesSize;

namespace {

// Registered by the engine's constructor (registerReportResources).
const char *const engineScripts[] = {
    ":/handlebars.min-v4.7.9.js",
    ":/htmlparser.min.js",
    ":/zorvane.min.js",
    ":/report-engine.min.js",
};
const char pageTemplateFile[] = ":/report-engine-template.html";
const char pageTemplateName[] = "reportEngineHtmlTemplate";

QString errorText(const QJSValue &value)
{
    return value.toString();
}

// UTF-8 up to the first NUL byte, as the scripts are read.
QString decodeUtf8(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// The compiled form of each template source, kept for the process: every
// output makes a fresh engine, and parsing a template is most of its cost.
// Bounded in bytes; emptied when full. The shipped templates come compiled.
class TemplateCache : public QObject
{
    Q_OBJECT

public:
    // Looks in the process-wide store first, then among the templates compiled at build time; an
    // empty result means that neither has the source. The inner block frees the lock before the
    // shipped table is read, as that table does not change once built.
    Q_INVOKABLE QString templateCode(const QString &source) const
    {
        {
            Store &store = theStore();
            QMutexLocker lock(&store.lock);
            const auto found = store.templateCodes.constFind(source);
            if (found != store.templateCodes.cend())
                return found.value();
        }
        return shippedSpecs().value(source).toString();
    }

    Q_INVOKABLE void store(const QString &source, const QString &templateCode)
    {
        static constexpr qint64 budgetBytes = 32 * 1024 * 1024;
        Store &store = theStore();
        QMutexLocker lock(&store.lock);
        // A QString holds two bytes per UTF-16 unit: 1000 characters of source with 3000 of
        // compiled form count as 8000 bytes.
        const qint64 bytes = 2 * qint64(source.size() + templateCode.size());
        if (store.bytes + bytes > budgetBytes) {
            store.templateCodes.clear();
            store.bytes = 0;
        }
        // A source already stored keeps its first entry and is not counted twice, for instance
        // when two engines compile the same template at once.
        if (!store.templateCodes.contains(source)) {
            store.templateCodes.insert(source, templateCode);
            store.bytes += bytes;
        }
    }

private:
    // The lock guards both the map and the count, since engines on different threads share the one
    // store. The two change together: bytes is the sum counted for the entries now held.
    struct Store
    {
        QMutex lock;
        QHash<QString, QString> templateCodes;
        qint64 bytes = 0;
    };
    static Store &theStore()
    {
        static Store store;
        return store;
    }
    static const QJsonObject &shippedSpecs()
    {
        // fromRawData wraps the array without copying, which works because the array lives as long
        // as the process. The JSON is parsed once, at the first lookup the store cannot answer.
        static const QJsonObject templateCodes
            = QJsonDocument::fromJson(QByteArray::fromRawData(precompiledTemplates,
                                                              int(precompiledTemplatesSize)))
                  .object();
        return templateCodes;
    }
};

// The script side knows a format by these strings: they are passed to registerPartial and render,
// and the dynamic page groups its partials under them. A change here has to be matched in the
// scripts.
QString ReportFormat::toString() const
{
    switch (m_value) {
    case Html:
        return QStringLiteral("html");
    case Text:
        return QStringLiteral("text");
    case All:
        return QStringLiteral("all");
    case Invalid:
        break;
    }
    return QStringLiteral("unknown");
}

// Setup stops at the first failure and keeps its text in m_startupError instead of throwing;
// rendering then fails with that text. The resources are registered first because the scripts and
// the page template are read from them.
ReportEngine::ReportEngine()
    : m_templateCache(std::make_unique<TemplateCache>())
    , m_engine(std::make_unique<QJSEngine>())
{
    registerReportResources();
    // Without this, newQObject would give the parentless object to the script engine, whose
    // garbage collector could delete what the smart pointer deletes as well.
    QQmlEngine::setObjectOwnership(m_templateCache.get(), QQmlEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("zorvaneTemplateCache"),
                                         m_engine->newQObject(m_templateCache.get()));
    // Script warnings (an unknown metric, say) go to the log instead of
    // failing the rendering on a missing console.
    m_engine->installExtensions(QJSEngine::ConsoleExtension);
    // Run in the order listed, so a script can use what an earlier one defined. Each is also
    // recorded in m_scripts, which puts these first among the scripts of the dynamic page.
    for (const char *path : engineScripts) {
        QFile file(QString::fromLatin1(path));
        QString error;
        if (!loadJavaScriptFromFile(file, &error)) {
            m_startupError = error;
            return;
        }
    }
    QFile page(QString::fromLatin1(pageTemplateFile));
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_startupError = QStringLiteral("Could not open file: %1").arg(page.fileName());
        return;
    }
    QString error;
    // Registered directly and not through loadPartialFromSource, so the page template is not
    // recorded and does not end up inside the page it produces.
    if (!registerPartial(QString::fromLatin1(pageTemplateName), QString::fromUtf8(page.readAll()),
                         ReportFormat::Html, &error))
        m_startupError = error;
}

ReportEngine::~ReportEngine() = default;

QString ReportEngine::readText(QFile &file, QString *error)
{
    // The file has to arrive unopened, since open fails on a QFile that is already open.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setError(error, QStringLiteral("Could not open file: %1").arg(file.fileName()));
        return QString();
    }
    const QString text = decodeUtf8(file.readAll());
    // Non-null even when the file is empty, so callers tell it from failure.
    return text.isNull() ? QStringLiteral("") : text;
}

bool ReportEngine::loadJavaScriptFromFile(QFile &file, QString *error)
{
    const QString source = readText(file, error);
    if (source.isNull())
        return false;
    return loadJavaScriptFromSource(source, error);
}

bool ReportEngine::loadJavaScriptFromSource(const QString &source, QString *error)
{
    // Recorded even when it fails here: the page runs it again in the browser.
    m_scripts.append(source);
    // A script exception does not cross into C++; it comes back as an error value.
    const QJSValue result = m_engine->evaluate(source);
    if (result.isError()) {
        setError(error, errorText(result));
        return false;
    }
    return true;
}

bool ReportEngine::loadPartialsFromFolder(const QDir &folder, ReportFormat format, QString *error)
{
    if (!folder.exists()) {
        setError(error, QStringLiteral("%1 doesn't exist").arg(folder.absolutePath()));
        return false;
    }
    // The listing follows the filters set on the QDir passed in, so the caller decides there what
    // counts as a partial. An entry that cannot be opened as a file, such as a subdirectory, ends
    // the load with false, and partials loaded before it stay registered.
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo &entry : entries) {
        // The partial is named by the file name up to its first dot: "summary.html.hbs" loads as
        // "summary".
        QFile file(entry.filePath());
        if (!loadPartialFromFile(entry.fileName().section(QLatin1Char('.'), 0, 0), file, format,
                                 error))
            return false;
    }
    return true;
}

bool ReportEngine::loadPartialFromFile(const QString &name, QFile &file, ReportFormat format,
                                       QString *error)
{
    const QString source = readText(file, error);
    if (source.isNull())
        return false;
    return loadPartialFromSource(name, source, format, error);
}

bool ReportEngine::loadPartialFromSource(const QString &name, const QString &source,
                                         ReportFormat format, QString *error)
{
    // Checked before anything is recorded, so the dynamic page gets no partials under an invalid
    // format.
    if (!format.isValid()) {
        setError(error, QStringLiteral("Invalid format specified"));
        return false;
    }
    const bool registered = registerPartial(name, source, format, error);
    // Recorded either way: the page registers it again in the browser.
    m_partialSources[int(format)][name] = source;
    return registered;
}

bool ReportEngine::registerPartial(const QString &name, const QString &source, ReportFormat format,
                                   QString *error)
{
    return callEngine(QStringLiteral("registerPartial"),
                      {QJSValue(name), QJSValue(format.toString()), QJSValue(source)}, nullptr,
                      error);
}

bool ReportEngine::loadAdditionalHeadContent(const QString &content)
{
    // Goes into the dynamic page only; renderStatic does not read it for a report.
    m_headContent.append(content);
    return true;
}

bool ReportEngine::callEngine(const QString &function, const QJSValueList &arguments,
                              QJSValue *result, QString *error)
{
    // Looked up on each call, so the object is whatever the scripts loaded so far have left there.
    // A missing property reads as undefined and not as an error, hence the separate checks with
    // messages in the wording of script errors.
    const QJSValue object = m_engine->globalObject().property(QStringLiteral("ReportEngine"));
    if (object.isError() || !object.isObject()) {
        setError(error,
                 object.isError() ? errorText(object)
                                  : QStringLiteral("ReferenceError: ReportEngine is not defined"));
        return false;
    }
    QJSValue method = object.property(function);
    if (!method.isCallable()) {
        setError(error,
                 QStringLiteral("TypeError: ReportEngine.%1 is not a function").arg(function));
        return false;
    }
    // Passing object as the instance makes it "this" inside the function, as in a method call
    // written in script. The caller's result is written only on success.
    const QJSValue value = method.callWithInstance(object, arguments);
    if (value.isError()) {
        setError(error, errorText(value));
        return false;
    }
    if (result)
        *result = value;
    return true;
}

QString ReportEngine::renderStatic(const QJsonObject &data, const QString &rootTemplateName,
                                   ReportFormat format, QString *error)
{
    // The checks go from the arguments to the state of the engine, and each failure returns a null
    // string with its reason in error.
    if (!format.isValid()) {
        setError(error, QStringLiteral("Invalid report format specified"));
        return QString();
    }
    if (format == ReportFormat::All) {
        setError(error,
                 QStringLiteral("Please select a single format to render in rather than all"));
        return QString();
    }
    if (rootTemplateName.isEmpty()) {
        setError(error, QStringLiteral("Root template cannot be empty"));
        return QString();
    }
    if (!m_startupError.isEmpty()) {
        setError(error, m_startupError);
        return QString();
    }
    // The data crosses into the script as JSON text: one conversion of the
    // whole tree, not a property call per value.
    QString json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    if (json.isEmpty())
        json = QStringLiteral("{}");
    const QJSValue jsonObject = m_engine->globalObject().property(QStringLiteral("JSON"));
    const QJSValue parsed = jsonObject.property(QStringLiteral("parse"))
                                .callWithInstance(jsonObject, {QJSValue(json)});
    if (parsed.isError()) {
        setError(error, errorText(parsed));
        return QString();
    }
    QJSValue rendered;
    if (!callEngine(QStringLiteral("render"),
                    {QJSValue(rootTemplateName), QJSValue(format.toString()), parsed}, &rendered,
                    error))
        return QString();
    const QString text = rendered.toString();
    return text.isNull() ? QStringLiteral("") : text;
}

QString ReportEngine::renderDynamicHtml(const QJsonObject &data, const QString &rootTemplateName,
                                        QString *error)
{
    // Maps format name to partial name to source. The recorded int key is turned back into a
    // ReportFormat to get the name the scripts use.
    QJsonObject partials;
    for (auto format = m_partialSources.cbegin(); format != m_partialSources.cend(); ++format) {
        QJsonObject sources;
        for (auto partial = format.value().cbegin(); partial != format.value().cend(); ++partial)
            sources.insert(partial.key(), partial.value());
        partials.insert(ReportFormat(ReportFormat::value_type(format.key())).toString(), sources);
    }
    QString json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    // No "<" in the data script: a value holding "</script>" stays data in
    // the browser, and nothing later mistakes it for markup.
    json.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    QJsonObject page;
    page.insert(QStringLiteral("partials"), partials);
    page.insert(QStringLiteral("scripts"), QJsonArray::fromStringList(m_scripts));
    page.insert(QStringLiteral("head"), QJsonArray::fromStringList(m_headContent));
    page.insert(QStringLiteral("rootTemplateName"), rootTemplateName);
    page.insert(QStringLiteral("json"), json);
    // The caller's root template name is only data here; the template rendered now is the page
    // itself. Going through renderStatic also applies its checks, including the one for a failed
    // startup.
    return renderStatic(page, QString::fromLatin1(pageTemplateName), ReportFormat::Html, error);
}

} // namespace zorvane

#include "reportengine.moc"
