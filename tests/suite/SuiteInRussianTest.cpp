// Every installed tool run by a Russian user: the help screen, an error and a
// progress line come from the installed Languages\ru.mo, converted for the
// console: UTF-8 on a POSIX terminal with a UTF-8 locale, code page 866 on a
// single-byte Russian console (a Russian Windows, or POSIX with a CP1251 locale).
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
      if (fallback != "ru" || GetDefaultTextEncoding() != "cp1251")
        GTEST_SKIP() << "the Wine session is not Russian (language \"" << fallback << "\", "
                     << GetDefaultTextEncoding() << "): the locale ru_RU.UTF-8 is missing";
    }
  }

  TCapturedRun Run(const std::string& tool, const std::vector<std::string>& args,
                   const std::string& input = "") {
    std::vector<std::string> env = GetParam().Env;
    const std::vector<std::string> registry = Registry.Environment();
    env.insert(env.end(), registry.begin(), registry.end());
    TCapturedRun run = test::RunProgram(test::InstalledProgram(tool), args, Project.Path(), input, env);
    EXPECT_TRUE(run.Started) << tool;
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
              {"Описание:", "             Устанавливает Kilnworks в вашу систему. Файлы не копируются, только",
               "          -s, --silent : работает в тихом режиме (без вопросов)."});

  // The question has no line end; the answer's line follows it.
  TCapturedRun run = Run("Installer", {}, "n\n");
  ExpectLines(run.Output, {"Сбор сведений...", "",
                           "Всё готово. Действительно установить? (y/n) > Хорошо, отменено."});
  EXPECT_EQ(run.ExitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Users, SuiteInRussianTest, ::testing::ValuesIn(RussianUsers()),
                         [](const ::testing::TestParamInfo<TRussianUser>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace kiln
