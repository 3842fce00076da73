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

}  // namespace kiln
