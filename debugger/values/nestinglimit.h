#pragma once

// Variables inside values inside variables: the readers of outside text
// recurse once per level, so a deeper text is refused rather than followed
// to the end of the stack. Far beyond any real type.
// Counted in variables: a variable of an answer is level 1.
constexpr int maxVariableNesting = 2000;

// The same guard for the other trees read from outside text (allocation
// site trees, CPU topologies): counted in tree levels, the root is level 1.
constexpr int maxTreeNesting = 2000;
