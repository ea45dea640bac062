/*
 * Opens an SDL window with an OpenGL context, turns SDL events into the world's input, and draws
 * each frame offscreen before copying it to the window. Open builds the parts in order of
 * dependence and returns false when one it needs fails; the destructor then takes down whatever
 * was made. Render gathers the world into list_, draws the 3D view from it, paints the UI on top
 * in frame_, and blits frame_ to the window, while Screenshot reads that same frame_ back.
 * samples_ steers the 3D view: above 0 it goes through a multisampled target, at 0 it is drawn
 * plainly, with fringes or a smoothing pass if those are on.
 */
#include "render/window_frontend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/audio/audio_system.h"
#include "engine/visual/desktop_controls.h"
#include "engine/visual/render_settings.h"
#include "render/draw_list.h"
#include "render/edge_smoothing.h"
#include "render/input_translator.h"
#include "render/png_writer.h"
#include "render/scene_renderer.h"
#include "render/sound_output.h"
#include "render/sprite_textures.h"
#include "render/ui_painter.h"

namespace render {

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds from a to b, with fractions kept; the steady clock makes the result immune to
// changes of the system time.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Tried in order by LoadFont; the first path that exists is used.
const char* kFontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                            "/usr/share/fonts/TTF/DejaVuSans.ttf"};
const char* kBoldFontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};

// Adds the first existing file of the list to ImGui's atlas at 32 pixels, or returns null when
// none exists.
ImFont* LoadFont(ImGuiIO& io, const char* const* paths, size_t n) {
  // Inclusive first/last pairs ended by a 0: Latin, Cyrillic and general punctuation. Static
  // because ImGui keeps only the pointer and reads the ranges later, when the atlas is built.
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2010, 0x205E, 0};
  for (size_t i = 0; i < n; ++i) {
    if (std::filesystem::exists(paths[i])) return io.Fonts->AddFontFromFileTTF(paths[i], 32.0f, nullptr, ranges);
  }
  return nullptr;
}

// A multisampled colour + depth target the 3D view is drawn into and then resolved from.
struct MultisampleTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0, samples = 0;

  // False when the driver cannot make it (the caller then draws without).
  bool Ensure(int width, int height, int wantSamples) {
    // Called for every frame, so a repeat with the same size and sample count keeps the storage;
    // any difference rebuilds it all.
    if (fbo && width == w && height == h && wantSamples == samples) return true;
    Destroy();
    w = width;
    h = height;
    samples = wantSamples;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // A refused allocation shows up as a GL error and not necessarily as an incomplete
    // framebuffer, so both are checked.
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clears fbo and the sizes too, so a later Ensure cannot mistake the failed target for a
    // usable one.
    if (!ok) Destroy();
    return ok;
  }

  // Needs the GL context current. Zeroing the names makes a second call harmless and forces the
  // next Ensure to allocate.
  void Destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    w = h = samples = 0;
  }
};

// Looks for a known software renderer's name anywhere in GL_RENDERER. Needs a current context; a
// null string counts as not software.
bool SoftwareRasteriser() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = r ? r : "";
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"}) {
    if (name.find(soft) != std::string::npos) return true;
  }
  return false;
}

// How many samples to ask for: the wish, within what the driver offers (0 = off).
int UsableSamples(int wish) {
  // Auto becomes 0 on a software rasteriser and a wish of 4 elsewhere, which then passes the same
  // limits as an explicit number.
  if (wish == WindowOptions::kAutoAntiAliasing) {
    if (SoftwareRasteriser()) {
      engine::log::Info("window: software rasteriser; edge fringes instead of multisampling unless window.antiAliasing asks for it");
      return 0;
    }
    wish = 4;
  }
  // One sample per pixel is the same as no multisampling, so 1 is reported as 0 and callers need
  // to test only for 0.
  if (wish <= 1) return 0;
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Empties the GL error flags, because MultisampleTarget::Ensure takes a pending error as its own
  // failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (most <= 1) {
    engine::log::Info("window: the GL driver offers no multisampling; the 3D view is drawn without anti-aliasing");
    return 0;
  }
  // A wish of 16 where the driver allows 8 gives 8.
  return std::min(wish, int(most));
}

