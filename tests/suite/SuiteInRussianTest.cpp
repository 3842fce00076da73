// Every installed tool run by a Russian user: the help screen, an error and a
// progress line come from the installed Languages\ru.mo, converted for the
// console: UTF-8 on a POSIX terminal with a UTF-8 locale, code page 866 on a
// single-byte Russian console (a Russian Windows, or POSIX with a CP1251 locale).
// A line that holds a Russian name is in that one code page too, and the help
// screens fit a console of 80 columns.
//
// Under Wine the tests need a Russian Wine session (the locale ru_RU.UTF-8);
// without one they are skipped, unless KILN_REQUIRE_RUSSIAN is 1 (as
// scripts/test.sh sets it, having made the locale): then that is a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "Encoding.h"
#include "Environment.h"
#include "FileSystem.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// A Russian user: the environment the tools get and the console's code page.
struct TRussianUser {
  const char* Name;
  std::vector<std::string> Env;
  const char* Console;
};

// The users this build can stand for. Under Wine a program takes its locale
// from the Wine session (the test program runs in Russian: tests/suite's
// CMakeLists), not from variables passed to it.
std::vector<TRussianUser> RussianUsers() {
  if (IsPosixBackend())
    return {{"Utf8Terminal", {"LC_ALL=ru_RU.UTF-8", "KILNWORKS_ANSI_CODEPAGE=1251"}, "utf-8"},
            {"Cp1251Locale", {"LC_ALL=ru_RU.CP1251", "KILNWORKS_ANSI_CODEPAGE=1251"}, "cp866"}};
  return {{"WineSession", {}, "cp866"}};
}

class SuiteInRussianTest : public ::testing::TestWithParam<TRussianUser> {
 protected:
  void SetUp() override {
    if (!IsPosixBackend()) {
      std::string lang, fallback;
      GetLanguageIDs(lang, fallback);
      if (fallback != "ru" || GetDefaultTextEncoding() != "cp1251") {
        const std::string why = "the Wine session is not Russian (language \"" + fallback + "\", " +
                                GetDefaultTextEncoding() + "): the locale ru_RU.UTF-8 is missing";
        if (GetEnvironmentVariable("KILN_REQUIRE_RUSSIAN") == "1") FAIL() << why;
        GTEST_SKIP() << why;
      }
    }
  }

  // The suite's bytes for a name given in UTF-8: the user's file names are in
  // UTF-8 on a UTF-8 terminal, else in the ANSI code page 1251.
  std::string NameBytes(const std::string& utf8) const {
    return std::string(GetParam().Console) == "utf-8" ? utf8 : ConvertEncoding(utf8, "utf-8", "cp1251");
  }

  // Expects every line of a help screen to fit 79 columns, so that none wraps
  // on a console of 80; the width is counted in characters, blanks included.
  void ExpectHelpFits(const std::string& output) const {
    const std::string nl = ConsoleLineEnd();
    const bool utf8 = std::string(GetParam().Console) == "utf-8";
    for (size_t at = 0; at < output.size();) {
      size_t end = output.find(nl, at);
      if (end == std::string::npos) end = output.size();
      const std::string line = output.substr(at, end - at);
      size_t width = 0;
      for (char c : line) width += !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(width, 79u) << line;
      at = end + nl.size();
    }
  }

  TCapturedRun Run(const std::string& tool, const std::vector<std::string>& args,
                   const std::string& input = "") {
    return RunProgram(test::InstalledProgram(tool), args, input);
  }

  TCapturedRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "") {
    std::vector<std::string> env = GetParam().Env;
    const std::vector<std::string> registry = Registry.Environment();
    env.insert(env.end(), registry.begin(), registry.end());
    TCapturedRun run = test::RunProgram(program, args, Project.Path(), input, env);
    EXPECT_TRUE(run.Started) << program;
    return run;
  }

  // Russian text (UTF-8 here) as the user's console gets it.
  std::string Shown(const std::string& utf8) const {
    return ConvertEncoding(utf8, "utf-8", GetParam().Console);
  }

  // Expects each line, converted for the console, as a whole line of the output, in this order.
  void ExpectLines(const std::string& output, const std::vector<std::string>& utf8Lines) const {
    const std::string nl = ConsoleLineEnd();
    const std::string text = nl + output;
    size_t at = 0;
    for (const std::string& line : utf8Lines) {
      const size_t found = text.find(nl + Shown(line) + nl, at);
      ASSERT_NE(found, std::string::npos) << "missing line: " << line << "\n" << output;
      at = found + nl.size();
    }
  }

  test::RegistrySandbox Registry;
  test::TempFolder Project;
};

