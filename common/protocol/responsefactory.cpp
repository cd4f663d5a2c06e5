/*
 * Chooses a reader for a message from the name and namespace that routingNames finds in its raw
 * text, then checks that the object read agrees with that choice. The streaming parser's table is
 * asked first, then the registered constructors, then the plug-ins in the order they were added.
 * The plug-in list belongs to the one factory object, while registered constructors are kept
 * outside it, behind insertBuiltinResponse and createBuiltinResponse. Registration has to come
 * before reading, since the list is walked here without a lock.
 */
#include "responsefactory.h"

#include "common/protocol/response.h"
#include "common/protocol/responsefactoryplugin.h"
#include "common/protocol/kivsaxhandler.h"
#include "common/protocol/responsefactoryrouting.h"
#include "common/protocol/responsefactorytable.h"

#include <memory>

namespace {

// Routing reads the raw text of the first "response" start tag, the answer
// reads the parsed attributes of its root; a text on which they differ (an
// attribute hidden in the quoted value of another, say) is refused. No
// namespace and an empty one are the same.
bool sameNames(const Response &response, const QString &name, const QString &ns)
{
    const QString &readNs = response.getResponseNamespace();
    return response.getResponseName() == name
            && (readNs == ns || (readNs.isEmpty() && ns.isEmpty()));
}

} // namespace

// Made on the first call and never deleted, so the pointer stays valid even while other static
// objects are destroyed at exit.
ResponseFactory *ResponseFactory::getFactory()
{
    static ResponseFactory *const factory = new ResponseFactory;
    return factory;
}

void ResponseFactory::registerResponse(const QString &responseName,
                                       ResponseConstructor constructor)
{
    insertBuiltinResponse(responseName, constructor);
}

void ResponseFactory::registerPlugin(ResponseFactoryPlugin *plugin)
{
    // The early return also keeps registerWithSaxHandler from running twice for one plug-in.
    if (!plugin || m_plugins.contains(plugin))
        return;
    m_plugins.append(plugin);
    plugin->registerWithSaxHandler();
}

Response *ResponseFactory::createResponse(const QString &message)
{
    const RoutingNames routing = routingNames(message);
    const QString &name = routing.name;
    const QString &ns = routing.ns;

    if (KIVSaxHandler::hasMapping(name)) {
        KIVSaxHandler handler;
        if (!handler.parse(message)) {
            qWarning("Received invalid message: \n%s\n, ignoring.", qPrintable(message));
            return nullptr;
        }
        // Holds the answer so that the refusal below frees it. Only the name is compared on this
        // route, not the namespace.
        std::unique_ptr<Response> response(handler.takeResponse());
        if (response && response->getResponseName() != name) {
            qWarning("Received invalid message: \n%s\n, ignoring.\n\nRouted as \"%s\", "
                     "read as \"%s\"",
                     qPrintable(message), qPrintable(name),
                     qPrintable(response->getResponseName()));
            return nullptr;
        }
        return response.release();
    }

    Response *response = nullptr;
    // With namespace "abc" the registered table is skipped, even for a name it holds; with "kiv"
    // or none, a name missing there still goes on to the plug-ins.
    if (ns.isEmpty() || ns == QLatin1String("kiv"))
        response = createResponse(ns, name);
    if (!response)
        response = createResponseFromPlugins(ns, name);
    if (response) {
        // The names are compared only after a successful read. Either way the caller gets the
        // object and must test isNull().
        if (response->fromString(message) && !sameNames(*response, name, ns)) {
            qWarning("Received invalid message: \n%s\n, ignoring.\n\nRouted as \"%s\" (\"%s\"), "
                     "read as \"%s\" (\"%s\")",
                     qPrintable(message), qPrintable(name), qPrintable(ns),
                     qPrintable(response->getResponseName()),
                     qPrintable(response->getResponseNamespace()));
            response->setValid(false);
        }
        return response;
    }

    qDebug("ResponseFactory: received unrecognised xml response name \"%s\", namespace \"%s\", "
           "ignoring. Full response: \"\"\"%s\"\"\"",
           qPrintable(name), qPrintable(ns), qPrintable(message));
    return nullptr;
}

QStringList ResponseFactory::responseNames()
{
    QStringList names = KIVSaxHandler::mappedNames() + builtinResponseNames();
    names.sort();
    names.removeDuplicates();
    return names;
}

// The namespace is ignored here, so a caller has to check it first, as createResponse(message)
// does.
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
        // A null result passes the name on to the next plug-in serving the same namespace.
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
