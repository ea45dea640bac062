// Every example of docs/automation.md works as written: each ```json block is a script the game
// plays headless to exit code 0 with every step carried out, and each ```sh line runs as shown
// (with "game" the built program and example.json the first script).
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/apps/game/game_process.h"

namespace gametest {
namespace {

// Plays the examples of a documentation page through the real game program. Blocks cuts the fenced
// blocks of one language out of the text in page order, dropping a last block that has no closing
// fence. One test saves each JSON block as a script and runs it, the other runs each shell line
// with the first JSON block saved as example.json. Every run has its own TempDir, so none sees
// files left by another, and its Outcome goes through ExpectEveryStepCarriedOut.
std::vector<std::string> Blocks(const std::string& text, const std::string& language) {
  std::vector<std::string> out;
  const std::string open = "```" + language + "\n";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    size_t begin = at + open.size();
    size_t end = text.find("```", begin);
    if (end == std::string::npos) break;
    out.push_back(text.substr(begin, end - begin));
    at = end + 3;
  }
  return out;
}

// Looks at the output as well as the exit code, so a run that ends with 0 but reports a skipped
// step still fails.
void ExpectEveryStepCarriedOut(const Outcome& o, const std::string& what) {
  EXPECT_EQ(o.code, 0) << what << "\n" << o.output;
  EXPECT_EQ(o.output.find("could not be carried out"), std::string::npos) << what << "\n" << o.output;
}

TEST(AutomationDoc, EveryExampleScriptRunsToTheEnd) {
  const std::string doc = ReadText(AUTOMATION_DOC);
  std::vector<std::string> scripts = Blocks(doc, "json");
  ASSERT_FALSE(scripts.empty()) << "no ```json block in " << AUTOMATION_DOC;
  for (size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE("script " + std::to_string(i + 1) + ":\n" + scripts[i]);
    // accept() reports bad syntax without throwing, so the parse after the run cannot throw on it.
    ASSERT_TRUE(nlohmann::json::accept(scripts[i])) << "the example is not JSON";
    TempDir dir;
    std::ofstream(dir.path / "script.json") << scripts[i];
    Outcome o = RunGame("--headless --data-dir data --script script.json", dir);
    ExpectEveryStepCarriedOut(o, "script " + std::to_string(i + 1));
    // What the scripts name as dumps are written.
    const nlohmann::json script = nlohmann::json::parse(scripts[i]);
    for (const auto& step : script["steps"]) {
      if (step.contains("dump")) {
        // The game ran with dir as its working directory, so a relative dump path is looked up
        // there.
        EXPECT_TRUE(fs::exists(dir.path / step["dump"].get<std::string>())) << step.dump();
      }
    }
  }
}

TEST(AutomationDoc, EveryExampleCommandRuns) {
  const std::string doc = ReadText(AUTOMATION_DOC);
  std::vector<std::string> scripts = Blocks(doc, "json");
  std::vector<std::string> commands = Blocks(doc, "sh");
  ASSERT_FALSE(scripts.empty());
  ASSERT_FALSE(commands.empty()) << "no ```sh block in " << AUTOMATION_DOC;
  for (const std::string& block : commands) {
    std::stringstream lines(block);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#') continue;
      SCOPED_TRACE(line);
      // rfind with position 0 can match only at the start, which makes this a "starts with" test.
      ASSERT_EQ(line.rfind("game ", 0), 0u) << "an example command that is not the game's";
      TempDir dir;
      std::ofstream(dir.path / "example.json") << scripts.front();
      // substr(4) drops the word "game" but keeps the space after it, so "game --help" becomes the
      // program's path followed by " --help".
      Outcome o = RunShell(std::string(GAME_BIN) + line.substr(4), dir.path, dir.path / "run.log");
      ExpectEveryStepCarriedOut(o, line);
    }
  }
}

}  // namespace
}  // namespace gametest
