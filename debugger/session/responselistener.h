#pragma once

#include <QString>

class Response;

// Receives every answer of one response namespace that no request claimed
// (the profiler's sampler answers in its own namespace, for example). A
// listener that goes away leaves the session's table with it.
class ResponseListener
{
public:
    virtual ~ResponseListener();
    virtual QString getResponseNamespace() const = 0;
    virtual void responseReceived(Response *response) = 0;
};
