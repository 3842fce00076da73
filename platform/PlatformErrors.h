#pragma once
// Errors that the platform layer raises. The suite's own code reports failures
// as values; these escape only where the callers let them (they end a run with
// the skeleton's report and exit status 217, or are caught where a caller turns
// them into an ErrorMessage).
#include <stdexcept>
#include <string>

namespace kiln {

class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The class name shown in the skeleton's report of an escaped error.
  virtual const char* ClassName() const { return "EPlatformError"; }
};

#define KILN_DECLARE_PLATFORM_ERROR(Name)                         \
  class Name : public EPlatformError {                            \
   public:                                                        \
    using EPlatformError::EPlatformError;                         \
    const char* ClassName() const override { return #Name; }      \
  };

KILN_DECLARE_PLATFORM_ERROR(EConvertError)   // StrToInt of a text that is no 32-bit integer
KILN_DECLARE_PLATFORM_ERROR(EFOpenError)     // a file that cannot be opened
KILN_DECLARE_PLATFORM_ERROR(EReadError)      // a read that failed half-way
KILN_DECLARE_PLATFORM_ERROR(ERegistryException)
KILN_DECLARE_PLATFORM_ERROR(EProcessError)   // a program that cannot be started
KILN_DECLARE_PLATFORM_ERROR(EXmlReadError)   // a file that is not well-formed XML
KILN_DECLARE_PLATFORM_ERROR(EMoFileError)    // a bad, short or truncated .mo catalogue

#undef KILN_DECLARE_PLATFORM_ERROR

// What a text of the system is that the ANSI code page cannot hold exactly.
enum class TUnheldKind { CurrentFolder, ProgramPath, TempFolder, EnvironmentVariable };

// A folder, path or environment text of the system that the ANSI code page
// cannot hold exactly (Windows): the suite's byte strings cannot say it, and a
// look-alike (cafe for café) or "?" would name another file or none. what() is
// the text as shown, each character the code page lacks as <U+XXXX>. The
// program skeleton refuses the run with a line naming it.
class EUnheldText : public EPlatformError {
 public:
  EUnheldText(TUnheldKind kind, const std::string& shown) : EPlatformError(shown), Kind(kind) {}
  const char* ClassName() const override { return "EUnheldText"; }
  TUnheldKind Kind;
};

}  // namespace kiln
