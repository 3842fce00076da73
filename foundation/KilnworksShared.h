#pragma once
// Texts shared by every program of the suite.

namespace kiln {

// The maker's notice under the banner: two lines separated by CR LF, no line
// end after the second.
inline constexpr char COPYRIGHTSTRING[] =
    "Copyright (C) Tolvane Group.\r\n"
    "All rights reserved.";
inline constexpr char ALLPROJECTNAME[] = "Kilnworks";
// The archiver's folder beside the programs' folder, and its program file.
inline constexpr char KILN_EXTTOOLSPATH[] = ".\\ExtTools";
inline constexpr char KILN_7ZBINNAME[] = "7zr.exe";

}  // namespace kiln
