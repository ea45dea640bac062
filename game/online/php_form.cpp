/*
 * Fetches a list of game servers over HTTP and keeps its entries in a container shared with the
 * lobby's list. CheckRoutine leads to ServerListRoutine only when the service answers, and
 * UpdateServersInfo starts the latter directly; both paths end in AddRows. own_ holds the entries
 * made and rows_ the data behind them, and the two must change together: Update compares them with
 * the container's fate and rebuilds from rows_ when all entries have gone.
 */
#include "game/online/php_form.h"

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/foundation/build_version.h"
#include "game/online/web_replies.h"
#include "game/online/web_services.h"
#include "game/ui/menu_ui.h"

namespace game {

namespace {

// The hex escape ends at the "h", which is no hex digit, so the literal needs no split after the
// two bytes of the first letter.
constexpr const char* kCheckCommand = "\xD1\x81heckInternetConnect";  // Cyrillic es, then Latin

// Looks the entry up among the container's present children; -1 when either is null or the entry
// is no longer a direct child.
int PositionIn(engine::GameObject* container, engine::GameObject* entry) {
  if (!container || !entry) return -1;
  engine::Transform& t = container->transform();
  for (int i = 0; i < t.childCount(); ++i) {
    if (t.GetChild(i)->gameObject() == entry) return i;
  }
  return -1;
}

}  // namespace

void phpForm::Start() {
  networkMenager = FindServerListTarget(world());
  menuUI = FindMenuUI(world());
  if (networkMenager && !networkMenager->IsDedicatedServer()) CheckInternetConnect();
  timerUpdateServerInfo = world().time().t() + kFirstRefreshDelay;
}

void phpForm::Update() {
  if (own_.empty()) return;
  for (const auto& ref : own_) {
    // One surviving entry is enough to leave the list alone; only the loss of all of them counts
    // as a clear.
    if (ref && !ref->destroyPending()) return;
  }
  // Every entry of ours went with a clear of the whole container (the lobby refilling): back again.
  AddRows(std::vector<WebServerRow>(rows_));
}

void phpForm::CheckInternetConnect() {
  if (!WebServices::Of(world()).configured()) return;
  StartCoroutine(CheckRoutine());
}

engine::Routine phpForm::CheckRoutine() {
  WebServices& web = WebServices::Of(world());
  auto req = engine::http::HttpSystem::Of(world()).PostForm(web.webBase + "/MoxIndex.php",
                                                             engine::http::Form().Add("command", kCheckCommand));
  while (!req->done()) co_await engine::NextFrame();
  bool online = req->ok() && req->text() == "online";
  web.state.reachable = online ? "yes" : "no";
  if (online) StartCoroutine(ServerListRoutine());
}

engine::Routine phpForm::ServerListRoutine() {
  WebServices& web = WebServices::Of(world());
  auto req = engine::http::HttpSystem::Of(world()).PostForm(web.webBase + "/MoxIndex.php",
                                                             engine::http::Form().Add("command", "getServersOnline"));
  while (!req->done()) co_await engine::NextFrame();
  if (!req->ok()) co_return;
  AddRows(ParseServerList(req->text()));
}

void phpForm::RemoveOwnEntries() {
  for (auto& ref : own_) {
    engine::GameObject* o = ref.Get();
    if (!o || o->destroyPending()) continue;
    // Detached before the destruction, because an object can stay around with its destruction
    // pending; as a child it would still shift the positions that PositionIn returns.
    o->SetActive(false);
    o->transform().SetParent(nullptr, false);
    world().Destroy(o);
  }
  own_.clear();
}

void phpForm::AddRows(const std::vector<WebServerRow>& rows) {
  engine::GameObject* container = ScrollServer.Get();
  if (!container) return;
  RemoveOwnEntries();
  rows_ = rows;
  // Counted after the old entries are removed, so the numbering continues from what others have
  // put in the container.
  IDbutton = ServerEntryCount(container);
  engine::Ref<phpForm> self(this);
  engine::Ref<engine::GameObject> containerRef(container);
  for (const WebServerRow& row : rows) {
    ServerEntryValues v{row.name, row.address, row.port, row.players, kMaxPlayer, row.version};
    ButtonServer* e = MakeServerEntry(world(), container, ButtonSelectServer, IDbutton, v, nullptr);
    if (!e) continue;
    engine::Ref<engine::GameObject> entry(e->gameObject());
    // The entry's own position at the tap: the lobby's list shares the container.
    if (auto* b = e->gameObject()->GetComponent<engine::Button>()) {
      // The form, the container or the entry may be gone by the time of a tap, so the listener
      // holds Refs and tests all three.
      b->onClick.AddListener([self, containerRef, entry] {
        if (self && containerRef && entry) self->buttonServer(PositionIn(containerRef.Get(), entry.Get()));
      });
    }
    if (e->TextPlayerServer) e->TextPlayerServer->text = std::to_string(row.players) + "/" + std::to_string(kLabelLimit);
    own_.push_back(entry);
    ++IDbutton;
  }
  FitServerContainer(container);
}

void phpForm::UpdateServersInfo() {
  if (timerUpdateServerInfo > world().time().t()) return;
  ClearServerEntries(ScrollServer.Get());
  // Both lists must be emptied along with the container. If they were kept, Update would find
  // every entry gone and put the old rows back.
  own_.clear();
  rows_.clear();
  IDbutton = 0;
  if (WebServices::Of(world()).configured()) StartCoroutine(ServerListRoutine());
  timerUpdateServerInfo = world().time().t() + kRefreshInterval;
}

void phpForm::buttonServer(int idServer) {
  ButtonServer* e = ServerEntryAt(ScrollServer.Get(), idServer);
  if (!e) return;
  if (!VersionIsNumeric(e->ActualBuildVersion)) return;
  const std::string& app = BuildVersion::Of(world()).version;
  if (CompareBuildVersions(app, e->ActualBuildVersion) < 0) {
    if (MenuUI* menu = menuUI.Get()) ShowUpdateNotice(*menu, e->ActualBuildVersion, app);
    return;
  }
  SelectServerEntry(world(), ScrollServer.Get(), idServer);
}

}  // namespace game
