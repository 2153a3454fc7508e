// SPDX-License-Identifier: MIT
#pragma once
// How a script's steps reach a board core in the tests that compare two
// builds of it step by step: the board's clock moves kStepMs before each
// step, and a program that the step starts runs, slice after slice, until it
// ends (at most kMaxSlices slices).

namespace StepRules {
constexpr long long kStepMs = 7;
constexpr int kMaxSlices = 10000;
} // namespace StepRules
