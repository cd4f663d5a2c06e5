#include "threadresponse.h"

// A thread made by code has no name; the parser sets it from the text.
ThreadResponse::ThreadResponse()
    : Response(QString())
{
}
