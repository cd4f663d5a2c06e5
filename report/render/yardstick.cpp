#include "report/render/yardstick.h"

yardstick::~yardstick() = default;

void yardstick::prepareCachedInfo()
{
    mCachedInfoPrepared = true;
}
