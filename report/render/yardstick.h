#pragma once

// The summary report of a run, as the report computation makes it from a
// profile and its merged call tree: what the report's outputs are rendered
// from. The profile selection keeps the one of its current profile.
class yardstick
{
public:
    yardstick() = default;
    virtual ~yardstick();
    yardstick(const yardstick &) = delete;
    yardstick &operator=(const yardstick &) = delete;

    // Prepares the data the outputs are rendered from, once.
    void prepareCachedInfo();
    bool isCachedInfoPrepared() const { return mCachedInfoPrepared; }

private:
    bool mCachedInfoPrepared = false;
};
