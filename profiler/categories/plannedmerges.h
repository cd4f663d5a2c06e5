#pragma once

// The order in which a GPU tree's root merges its samples' trees. Repeated
// samples share their trees, so a tree met before is merged again from the
// plan a merge of it recorded, with no look-ups; consecutive samples of
// one planned tree are merged together, node by node. A plan is recorded
// when a tree is met the second time: a profile read from a file gives
// every sample a tree of its own, whose plans would only be written and
// thrown away. The plans of one build are kept while their steps stay
// within a bound.

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// Whether a plan has work to do once it is whole (finish()).
template<typename Plan, typename = void> struct PlanHasFinish : std::false_type
{
};
template<typename Plan>
struct PlanHasFinish<Plan, std::void_t<decltype(std::declval<Plan &>().finish())>> : std::true_type
{
};

// What a fresh merge tells of its plan, when it tells anything: whether the
// plan repeats it, and whether the merge changed the tree so that no plan
// written before holds.
enum class FreshMerge { Planned, Unplanned, PlansVoided };

template<typename Tree, typename Plan> class PlannedMerges
{
public:
    using Replay = void (*)(const Plan &plan, int firstSample, int count);

    explicit PlannedMerges(Replay replay)
        : mReplay(replay)
    {
    }

    // Merges sample k's tree; fresh(tree, k, plan) merges a tree without a
    // plan and records its plan where plan is not null, and may answer a
    // FreshMerge.
    template<typename Fresh> void merge(const Tree &tree, int k, Fresh fresh)
    {
        const auto planned = mPlans.find(&tree);
        if (planned != mPlans.end()) {
            if (mDeferred == &planned->second && mDeferredFirst + mDeferredCount == k) {
                ++mDeferredCount;
                return;
            }
            flush();
            mDeferred = &planned->second;
            mDeferredFirst = k;
            mDeferredCount = 1;
            return;
        }
        flush();
        if (mSeen.insert(&tree).second) {
            // Met for the first time: most trees are never met again.
            if constexpr (std::is_same_v<decltype(fresh(tree, k, nullptr)), FreshMerge>) {
                if (fresh(tree, k, nullptr) == FreshMerge::PlansVoided) {
                    mPlans.clear();
                    mPlannedSteps = 0;
                }
            } else {
                fresh(tree, k, nullptr);
            }
            return;
        }
        Plan plan;
        if constexpr (std::is_same_v<decltype(fresh(tree, k, &plan)), FreshMerge>) {
            const FreshMerge outcome = fresh(tree, k, &plan);
            if (outcome == FreshMerge::PlansVoided) {
                mPlans.clear();
                mPlannedSteps = 0;
            }
            if (outcome != FreshMerge::Planned)
                return;
        } else {
            fresh(tree, k, &plan);
        }
        if constexpr (PlanHasFinish<Plan>::value)
            plan.finish();
        if (mPlannedSteps + plan.steps.size() > stepsLimit) {
            mPlans.clear();
            mPlannedSteps = 0;
        }
        if (plan.steps.size() <= stepsLimit) {
            mPlannedSteps += plan.steps.size();
            mPlans.emplace(&tree, std::move(plan));
        }
    }

    // Takes a tree met for the first time for the caller to merge (with
    // others met so), after the run still waiting; false for a tree met
    // before, which merge() takes.
    bool takeFresh(const Tree &tree)
    {
        if (mSeen.count(&tree) != 0)
            return false;
        flush();
        mSeen.insert(&tree);
        return true;
    }
    // A merge the caller made changed the tree so that no plan holds.
    void voidPlans()
    {
        mPlans.clear();
        mPlannedSteps = 0;
    }

    // Merges the run of samples still waiting.
    void flush()
    {
        if (mDeferred)
            mReplay(*mDeferred, mDeferredFirst, mDeferredCount);
        mDeferred = nullptr;
    }

private:
    // The most merge steps the plans of one build keep.
    static constexpr std::size_t stepsLimit = std::size_t(1) << 19;

    Replay mReplay;
    std::unordered_map<const Tree *, Plan> mPlans;
    // The trees merged so far (they outlive the build).
    std::unordered_set<const Tree *> mSeen;
    std::size_t mPlannedSteps = 0;
    // Consecutive samples of one planned tree, merged once another tree
    // comes or the range ends.
    const Plan *mDeferred = nullptr;
    int mDeferredFirst = 0;
    int mDeferredCount = 0;
};
