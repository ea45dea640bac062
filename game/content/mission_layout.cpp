#include "game/content/mission_layout.h"

namespace game::missions_layout {

const Layout& TheMissions() {
  static const Layout layout = [] {
    Layout l;
    // The training ground fills the west half of the north square; targets stand 22 either side
    // of the centre along x and 7 along z.
    l.trainingCentre = {225, 0, -62};
    l.trainingMarker = {200, 0, -88};
    // The arena is a square on the park terrace (height 2), the marker inside it.
    l.arenaCentre = {135, 2, -152};
    l.arenaHalf = 9;
    l.fightMarker = {135, 2, -146};
    l.fightOpponent = {135, 2, -158};
    // Gang locations on three crossings away from the first respawn point, with crates to hide
    // behind.
    l.gangs = {
        {{180, 0, -200}, 3, 6, {{184, 0.6f, -196}, {176, 0.6f, -204}}},
        {{270, 0, -110}, 3, 6, {{274, 0.6f, -106}, {266, 0.6f, -114}}},
        {{0, 0, -290}, 3, 6, {{4, 0.6f, -286}, {-4, 0.6f, -294}}},
    };
    l.boxes = {
        {1, 100, {96, 0, -125}},   {2, 150, {180, 0, -150}},  {3, 200, {270, 0, -160}},
        {4, 100, {360, 0, -110}},  {5, 250, {440, 0, -200}},  {6, 300, {300, 0, -290}},
        {7, 200, {180, 0, -250}},  {8, 150, {90, 0, -260}},   {9, 100, {0, 0, -150}},
        {10, 400, {360, 4, -380}}, {11, 500, {405, 8, -348}}, {12, 250, {40, 0, -25}},
    };
    l.clearAreas = {{200, -72, 250, -50}, {124, -163, 146, -141}};
    return l;
  }();
  return layout;
}

}  // namespace game::missions_layout
