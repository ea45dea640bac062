#pragma once
// RegDownloadGame: reports to the web service, once, that the game was installed, and at most once
// a day that it was used ("/myScripts/GameInstal.php"). Its state is in the saved preferences:
// "instDate" (first run, "dd.MM.yy"), "regInst" (1 once "instReg" came back), "dailyDate" (the
// day of the last "activityReg"). A report that is not acknowledged is sent again at the next
// start. Dates are the platform clock's local date (engine::Platform, settable in tests); the
// daily report stores the date at the moment of its reply, so one sent before midnight and
// answered after it counts for the new day.
#include <string>

#include "engine/core/component.h"

namespace game {

class RegDownloadGame : public engine::Component {
 public:
  void Start() override;

 private:
  engine::Routine InstallReport();
  engine::Routine DailyReport();
  std::string Today();
};

}  // namespace game
