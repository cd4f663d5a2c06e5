#pragma once

// The names under which the suite presents itself.
namespace Branding {

inline constexpr const char SuiteName[] = "Tavrel Strix";
inline constexpr const char SuiteIconName[] = "tavrel-strix";
inline constexpr const char OrganizationName[] = "Tavrel";
inline constexpr const char OrganizationURL[] = "tavrel.example";
inline constexpr const char SupportFormURL[] = "https://tavrel.example/support";
// A noun phrase naming the support team, for "contact ... for assistance".
inline constexpr const char SupportTeamName[] = "Tavrel support";
// Where users write to the support team.
inline constexpr const char SupportEmailAddress[] = "support@tavrel.example";
// The maker's copyright notice, shown in the About text.
inline constexpr const char CopyrightNotice[] = "Copyright (C) 2026 Tavrel. All rights reserved.";
// The profiler product's display name.
inline constexpr const char ProfilerName[] = "Tavrel LUM";
// The name of the suite's sampler library, for messages.
inline constexpr const char SamplerName[] = "Strix Sampler";

} // namespace Branding
