// The include directions of docs/architecture.md hold over the whole tree, and the check finds a
// planted fault of every kind (and nothing where the rules allow).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/source_root.h"
#include "tests/architecture/include_rules.h"

namespace {

namespace fs = std::filesystem;

// One string per list lets a failed comparison print both lists in full, one fault per line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(IncludeDirections, EveryIncludeOfTheTreeKeepsToTheFloors) {
  std::vector<std::string> faults = archcheck::IncludeFaults(engine::SourceRoot());
  EXPECT_TRUE(faults.empty()) << faults.size() << " include(s) against docs/architecture.md:\n" << Joined(faults);
}

TEST(IncludeDirections, APlantedFaultOfEachKindIsFoundAndNothingElse) {
  // The process id keeps runs in progress at the same time apart. Ids are reused, so leftovers of
  // a broken-off run are removed first; stray files would add faults.
  const fs::path root = fs::temp_directory_path() / ("opencity-include-check-" + std::to_string(getpid()));
  fs::remove_all(root);
  // The unnamed stream closes at the end of its statement, so the text is on disk before the check
  // reads it.
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("engine/core/a.h", "#include \"engine/core/b.h\"\n#include <vector>\n#include \"game/net/x.h\"\n");
  write("engine/core/b.cpp", "  #  include \"render/gl.h\"\n#include \"nlohmann/json.hpp\"\n");
  write("render/gl.cpp", "#include \"engine/core/a.h\"\n#include \"render/gl.h\"\n#include \"game/ui/hud.h\"\n");
  // The commented include does not match, as its line starts with slashes, but it still counts as
  // a line: the fault is reported at 3.
  write("game/character/c.cpp",
        "#include \"game/foundation/f.h\"\n// #include \"game/net/x.h\" is no include\n#include \"game/net/x.h\"\n");
  write("game/ui/u.cpp", "#include \"game/character/c.h\"\n#include \"game/online/o.h\"\n");
  // A file in a nested folder belongs to the folder right under game/, here net. Its includes of
  // ui, net and vehicles are allowed; render/ already fails the layer rule.
  write("game/net/manager/m.cpp",
        "#include \"game/ui/u.h\"\n#include \"game/net/x.h\"\n#include \"game/vehicles/v.h\"\n#include \"render/gl.h\"\n");
  write("game/vehicles/v.cpp", "#include \"game/character/c.h\"\n#include \"game/net/x.h\"\n");
  // garage is not in the floor table, so even foundation, which the listed folders above it may
  // include, is refused.
  write("game/garage/g.cpp", "#include \"game/foundation/f.h\"\n");
  // Sorted by path, as the check reports them, and not in the order the files were written above.
  const std::vector<std::string> want = {
      "engine/core/a.h:3: includes \"game/net/x.h\": engine/ includes only engine/",
      "engine/core/b.cpp:1: includes \"render/gl.h\": engine/ includes only engine/",
      "game/character/c.cpp:3: includes \"game/net/x.h\": game/character may not include game/net "
      "(docs/architecture.md: ask through an interface game/character owns, implemented above)",
      "game/garage/g.cpp:1: includes \"game/foundation/f.h\": game/garage has no floor yet: give it one in "
      "docs/architecture.md and tests/architecture/include_rules.cpp",
      "game/net/manager/m.cpp:4: includes \"render/gl.h\": game/ includes only engine/ and game/",
      "game/ui/u.cpp:2: includes \"game/online/o.h\": game/ui may not include game/online "
      "(docs/architecture.md: ask through an interface game/ui owns, implemented above)",
      "game/vehicles/v.cpp:2: includes \"game/net/x.h\": game/vehicles may not include game/net "
      "(docs/architecture.md: ask through an interface game/vehicles owns, implemented above)",
      "render/gl.cpp:3: includes \"game/ui/hud.h\": render/ includes only engine/ and render/",
  };
  // Comparing the full text also proves that the allowed includes brought no fault.
  EXPECT_EQ(Joined(archcheck::IncludeFaults(root)), Joined(want));
  fs::remove_all(root);
}

}  // namespace
