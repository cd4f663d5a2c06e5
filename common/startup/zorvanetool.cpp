#include "common/startup/zorvanetool.h"

namespace {

ZorvaneTool *s_currentTool = nullptr;

} // namespace

ZorvaneTool::~ZorvaneTool()
{
    if (s_currentTool == this)
        s_currentTool = nullptr;
}

ZorvaneTool *ZorvaneTool::currentTool()
{
    return s_currentTool;
}

void ZorvaneTool::setCurrentTool(ZorvaneTool *tool)
{
    s_currentTool = tool;
}
