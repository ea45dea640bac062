#pragma once
// phpForm: the web service's server list in the menu. At start (not on a dedicated server) it
// checks that the service answers, then fills the menu's server list from the service's list of
// game servers; a tap on an entry selects that server for joining, after a version check.
//
// Contract:
// - CheckInternetConnect posts "сheckInternetConnect" (first letter Cyrillic) to /MoxIndex.php;
//   only the exact reply "online" goes on to the list request ("getServersOnline").
// - A list reply adds one entry per row (see ParseServerList) after the entries already in the
//   container, labelled players + "/50" and admitting players below 40. The entries of an
//   earlier reply of this list are removed first, so a second check does not list a server twice.
// - UpdateServersInfo is refused until 5 s after the start and then for 60 s after each refresh;
//   a refresh clears the whole container and restarts the numbering.
// - buttonServer(i) acts on child i of the container: an entry whose build version is newer than
//   this application's (dotted parts compared as numbers, so 1.10 is after 1.9) shows the update
//   notice and is not selected; an entry whose version is not numeric does nothing; otherwise it
//   is selected as in the lobby's list (only with room).
// - The lobby's list fills the same container and clears all of it when it refills: entries of
//   this list removed that way are put back after the lobby's in the next frame, so the two lists
//   stay on show side by side. Only this list's own refresh forgets its rows.
// - Every network error, HTTP error or unexpected reply changes nothing.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/online/web_replies.h"
#include "game/ui/server_list.h"

namespace game {

class MenuUI;

class phpForm : public engine::Component {
 public:
  static constexpr float kFirstRefreshDelay = 5;
  static constexpr float kRefreshInterval = 60;
  static constexpr int kLabelLimit = 50;  // what the label shows after the count
  static constexpr int kMaxPlayer = 40;   // what the entry admits

  // --- scene settings ---
  engine::Ref<engine::GameObject> ScrollServer;
  ServerEntryTemplate ButtonSelectServer = BuildServerEntry;

  // --- state ---
  ServerListTarget* networkMenager = nullptr;
  engine::Ref<MenuUI> menuUI;
  float timerUpdateServerInfo = 0;
  int IDbutton = 0;

  void CheckInternetConnect();
  void UpdateServersInfo();
  void buttonServer(int idServer);

  void Start() override;
  void Update() override;
  // The entries this list made that are still on show.
  const std::vector<engine::Ref<engine::GameObject>>& entries() const { return own_; }

 private:
  engine::Routine CheckRoutine();
  engine::Routine ServerListRoutine();
  void AddRows(const std::vector<WebServerRow>& rows);
  void RemoveOwnEntries();
  std::vector<engine::Ref<engine::GameObject>> own_;
  std::vector<WebServerRow> rows_;  // what own_ shows
};

}  // namespace game
