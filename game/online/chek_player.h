#pragma once
// ChekPlayer: the statistics panel: the total number of players, with the previous total in grey,
// and today's number with a bar (100 wide, 200 high at 1000 players). Both queries go at creation
// and again at each RefreshData (which clears both texts first) to /MoxIndex.php under the web
// service's plain base address.
//
// Contract:
// - "getUserCount": a reply that is a decimal number becomes
//   "Players: N | <color=grey>PREVIOUS</color>" and is saved as "lastNumber". The previous value
//   is shown plain (its own markup removed), so a stored text cannot restyle the panel.
// - "getUserToDay": a decimal integer n sets textTotalForDay to n and the bar to 100 x n/2000*400.
// - A network or HTTP error logs "Ошибка: " and the error; an unexpected reply changes nothing.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class ChekPlayer : public engine::Component {
 public:
  engine::Ref<engine::Image> ImageToDayChart;
  engine::Ref<engine::Text> textTotalForDay;
  engine::Ref<engine::Text> textTotalPlayer;

  void RefreshData();
  void Start() override;

 private:
  void SendBoth();
  engine::Routine Total();
  engine::Routine Today();
};

}  // namespace game
