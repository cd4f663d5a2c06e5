#pragma once

#include <QString>

class Response;

// Creates the answers of one namespace of the protocol (the profiler's
// "lum", for instance) for the response factory.
class ResponseFactoryPlugin
{
public:
    virtual ~ResponseFactoryPlugin() = default;

    // A new, empty answer that the caller owns, or null for an unknown name.
    virtual Response *createResponse(const QString &responseName) const = 0;
    virtual bool handlesResponseNamespace(const QString &responseNamespace) const = 0;
    // Called once at registration; may add names to the streaming parser's
    // table with KIVSaxHandler::insertMapping.
    virtual void registerWithSaxHandler() const = 0;
};