TEST_P(SuiteInRussianTest, EveryHelpScreenFitsEightyColumns) {
  for (const char* tool : {"Setsmith", "Stampwell", "Crateforge", "Installer"}) {
    SCOPED_TRACE(tool);
    const std::string help = Run(tool, {"-h"}).Output;
    ExpectLines(help, {"Параметры:"});
    ExpectHelpFits(help);
  }
}

TEST_P(SuiteInRussianTest, ALineWithARussianFolderIsInOneCodePage) {
  // The project lies in a folder named Проект: the progress line that names
  // its file shows the translation and the folder in the console's code page.
  const std::string folder = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82";
  test::WriteFile(Project / (NameBytes(folder) + "\\app.sconf"),
                  test::CrLfLines({"[Main]", "FormatName=Other"}));
  TCapturedRun run = Run("Setsmith", {"--filepath=" + NameBytes(folder) + "\\app.sconf"});
  ExpectLines(run.Output, {"Чтение sconf из " + Project / (folder + "\\app.sconf")});
  EXPECT_EQ(run.ExitStatus, 1);
  // The folder's own bytes, as the console gets them (not ╧ЁюхъЄ, its code
  // page 1251 bytes read in code page 866).
  const std::string shown = std::string(GetParam().Console) == "cp866"
                                ? "\\\x8F\xE0\xAE\xA5\xAA\xE2\\app.sconf"
                                : "\\" + folder + "\\app.sconf";
  EXPECT_NE(run.Output.find(shown + ConsoleLineEnd()), std::string::npos) << run.Output;
}

TEST_P(SuiteInRussianTest, SetsmithHelpErrorAndProgress) {
  ExpectLines(Run("Setsmith", {"-h"}).Output,
              {"Описание:",
               "             Создаёт скрипты Inno Setup *.iss для установщиков вашей программы,",
               "Использование: Setsmith" + test::ExeSuffix() + " [параметры]", "Параметры:",
               "          -n, --nocachewrite : ничего не сохранять в кэш, невзирая на"});

  TCapturedRun run = Run("Setsmith", {"--filepath=nothing.sconf"});
  ExpectLines(run.Output, {"Ошибка! Файл sconf проекта не существует! : ", Project / "nothing.sconf"});
  EXPECT_EQ(run.ExitStatus, 1);

  test::WriteFile(Project / "app.sconf", test::CrLfLines({"[Main]", "FormatName=Other"}));
  run = Run("Setsmith", {"--filepath=app.sconf"});
  ExpectLines(run.Output, {"Чтение sconf из " + Project / "app.sconf"});
  EXPECT_EQ(run.ExitStatus, 1);
}

TEST_P(SuiteInRussianTest, StampwellHelpErrorAndProgress) {
  ExpectLines(Run("Stampwell", {"--help"}).Output,
              {"Описание:", "             Обновляет версию вашего проекта. Подробности - в справке.",
               "          -p, --pause : ждёт нажатия Enter после завершения всей работы."});

  TCapturedRun run = Run("Stampwell", {"-p"}, "\n");
  ExpectLines(run.Output, {"Ошибка!!! Параметр \"--filepath=<value>\" обязателен!", "",
                           "Нажмите Enter, чтобы закрыть приложение..."});
  EXPECT_EQ(run.ExitStatus, 1);

  test::WriteFile(Project / "app.sconf",
                  test::CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2",
                                   "ProjectType=verinfotxtonly", "ProjectVer=Project", "UseSvn=0",
                                   "ProjectRootDir=.\\"}));
  test::WriteFile(Project / "app_dev.vit", test::CrLfLines({"VerInfoTxt", "v 1", "1", "0", "0", "7", ""}));
  run = Run("Stampwell", {"--filepath=app.sconf"});
  ExpectLines(run.Output, {"Чтение sconf из " + Project / "app.sconf", "Прочитано.",
                           "Чтение версии из .\\app_dev.vit", "Обновление проекта VerInfoTxtOnly.",
                           "Готово."});
  EXPECT_EQ(run.ExitStatus, 0);
  // The same line byte for byte, as the console gets it.
  const std::string done = std::string(GetParam().Console) == "cp866"
                               ? "\x83\xAE\xE2\xAE\xA2\xAE."
                               : "\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE.";
  EXPECT_NE(run.Output.find(ConsoleLineEnd() + done + ConsoleLineEnd()), std::string::npos)
      << run.Output;
}

