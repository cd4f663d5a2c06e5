#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Response;
class ResponseFactoryPlugin;

// Turns the text of one "response" element into an object of the right
// Response subclass, by element name and namespace:
// - names of the streaming parser's table are built in one pass by
//   KIVSaxHandler, whatever their namespace;
// - other debugger answers (namespace "kiv" or none) come from the table of
//   registered answers and read themselves with Response::fromString;
// - answers of other namespaces come from the registered plug-ins.
// The protocol's own answers are in both tables from the start; the answer
// libraries above it add theirs with registerResponse and
// KIVSaxHandler::insertMapping before the first text is read.
class ResponseFactory
{
public:
    typedef Response *(*ResponseConstructor)();

    static ResponseFactory *getFactory();

    // Adds a debugger answer (namespace "kiv" or none) read with
    // Response::fromString. Registering a name again replaces its
    // constructor, so a library may register more than once. Not safe
    // against texts being read meanwhile on another thread.
    static void registerResponse(const QString &responseName, ResponseConstructor constructor);

    // The factory keeps the plug-in for the life of the process; it does not
    // delete it. A plug-in registered again is not added twice.
    void registerPlugin(ResponseFactoryPlugin *plugin);

    // A new answer owned by the caller, or null when the text is no known
    // answer. An answer whose text its class cannot read is returned with
    // isNull() true, and so is one whose root reads another name or
    // namespace than the start tag it was routed by; on the streaming
    // parser's route such texts give null. Texts may be read on several
    // threads at once once the answers and plug-ins are registered.
    Response *createResponse(const QString &message);
    // The name of every answer the factory can make, from both tables,
    // sorted (plug-ins' answers are not listed).
    static QStringList responseNames();
    // A new, empty answer of the table of registered answers, or null.
    Response *createResponse(const QString &responseNamespace, const QString &responseName);
    Response *createResponseFromPlugins(const QString &responseNamespace,
                                        const QString &responseName);

private:
    ResponseFactory() = default;

    QList<ResponseFactoryPlugin *> m_plugins;
};
