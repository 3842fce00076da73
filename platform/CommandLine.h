#pragma once
// The program's command line and the option reader the tools rely on.
//
// Option rules: an argument beginning with "--" is in long form: the name runs up
// to the first "=", the value is the text after it (empty without "="). An argument
// beginning with one "-" is in short form: the whole rest is the name (no "=" split)
// and the value is the next argument, whatever it is. Any name can be given in
// either form. Names compare case-sensitively. Arguments are searched from the last
// to the first, so the last occurrence wins. Other arguments are ignored.
#include <string>
#include <vector>

namespace kiln {

class TApplication {
 public:
  // Params are the arguments 1 to the last; ExeName the program file's full path
  // (Windows form).
  void Initialize(std::vector<std::string> params, std::string exeName);
  // Initializes from main's arguments (GetProgramArguments), taking the program
  // path from the platform (GetProgramFilePath, which may raise EUnheldText).
  void Initialize(int argc, char** argv);
  // The first argument that the ANSI code page cannot hold exactly, characters it
  // lacks shown as <U+XXXX>; "" when every argument is held (always after the
  // Initialize that takes Params).
  const std::string& UnheldParam() const { return UnheldParam_; }

  bool HasOption(const std::string& name) const;
  // The option's value, read through CommandLineValue.
  std::string GetOptionValue(const std::string& name) const;
  const std::string& ExeName() const { return ExeName_; }
  const std::vector<std::string>& Params() const { return Params_; }

 private:
  // Index of the last argument that names the option, or -1; sets isLong.
  int FindOption(const std::string& name, bool& isLong) const;
  std::vector<std::string> Params_;
  std::string ExeName_;
  std::string UnheldParam_;
};

// An option value as the suite reads it. POSIX: a value that begins with "/" is
// a path of the file system and is read as its Z: path (/home/me/p.sconf is
// Z:\home\me\p.sconf). Windows: every value stays as typed.
std::string CommandLineValue(const std::string& value);

// The one application object of the running program.
TApplication& Application();

// The program's arguments 1 to the last. Windows: argv, made from the ANSI
// command line; when the wide command line holds a character that the ANSI code
// page lacks, Unheld names the first argument (1 to the last) that the code page
// cannot hold exactly, with <U+XXXX> for those characters. POSIX: argv as it is,
// Unheld empty.
std::vector<std::string> GetProgramArguments(int argc, char** argv, std::string& unheld);

// The full path of the running program file, in Windows form. Windows: raises
// EUnheldText when the ANSI code page cannot hold it exactly.
std::string GetProgramFilePath();

// The command line as the program received it: on Windows the one string the
// process was started with (characters the ANSI code page lacks as <U+XXXX>);
// on POSIX the arguments (the program's own included) joined by blanks.
std::string GetProcessCommandLine();

}  // namespace kiln
