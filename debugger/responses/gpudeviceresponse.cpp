#include "gpudeviceresponse.h"

#include "common/protocol/protocolconstants.h"

GpuDeviceResponse::GpuDeviceResponse()
    : Response(GPU_DEVICES)
{
}
