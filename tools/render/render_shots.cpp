// render_shots [OUT_DIR] [--frames N] [--size WxH]
// Renders the demo scenes in a hidden window, writes menu.png, hud_on_foot.png, aim_rifle.png,
// ragdoll.png, car.png and city_overview.png into OUT_DIR (default docs/screenshots), then times N
// frames (default 120) of the city street view (--no-shadows, --no-hud, --empty
// for only the sky, --scale S for a 3D view at S times the window's resolution, --quality Q, to compare) and prints the mean, median and worst frame.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/render_shots docs/screenshots
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/visual/camera.h"
#include "engine/visual/figure.h"
#include "engine/visual/line_renderer.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/render_settings.h"
#include "engine/visual/shape_visual.h"
#include "render/demo/demo_scene.h"
#include "render/window_frontend.h"

using namespace engine;

namespace {

void Frames(render::WindowFrontend& w, World& world, int n) {
  for (int i = 0; i < n; ++i) {
    world.input().BeginFrame();
    w.PollEvents(world);
    world.Frame(1.0f / 60);
    w.Render(world);
  }
}

// CPU seconds this process used (all threads): steadier than wall time on a busy machine.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

Figure* PlayerFigure(World& world) { return world.Find("Player 1")->GetComponent<Figure>(); }

void OverShoulder(World& world, float distance, float height) {
  GameObject* player = world.Find("Player 1");
  GameObject* cam = world.MainCamera();
  Vec3 p = player->transform().position();
  Vec3 fwd = player->transform().forward(), right = player->transform().right();
  cam->transform().SetPosition(p + Vec3(0, height, 0) - fwd * distance + right * 0.75f);
  cam->transform().LookAt(p + Vec3(0, height - 0.25f, 0) + fwd * 10.0f + right * 0.4f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "docs/screenshots";
  int frames = 120, width = 1280, height = 720;
  bool shadows = true, hud = true, emptyScene = false;
  float renderScale = 1;
  int quality = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--no-shadows")) shadows = false;
    else if (!std::strcmp(argv[i], "--no-hud")) hud = false;
    else if (!std::strcmp(argv[i], "--empty")) emptyScene = true;
    else if (!std::strcmp(argv[i], "--quality") && i + 1 < argc) quality = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) renderScale = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &width, &height);
    else out = argv[i];
  }
  render::WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  o.sound = false;
  auto window = render::CreateWindowFrontend(o);
  if (!window) {
    std::fprintf(stderr, "render_shots: no window could be opened (no display or no OpenGL 3.3)\n");
    return 1;
  }
  bool ok = true;
  {
    World world;
    render::demo::BuildMenu(world);
    Frames(*window, world, 3);
    ok &= window->Screenshot(out + "/menu.png");
  }
  {
    World world;
    render::demo::BuildCity(world);
    render::demo::BuildHud(world);
    Frames(*window, world, 3);
    ok &= window->Screenshot(out + "/hud_on_foot.png");

    // Aiming a rifle: the gun in the right hand, the camera pulled in over the shoulder, a trail.
    Figure* me = PlayerFigure(world);
    me->pose = {};
    me->pose.weapon = 4;
    me->pose.aim = true;
    GameObject* rifle = world.CreateObject("weapon_3_0", me->bone(FigureBone::RightHand)->gameObject());
    rifle->transform().SetLocalPosition({0, -0.06f, 0.02f});
    rifle->transform().SetLocalEulerAngles({-90, 0, 0});
    auto* body = rifle->AddComponent<ShapeVisual>(Shape::Box, Vec3(0.06f, 0.12f, 0.85f), Vec4(0.12f, 0.12f, 0.13f, 1));
    body->center = {0, 0, 0.25f};
    auto* stock = rifle->AddComponent<ShapeVisual>(Shape::Box, Vec3(0.05f, 0.16f, 0.1f), Vec4(0.3f, 0.2f, 0.1f, 1));
    stock->center = {0, -0.08f, -0.02f};
    OverShoulder(world, 1.3f, 1.75f);
    Frames(*window, world, 2);
    // Held in the hand, pointed where the person looks (the game's IK pass does this properly).
    rifle->transform().SetRotation(world.Find("Player 1")->transform().rotation());
    auto* trail = world.CreateObject("Trail")->AddComponent<LineRenderer>();
    Vec3 muzzle = rifle->transform().TransformPoint({0, 0, 0.7f});
    trail->SetPositions({muzzle, muzzle + world.MainCamera()->transform().forward() * 40.0f});
    GameObject* flash = world.CreateObject("Flash");
    flash->transform().SetPositionAndRotation(muzzle, world.MainCamera()->transform().rotation());
    auto* sparks = flash->AddComponent<ParticleEffect>();
    sparks->Play();
    sparks->Simulate(0.03f);
    window->Render(world);  // no world frame: the figure keeps this pose
    ok &= window->Screenshot(out + "/aim_rifle.png");
  }
  {
    World world;
    GameObject* player = render::demo::BuildCity(world);
    render::demo::BuildHud(world);
    Frames(*window, world, 1);
    // A ragdoll: the limbs where they fell, the figure no longer posing them.
    Figure* me = player->GetComponent<Figure>();
    me->posing = false;
    me->bone(FigureBone::Hips)->SetLocalPosition({0, 0.15f, 0});
    me->bone(FigureBone::Hips)->SetLocalEulerAngles({-85, 10, 0});
    me->bone(FigureBone::LeftUpperArm)->SetLocalEulerAngles({10, 0, -100});
    me->bone(FigureBone::RightUpperArm)->SetLocalEulerAngles({-20, 0, 70});
    me->bone(FigureBone::RightLowerArm)->SetLocalEulerAngles({-60, 0, 0});
    me->bone(FigureBone::LeftUpperLeg)->SetLocalEulerAngles({-10, 0, -15});
    me->bone(FigureBone::RightUpperLeg)->SetLocalEulerAngles({-40, 0, 20});
    me->bone(FigureBone::RightLowerLeg)->SetLocalEulerAngles({70, 0, 0});
    me->bone(FigureBone::Head)->SetLocalEulerAngles({0, 40, 0});
    GameObject* cam = world.MainCamera();
    Vec3 p = player->transform().position();
    cam->transform().SetPosition(p + Vec3(2.2f, 2.0f, -2.0f));
    cam->transform().LookAt(p + Vec3(0, 0.2f, 0.4f));
    Frames(*window, world, 2);
    ok &= window->Screenshot(out + "/ragdoll.png");
  }
  {
    World world;
    render::demo::BuildCity(world);
    GameObject* car = render::demo::BuildCar(world, 0.85f, 0.15f, 0.1f);
    car->transform().SetPositionAndRotation({80, 0, 72}, Euler(0, 70, 0));
    for (const char* w : {"WheelFL", "WheelFR"}) car->transform().Find(w)->SetLocalEulerAngles({0, 25, 0});
    GameObject* cam = world.MainCamera();
    cam->transform().SetPosition({74, 3.2f, 66});
    cam->transform().LookAt({80, 0.6f, 72});
    Frames(*window, world, 2);
    ok &= window->Screenshot(out + "/car.png");
    cam->transform().SetPosition({-30, 90, -30});
    cam->transform().LookAt({110, 0, 110});
    Frames(*window, world, 2);
    ok &= window->Screenshot(out + "/city_overview.png");
  }
  {
    // Frame time of the street view with its HUD.
    World world;
    if (emptyScene) {
      // Only the sky: what filling the window costs on this machine.
      world.CreateObject("Main Camera")->AddComponent<Camera>();
      world.MainCamera();
    } else {
      render::demo::BuildCity(world);
    }
    if (hud) render::demo::BuildHud(world);
    RenderSettings::Of(world).shadows = shadows;
    RenderSettings::Of(world).renderScale = renderScale;
    if (quality >= 0) RenderSettings::Of(world).qualityLevel = quality;
    window->SetMeasure(true);
    Frames(*window, world, 10);
    std::vector<double> total;
    double gather = 0, scene = 0, ui = 0;
    render::RenderTimings last;
    double cpu0 = CpuSeconds();
    for (int i = 0; i < frames; ++i) {
      Frames(*window, world, 1);
      last = window->lastTimings();
      total.push_back(last.totalMs);
      gather += last.gatherMs / frames;
      scene += last.sceneMs / frames;
      ui += last.uiMs / frames;
    }
    double cpuMs = (CpuSeconds() - cpu0) * 1000 / frames;
    std::sort(total.begin(), total.end());
    double mean = 0;
    for (double t : total) mean += t;
    mean /= double(total.size());
    std::printf("city street view %dx%d, %d frames: mean %.2f ms, median %.2f ms, worst %.2f ms "
                "(%zu shapes drawn, %zu shadow casters, %zu draw calls)\n",
                window->drawableWidth(), window->drawableHeight(), frames, mean, total[total.size() / 2],
                total.back(), last.instances, last.shadowCasters, last.drawCalls);
    std::printf("  of which: gathering %.2f ms, 3D drawing %.2f ms, UI and present %.2f ms; CPU time %.2f ms a frame "
                "over all threads\n", gather, scene, ui, cpuMs);
  }
  return ok ? 0 : 1;
}
