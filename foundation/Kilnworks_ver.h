/*
 * Version numbers that the base service class's constructor copies into AppVersion, which the
 * banner prints as its short version text.
 */
#pragma once
// The suite's own version: 0.2.0.176 alpha.
#include <cstdint>

#include "VerInfoTxtFormat.h"

namespace kiln {

inline constexpr int32_t KILNWORKS_VER1 = 0;
inline constexpr int32_t KILNWORKS_VER2 = 2;
inline constexpr int32_t KILNWORKS_VER3 = 0;
inline constexpr int32_t KILNWORKS_VER4 = 176;
inline constexpr int32_t KILNWORKS_STATUS = VIT_STATUS_ALPHA;
inline constexpr int32_t KILNWORKS_RCNUM = -1;

}  // namespace kiln
