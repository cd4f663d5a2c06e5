#pragma once

#include "common/protocol/responsefactoryplugin.h"

// The response factory's plug-in for the profiler back end's answers
// (namespace "lum"): every profiler answer enters the data model here.
class LUMResponseFactoryPlugin : public ResponseFactoryPlugin
{
public:
    LUMResponseFactoryPlugin() = default;

    // Gives the response factory one plug-in for the process, whichever
    // windows and readers come and go; later calls do nothing.
    static void registerOnce();

    // A new, empty answer of the class with that element name; null for a
    // name no profiler answer class carries.
    Response *createResponse(const QString &responseName) const override;
    // Exactly "lum", case-sensitive, untrimmed.
    bool handlesResponseNamespace(const QString &responseNamespace) const override;
    // No profiler answer goes through the streaming parser's table.
    void registerWithSaxHandler() const override { }
};
