#include "responsefactory.h"

#include "common/protocol/response.h"
#include "common/protocol/responsefactoryplugin.h"
#include "common/protocol/kivsaxhandler.h"
#include "common/protocol/responsefactorytable.h"
#include "common/protocol/simpleresponse.h"

ResponseFactory *ResponseFactory::getFactory()
{
    static ResponseFactory *const factory = new ResponseFactory;
    return factory;
}

void ResponseFactory::registerPlugin(ResponseFactoryPlugin *plugin)
{
    if (!plugin)
        return;
    m_plugins.append(plugin);
    plugin->registerWithSaxHandler();
}

Response *ResponseFactory::createResponse(const QString &message)
{
    const SimpleResponse simple(message);
    const QString name = simple.getResponseName();
    const QString ns = simple.getResponseNamespace();

    if (KIVSaxHandler::hasMapping(name)) {
        KIVSaxHandler handler;
        if (!handler.parse(message)) {
            qWarning("Received invalid message: \n%s\n, ignoring.", qPrintable(message));
            return nullptr;
        }
        return handler.takeResponse();
    }

    Response *response = nullptr;
    if (ns.isEmpty() || ns == QLatin1String("kiv"))
        response = createResponse(ns, name);
    if (!response)
        response = createResponseFromPlugins(ns, name);
    if (response) {
        response->fromString(message);
        return response;
    }

    qDebug("ResponseFactory: received unrecognised xml response name \"%s\", namespace \"%s\", "
           "ignoring. Full response: \"\"\"%s\"\"\"",
           qPrintable(name), qPrintable(ns), qPrintable(message));
    return nullptr;
}

Response *ResponseFactory::createResponse(const QString &, const QString &responseName)
{
    return createBuiltinResponse(responseName);
}

Response *ResponseFactory::createResponseFromPlugins(const QString &responseNamespace,
                                                     const QString &responseName)
{
    bool served = false;
    for (ResponseFactoryPlugin *plugin : qAsConst(m_plugins)) {
        if (!plugin->handlesResponseNamespace(responseNamespace))
            continue;
        served = true;
        if (Response *response = plugin->createResponse(responseName))
            return response;
    }
    if (!served && !responseNamespace.isEmpty()) {
        qDebug("ResponseFactory: No plugin handles response-namespace \"%s\". xml response name "
               "was \"%s\"",
               qPrintable(responseNamespace), qPrintable(responseName));
    }
    return nullptr;
}