// Whether the view gets edge fringes, drawn with `samples` (see WindowOptions::edgeAntiAliasing).
bool WantsEdgeFringes(const WindowOptions& o, int samples) {
  // Multisampling and an explicit 0 both rule fringes out before the automatic choice is looked
  // at.
  if (samples > 0 || o.edgeAntiAliasing == 0) return false;
  // With edgeAntiAliasing on auto, fringes stand in only for multisampling that was itself left on
  // auto. On a software rasteriser the defaults give true, while antiAliasingSamples = 0 with
  // automatic edges gives false, since the caller asked for no anti-aliasing.
  return o.edgeAntiAliasing == 1 || o.antiAliasingSamples == WindowOptions::kAutoAntiAliasing;
}

// An offscreen colour + depth target.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;

  // Keeps the target while the size is unchanged and otherwise rebuilds it. Colour is a texture
  // rather than a renderbuffer so that a later pass can sample it, as edge smoothing does with
  // sharp_.
  void Ensure(int width, int height) {
    if (fbo && width == w && height == h) return;
    Destroy();
    w = width;
    h = height;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps; this texture has none and could not be
    // sampled properly without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      engine::log::Error("window: an offscreen frame target is incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void Destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    w = h = 0;
  }
};

class SdlWindow final : public WindowFrontend {
 public:
  // GL objects must be deleted while their context is current, so the renderers are reset here by
  // hand: as plain members they would be destroyed only after this body, when the context is gone.
  // painter_ goes before sprites_ because it holds a raw pointer to them. The checks let this run
  // on a window whose Open stopped halfway.
  ~SdlWindow() override {
    if (gl_) {
      SDL_GL_MakeCurrent(window_, gl_);
      scene_.reset();
      smoothing_.reset();
      painter_.reset();
      sprites_.reset();
      if (imgui_) {
        ImGui::SetCurrentContext(imgui_);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(imgui_);
      }
      frame_.Destroy();
      scaled_.Destroy();
      sharp_.Destroy();
      multisample_.Destroy();
      SDL_GL_DeleteContext(gl_);
    }
    sound_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Returns false at the first thing it cannot do without and leaves what exists for the
  // destructor to release. Smoothing, fonts and sound are optional and do not make it fail.
  bool Open(const WindowOptions& o) {
    options_ = o;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      engine::log::Warning(std::string("window: no display (") + SDL_GetError() + "); running without a window");
      return false;
    }
    videoUp_ = true;
    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
      engine::log::Warning(std::string("window: could not open a window (") + SDL_GetError() + ")");
      return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
      engine::log::Warning(std::string("window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
      return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    // epoxy gives the version as major * 10 + minor, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
      engine::log::Warning("window: OpenGL " + std::to_string(epoxy_gl_version()) + " is below 3.3");
      return false;
    }
    scene_ = std::make_unique<SceneRenderer>();
    if (!scene_->ok()) return false;
    // Asks the driver, so it needs the current context. The answer decides both the fringes and
    // whether a smoothing pass is built below.
    samples_ = UsableSamples(o.antiAliasingSamples);
    scene_->SetEdgeFringes(WantsEdgeFringes(o, samples_));
    if (o.edgeSmoothing && samples_ == 0) {
      smoothing_ = std::make_unique<EdgeSmoothing>();
      if (!smoothing_->ok()) {
        engine::log::Warning("window: the edge smoothing pass did not build; the 3D view is drawn without");
        smoothing_.reset();
      }
    }

    IMGUI_CHECKVERSION();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui writes no settings or log file into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    UiFonts fonts;
    fonts.regular = LoadFont(io, kFontPaths, std::size(kFontPaths));
    fonts.bold = LoadFont(io, kBoldFontPaths, std::size(kBoldFontPaths));
    // Only the regular font has a fallback; fonts.bold can stay null, and the painter receives it
    // like that.
    if (!fonts.regular) {
      engine::log::Warning("window: no DejaVu Sans font found (Debian package fonts-dejavu-core); "
                           "using the built-in font, which has no Cyrillic letters");
      fonts.regular = io.Fonts->AddFontDefault();
    }
    // Made before the painter, which keeps the raw pointer it is given.
    sprites_ = std::make_unique<SpriteTextures>();
    painter_ = std::make_unique<UiPainter>(fonts, sprites_.get());
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
      engine::log::Warning("window: the UI renderer did not start");
      return false;
    }
    if (o.sound) sound_ = SoundOutput::Open();
    SDL_ShowCursor(SDL_ENABLE);
    return true;
  }

