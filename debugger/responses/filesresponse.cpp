#include "filesresponse.h"

#include "common/protocol/protocolconstants.h"

FilesResponse::FilesResponse()
    : Response(FILES)
{
}
