#pragma once
// phpChangePlayersOnline: a dedicated game server's player count at the web service. At creation
// it reports 0 and then the last count every 300 s; the network manager calls SendSetPlayerOnline
// whenever a player connects or leaves. The report ("setPlayersOnline" with "curOnline") carries
// two fields more, "port" (this server's game port) and "version" (its build version), which the
// service keys its list by; the reply and every error are ignored.
#include "engine/core/component.h"

namespace game {

class phpChangePlayersOnline : public engine::Component {
 public:
  static constexpr float kReportInterval = 300;

  float timeSendData = 0;
  int curPlayerOnline = 0;
  int gamePort = 0;  // sent as "port" when above 0

  void SendSetPlayerOnline(int newValue);

  void Start() override;
  void Update() override;

 private:
  engine::Routine Post(int count);
};

}  // namespace game