  bool PollEvents(engine::World& world) override {
    // Looked up on every poll, so a world that replaces an old one gets its controls as well,
    // while a world that already has them keeps its bindings.
    if (options_.desktopControls && !world.GetSystem<engine::DesktopControls>()) {
      engine::DesktopControls::Install(world).bindings = options_.keys;
    }
    // The translator needs this frame's window and drawable sizes. On a high-density screen they
    // differ, for example 1280x720 window units over 2560x1440 pixels.
    UpdateSizes();
    input_.BeginFrame(world.input(), {winW_, winH_, drawW_, drawH_});
    bool open = true;
    SDL_Event e;
    // A quit request does not leave the loop, so the events queued behind it still reach the
    // input.
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) open = false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      input_.Handle(e, world.input());
    }
    input_.EndFrame(world);
    return open;
  }

  void Render(engine::World& world) override {
    auto t0 = Clock::now();
    // Another GL or ImGui context may have been made current since the last frame, and both are
    // per-thread or global state.
    SDL_GL_MakeCurrent(window_, gl_);
    ImGui::SetCurrentContext(imgui_);
    UpdateSizes();
    frame_.Ensure(drawW_, drawH_);
    float aspect = drawH_ > 0 ? float(drawW_) / float(drawH_) : 1;
    Gather(world, aspect, list_);
    auto t1 = Clock::now();

    // The 3D view, at a lower resolution when the settings ask (a software renderer's cost is
    // mostly per pixel), stretched into the frame; the UI is always drawn at full resolution.
    const engine::RenderSettings& rs = engine::RenderSettings::Get(world);
    // Settings outside the range are pulled in: 0 becomes 0.25 and 2 becomes 1.
    float scale = engine::Clamp(rs.renderScale, 0.25f, 1.0f);
    FrameStats st;
    if (scale < 0.99f) {
      // At scale 0.5 a 1280x720 frame is drawn at 640x360. The lower bound of 1 keeps a tiny
      // window from asking for a target with a zero side.
      int sw = std::max(1, int(float(drawW_) * scale)), sh = std::max(1, int(float(drawH_) * scale));
      scaled_.Ensure(sw, sh);
      st = DrawScene(scaled_.fbo, sw, sh, rs);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, drawW_, drawH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    } else {
      st = DrawScene(frame_.fbo, drawW_, drawH_, rs);
    }
    // GL calls only queue work; waiting here puts the GPU's share of the 3D view before t2 and out
    // of the UI time. Off by default because it stalls the CPU.
    if (measure_) glFinish();
    auto t2 = Clock::now();

    ImGuiIO& io = ImGui::GetIO();
    // Drawable pixels with a framebuffer scale of 1 make one ImGui unit one pixel of frame_, the
    // units Paint is given too.
    io.DisplaySize = ImVec2(float(drawW_), float(drawH_));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui asserts that the time step is above zero, which a world standing still with deltaTime
    // 0 would break.
    io.DeltaTime = std::max(1e-4f, world.time().deltaTime);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    painter_->Paint(world, list_, ImGui::GetBackgroundDrawList(), float(drawW_), float(drawH_));
    ImGui::Render();
    // The scene passes can leave other framebuffers bound, so the UI's target is bound explicitly.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    // Show it: copy to the window and swap.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Both rectangles have the same size, so the copy is pixel for pixel and frame_ stays as it
    // was for Screenshot.
    glBlitFramebuffer(0, 0, drawW_, drawH_, 0, 0, drawW_, drawH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (measure_) glFinish();
    // Taken before the swap, so waiting for vsync does not count as drawing time.
    auto t3 = Clock::now();
    SDL_GL_SwapWindow(window_);
    hasFrame_ = true;
    // The world's mixer record hands its voices to the speaker at the end of each frame. Set every
    // frame: cheap, and right even when a new world takes the place of an old one.
    if (sound_) {
      if (auto* audio = world.GetSystem<engine::AudioSystem>()) audio->SetOutput(sound_);
    }

    NoteStats(Ms(t0, t3), st);
    timings_.gatherMs = Ms(t0, t1);
    timings_.sceneMs = Ms(t1, t2);
    timings_.uiMs = Ms(t2, t3);
    timings_.totalMs = Ms(t0, t3);
    timings_.instances = st.instances;
    timings_.drawCalls = st.drawCalls;
    timings_.shadowCasters = st.shadowCasters;
  }

  bool Screenshot(const std::string& path) override {
    if (!hasFrame_) {
      engine::log::Warning("screenshot: no frame drawn yet; nothing written to " + path);
      return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // Uses the size of frame_, not drawW_ and drawH_, because the window may have been resized
    // since the last Render. Four bytes per pixel: 1280x720 needs 3,686,400.
    std::vector<unsigned char> pixels(size_t(frame_.w) * size_t(frame_.h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    // Rows are packed without padding, as the buffer size assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame_.w, frame_.h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return WritePng(path, frame_.w, frame_.h, std::move(pixels), /*bottomUp=*/true);
  }

  void SetMeasure(bool on) override { measure_ = on; }
  RenderTimings lastTimings() const override { return timings_; }
  int drawableWidth() const override { return drawW_; }
  int drawableHeight() const override { return drawH_; }
  int antiAliasingSamples() const override { return samples_; }
  bool edgeSmoothing() const override { return smoothing_ != nullptr; }
  // scene_ is set on every window CreateWindowFrontend hands out, since Open fails without it.
  bool edgeAntiAliasing() const override { return scene_->edgeFringes(); }

 private:
  // The 3D view into `target`: through the multisampled target and resolved when anti-aliasing is
  // on, through the edge smoothing pass when that is on instead, straight in otherwise (or once
  // the multisampled target has failed).
  FrameStats DrawScene(GLuint target, int w, int h, const engine::RenderSettings& rs) {
    // One failure sets samples_ to 0 for the rest of the window's life, so the target is not tried
    // again every frame. Fringes are then decided anew: on if anti-aliasing was left automatic,
    // off if a number was given and edges are automatic. No smoothing pass takes over, as Open
    // made none while samples_ was above 0.
    if (samples_ > 0 && !multisample_.Ensure(w, h, samples_)) {
      engine::log::Warning("window: no " + std::to_string(samples_) +
                           "x multisampled frame target; the 3D view is drawn without anti-aliasing");
      samples_ = 0;
      scene_->SetEdgeFringes(WantsEdgeFringes(options_, samples_));
    }
    if (samples_ == 0 && smoothing_) {
      // The smoothing pass reads the finished view as a texture, so the view goes into sharp_
      // first and Apply writes the result to target.
      sharp_.Ensure(w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, sharp_.fbo);
      FrameStats st = scene_->Draw(list_, rs, w, h);
      smoothing_->Apply(sharp_.color, target, w, h);
      return st;
    }
    if (samples_ == 0) {
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      return scene_->Draw(list_, rs, w, h);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, multisample_.fbo);
    FrameStats st = scene_->Draw(list_, rs, w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // This blit resolves the samples into one colour per pixel. GL demands equal rectangles for
    // that, which is why the stretch for renderScale is a separate blit in Render.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return st;
  }

  // With GAME_RENDER_STATS=N in the environment, one log line every N seconds: the mean time
  // Render took (the GPU finished) and what was drawn. For measuring a real scene in the game.
  void NoteStats(double ms, const FrameStats& st) {
    // -1 means the variable has not been read yet, so this runs once. Unset, negative or
    // non-numeric text gives 0, which turns the statistics off; a positive value also turns
    // measuring on, so the times include the GPU.
    if (statsEvery_ < 0) {
      const char* env = std::getenv("GAME_RENDER_STATS");
      statsEvery_ = env ? std::max(0.0, std::atof(env)) : 0.0;
      if (statsEvery_ > 0) measure_ = true;
      statsStart_ = Clock::now();
    }
    if (statsEvery_ <= 0) return;
    statsMs_ += ms;
    ++statsFrames_;
    double elapsed = Ms(statsStart_, Clock::now()) / 1000;
    if (elapsed < statsEvery_) return;
    char line[220];
    // With N = 5, 300 frames that took 1200 ms in total print a mean of 4.00 ms and 60.0 frames/s.
    // The rate counts all time between log lines, the swap and game logic included, so it is not
    // the inverse of the mean. The shape and caster counts are the last frame's alone.
    std::snprintf(line, sizeof line, "render: %dx%d, %d frames, mean %.2f ms to draw, %.1f frames/s (%zu shapes, %zu shadow casters, %dx AA%s%s)",
                  drawW_, drawH_, statsFrames_, statsMs_ / statsFrames_, statsFrames_ / elapsed, st.instances, st.shadowCasters,
                  samples_, scene_->edgeFringes() ? ", edge fringes" : "", smoothing_ ? ", edge smoothing" : "");
    engine::log::Info(line);
    statsMs_ = 0;
    statsFrames_ = 0;
    statsStart_ = Clock::now();
  }

  void UpdateSizes() {
    SDL_GetWindowSize(window_, &winW_, &winH_);
    SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    // Falls back to the window size and at least 1, so targets and the aspect ratio never see a
    // zero side.
    if (drawW_ <= 0 || drawH_ <= 0) {
      drawW_ = std::max(1, winW_);
      drawH_ = std::max(1, winH_);
    }
  }

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  // Set once the video subsystem is up, so the destructor quits it only if this window started it.
  bool videoUp_ = false;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<EdgeSmoothing> smoothing_;  // null: off, or multisampling is used
  std::unique_ptr<SpriteTextures> sprites_;
  std::unique_ptr<UiPainter> painter_;
  std::shared_ptr<SoundOutput> sound_;
  // Refilled by Gather in each Render, then read by both DrawScene and the painter.
  DrawList list_;
  Target frame_, scaled_, sharp_;  // sharp_: the view before edge smoothing
  MultisampleTarget multisample_;
  int samples_ = 0;  // anti-aliasing samples in use, 0 off
  // win is in window units, draw in pixels.
  int winW_ = 0, winH_ = 0, drawW_ = 0, drawH_ = 0;
  bool hasFrame_ = false, measure_ = false;
  InputTranslator input_;
  RenderTimings timings_;
  double statsEvery_ = -1, statsMs_ = 0;
  int statsFrames_ = 0;
  Clock::time_point statsStart_;
};

}  // namespace

std::unique_ptr<WindowFrontend> CreateWindowFrontend(const WindowOptions& options) {
  auto w = std::make_unique<SdlWindow>();
  // On failure the half-opened window is destroyed on return, which releases whatever Open had
  // made.
  if (!w->Open(options)) return nullptr;
  return w;
}

bool DisplayAvailable() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = SDL_GetNumVideoDisplays() > 0;
  // SDL counts subsystem starts, so this undoes only the one above and leaves an open window's
  // video running.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

}  // namespace render
