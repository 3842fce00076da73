#pragma once
// The suite's base service class: every tool's service class derives from it.
// It carries the tool's title and the suite's own version and prints the banner.
#include <string>

#include "ConsUtilServiceClass.h"
#include "VerInfoTxtFormat.h"

namespace kiln {

class TKWConsUtilServiceClass : public TConsUtilServiceClass {
 public:
  // AppVersion holds the suite's version (the Kilnworks_ver constants).
  // KWConsAppName is left empty: each tool's constructor sets it.
  TKWConsUtilServiceClass();
  ~TKWConsUtilServiceClass() override;

  // The banner, not translated:
  // "Kilnworks v " + AppVersion.GenerateShortVersionString_NoSvn() + " " +
  // KWConsAppName + " utility." and a line end, then each line of COPYRIGHTSTRING with a line end.
  void ShowVersion() override;

  // The start of the own run of a tool that needs --filepath, called by its
  // DoWork after the inherited one. False when there is nothing more to do:
  // help or the version was shown, or --filepath is missing (then the help, the
  // line "Error!!! "--filepath=<value>" option is required!" and an empty line
  // are printed and RunFailed is set). Otherwise it clears ProcessFurther,
  // prints the banner and an empty line, and gives true.
  bool BeginFilepathRun();

  // The tool's title, written between the version and " utility." (" - Setsmith").
  std::string KWConsAppName;
  // The suite's own version.
  TVerInfoTxtFormat AppVersion;
};

}  // namespace kiln