TEST_P(SuiteInRussianTest, CrateforgeHelpErrorAndProgress) {
  TCapturedRun run = Run("Crateforge", {});
  ExpectLines(run.Output,
              {"Параметры, заменяющие элементы секции [Crateforge] файла", "конфигурации проекта:",
               "            Варианты: 7z.", "", "Ошибка!!! Параметр \"--filepath=<value>\" обязателен!"});
  EXPECT_EQ(run.ExitStatus, 1);

  run = Run("Crateforge", {"--filepath=nothing"});
  ExpectLines(run.Output, {"Загрузка настроек проекта...", "nothing.sconf",
                           "Повреждён формат файла .sconf или неверен путь к файлу..."});
  EXPECT_EQ(run.ExitStatus, 1);
}

TEST_P(SuiteInRussianTest, InstallerHelpAndQuestions) {
  ExpectLines(Run("Installer", {"-?"}).Output,
              {"Описание:", "             Устанавливает Kilnworks в систему. Файлы не копируются, только",
               "          -s, --silent : работает в тихом режиме (без вопросов)."});

  // The question has no line end; the answer's line follows it.
  TCapturedRun run = Run("Installer", {}, "n\n");
  ExpectLines(run.Output, {"Сбор сведений...", "",
                           "Всё готово. Действительно установить? (y/n) > Хорошо, отменено."});
  EXPECT_EQ(run.ExitStatus, 0);
}

TEST_P(SuiteInRussianTest, InstallerRefusesAFolderHoldingASemicolon) {
  // Installer and its catalogue unpacked into a folder whose name holds the
  // separator of PATH.
  const std::string root = Project / "Kiln;works";
  const std::string installer = root + "\\Installer" + test::ExeSuffix();
  ASSERT_TRUE(ForceDirectories(root + "\\Languages"));
  ASSERT_TRUE(CopyFile(test::InstalledProgram("Installer"), installer));
  ASSERT_TRUE(CopyFile(test::InstalledSuite() + "Languages\\ru.mo", root + "\\Languages\\ru.mo"));
  const TCapturedRun run = RunProgram(installer, {"-s"});
  ExpectLines(run.Output, {"Сбор сведений...", "",
                           "Ошибка! Папка Kilnworks содержит \";\", а этот знак разделяет элементы "
                           "PATH: " + root});
  // The error line is the last.
  const std::string lastLine = root + ConsoleLineEnd();
  ASSERT_GE(run.Output.size(), lastLine.size());
  EXPECT_EQ(run.Output.substr(run.Output.size() - lastLine.size()), lastLine);
  EXPECT_EQ(run.ExitStatus, 1);
  TRegistry registry(TRegRoot::CurrentUser);
  EXPECT_FALSE(registry.KeyExists(test::SUITE_KEY));
  EXPECT_FALSE(test::UserPath().Exists);
}

TEST_P(SuiteInRussianTest, InstallerMoveKeepsRussianItemsBesideAnApostrophe) {
  // A user PATH with Russian folders, one of them with an apostrophe, before
  // the bin folder of the suite's earlier place: that one goes, the others
  // stay as they were, byte for byte, in the ANSI code page.
  const std::string artagnan = NameBytes("C:\\Users\\Д'Артаньян\\bin");
  const std::string programs = NameBytes("C:\\Программы");
  const std::string oldRoot = Project / "old";
  test::WriteRegValue(TRegRoot::CurrentUser, test::SUITE_KEY, "path", test::StringValue(oldRoot));
  test::WriteRegValue(TRegRoot::CurrentUser, test::SUITE_KEY, "ver", test::StringValue("0.2.0.100"));
  test::SetUserPath(test::StringValue(artagnan + ";" + oldRoot + "\\bin;" + programs));
  const TCapturedRun run = Run("Installer", {"-s"});
  ExpectLines(run.Output, {"Установка успешно завершена!"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(test::UserPath(), test::StringValue(artagnan + ";" + programs + ";" +
                                                test::InstalledSuite() + "bin"));
}

INSTANTIATE_TEST_SUITE_P(Users, SuiteInRussianTest, ::testing::ValuesIn(RussianUsers()),
                         [](const ::testing::TestParamInfo<TRussianUser>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace kiln
