#include "app/Game.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/GameScenes.h"
#include "app/GameWindow.h"
#include "app/InputTranslator.h"
#include "app/Renderer.h"
#include "app/ScriptPlayer.h"
#include "app/SdlAudio.h"
#include "app/StartScene.h"
#include "core/Translation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/Settings.h"
#include "platform/Ticks.h"
#include "shell/ShellScenes.h"
#include "store/LocalStore.h"
#include "store/OnlineStore.h"

namespace doodle::app {
namespace {

constexpr float kFixedStep = 1.0f / 60;

void Fail(const std::string& message) { std::fprintf(stderr, "doodle-brawl: %s\n", message.c_str()); }

// A player who started the game from a desktop sees no terminal: once there is a window, a reason
// to stop also goes into a dialog. Automated runs (a script, a time limit, screenshots, frame
// benchmarks) never wait on one.
void FailInWindow(const AppOptions& options, SDL_Window* window, const std::string& message) {
  Fail(message);
  const bool automated =
      options.scriptFile || options.quitAfter || !options.screenshots.empty() || options.benchFrames > 0;
  if (!automated && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Doodle Brawl", message.c_str(), window) != 0)
    engine::Log::Warning(std::string("the dialog could not be shown: ") + SDL_GetError());
}

// Something the player must know before playing on, e.g. that damaged saved games were kept aside.
void Notify(const AppOptions& options, SDL_Window* window, const std::string& message) {
  std::fprintf(stderr, "doodle-brawl: %s\n", message.c_str());
  const bool automated =
      options.scriptFile || options.quitAfter || !options.screenshots.empty() || options.benchFrames > 0;
  if (!automated && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Doodle Brawl", message.c_str(), window) != 0)
    engine::Log::Warning(std::string("the dialog could not be shown: ") + SDL_GetError());
}

// Everything the loop needs, so Run reads as the frame loop and nothing else.
struct Session {
  const AppOptions& options;
  std::unique_ptr<GameWindow> window;
  std::unique_ptr<engine::AudioService> audio;
  platform::SystemClock systemClock;
  std::optional<engine::TestClock> frameClock;  // scripted runs: ticks follow the frames
  std::unique_ptr<engine::Engine> engine;
  // Online completions that touch the profile wait here for the main thread.
  std::shared_ptr<engine::MainThreadQueue> mainThread = std::make_shared<engine::MainThreadQueue>();
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<InputTranslator> translator;
  std::optional<ScriptPlayer> script;
  std::vector<ScreenshotRequest> screenshots;
  std::vector<std::string> pendingScreenshots;
  bool quit = false;
  bool failed = false;
  double gameTime = 0;

  explicit Session(const AppOptions& o) : options(o), screenshots(o.screenshots) {}

  void HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
      quit = true;
      return;
    }
    if (event.type == SDL_WINDOWEVENT) {
      // Shown, exposed, resized: the window may no longer hold the last frame.
      renderer->Invalidate();
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          window->Resized();
          translator->SetViewport(window->viewport(), window->windowWidth(), window->windowHeight());
          break;
        case SDL_WINDOWEVENT_MINIMIZED: engine->NotifyApplicationPause(true); break;
        case SDL_WINDOWEVENT_RESTORED: engine->NotifyApplicationPause(false); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: translator->ReleaseAll(); break;
        default: break;
      }
      return;
    }
    translator->Translate(event);
  }

  void SyncTextInput() {
    const bool wanted = engine->input().WantsTextInput();
    if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
    if (!wanted) return;
    if (engine::Node* selected = engine->Selected()) {
      // The IME's candidate window opens under the field.
      const engine::Rect r = selected->WorldRect();
      const LogicalPoint topLeft = window->viewport().LogicalToWindow(r.x, r.y);
      const float scale = window->viewport().scale();
      SDL_Rect rect{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(r.width * scale),
                    static_cast<int>(r.height * scale)};
      SDL_SetTextInputRect(&rect);
    }
  }

  bool ScreenshotDue() const {
    if (!pendingScreenshots.empty()) return true;
    return std::any_of(screenshots.begin(), screenshots.end(),
                       [this](const ScreenshotRequest& shot) { return shot.seconds <= gameTime + 1e-9; });
  }

  void TakeScreenshots() {
    for (auto it = screenshots.begin(); it != screenshots.end();) {
      if (it->seconds > gameTime + 1e-9) {
        ++it;
        continue;
      }
      pendingScreenshots.push_back(it->file.string());
      it = screenshots.erase(it);
    }
    for (const std::string& file : pendingScreenshots) {
      if (Status saved = window->SaveScreenshot(file); !saved) {
        Fail(saved.message());
        failed = true;
      } else {
        engine::Log::Message("Screenshot " + file + " at " + std::to_string(gameTime) + " s");
      }
    }
    pendingScreenshots.clear();
  }

  void Frame(float dt) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    gameTime += dt;
    if (script) script->Advance(gameTime, *engine);
    if (frameClock) frameClock->AdvanceSeconds(dt);
    mainThread->Drain();
    engine->Step(dt);
    if (engine->input().WasKeyPressed(engine::Key::F11)) window->ToggleFullscreen();
    SyncTextInput();
    window->BeginCanvas(ScreenshotDue());
    renderer->KeepFrames(window->keepsFrames());
    renderer->Draw(*engine);
    TakeScreenshots();
    window->Present(renderer->Damage());
  }
};

// --data-dir, else the player's own folder; everything below is handed this one.
Result<std::filesystem::path> ChooseDataFolder(const std::optional<std::filesystem::path>& requested) {
  if (!requested) return platform::DefaultDataFolder();
  std::error_code error;
  std::filesystem::create_directories(*requested, error);
  if (error) return Error{"cannot use data folder " + requested->string() + ": " + error.message()};
  return std::filesystem::absolute(*requested);
}

void PrintFrameTimes(std::vector<double>& millis) {
  std::sort(millis.begin(), millis.end());
  const double median = millis[millis.size() / 2];
  const double p99 = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
  std::printf("frames %zu  median %.3f ms  p99 %.3f ms\n", millis.size(), median, p99);
}

}  // namespace

int RunGame(const AppOptions& options) {
  // Declared first so SDL shuts down last, after every texture and the window are gone.
  struct SdlQuit {
    ~SdlQuit() {
      if (SDL_WasInit(0)) SDL_Quit();
    }
  } sdlQuit;
  Session session(options);
  if (options.quitAfter)
    for (const auto& shot : options.screenshots)
      if (shot.seconds > *options.quitAfter) {
        Fail("the screenshot at " + std::to_string(shot.seconds) + " s comes after --quit-after " +
             std::to_string(*options.quitAfter) + " s");
        return 2;
      }
  const auto dataFolder = ChooseDataFolder(options.dataDir);
  if (!dataFolder) {
    Fail(dataFolder.message());
    return 1;
  }
  if (options.scriptFile) {
    auto script = InputScript::Load(*options.scriptFile);
    if (!script) {
      Fail(script.message());
      return 2;
    }
    // Refused up front like --screenshot-at: a run that would quit first must not pass silently.
    if (options.quitAfter)
      for (const ScriptEvent& event : script->events())
        if (event.kind == ScriptEvent::Kind::Screenshot && event.at > *options.quitAfter) {
          Fail("the script's screenshot at " + std::to_string(event.at) + " s comes after --quit-after " +
               std::to_string(*options.quitAfter) + " s");
          return 2;
        }
    session.script.emplace(std::move(*script),
                           [&session](const std::string& file) { session.pendingScreenshots.push_back(file); });
  }
  const bool fixedStep = options.scriptFile || options.benchFrames > 0;

  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
#ifdef SDL_HINT_IME_SUPPORT_EXTENDED_TEXT
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Fail(std::string("no display to open the game window on (") + SDL_GetError() +
         "). Run it on a desktop, or headless under xvfb-run.");
    return 1;
  }
  // Four players may each bring a controller; without the subsystem the game runs on keys and touches.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    engine::Log::Warning(std::string("game controllers are not available: ") + SDL_GetError());
  // SDL falls back to an invisible "offscreen" window when there is no display; a player would see
  // nothing, so that counts as no display unless asked for by SDL_VIDEODRIVER.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
    Fail(
        "no display to open the game window on (no X11 or Wayland display found). Run it on a desktop, or "
        "headless under xvfb-run.");
    return 1;
  }
  auto window = GameWindow::Open(options, !fixedStep);
  if (!window) {
    Fail(window.message());
    return 1;
  }
  session.window = std::move(*window);
  SDL_StopTextInput();  // on until a text field asks for it

  if (options.mute)
    session.audio = std::make_unique<engine::SilentAudioService>();
  else
    session.audio = std::make_unique<SdlAudio>();
  engine::Services services;
  if (fixedStep) {
    session.frameClock.emplace(session.systemClock.NowTicks());
    services.clock = &*session.frameClock;
  } else {
    services.clock = &session.systemClock;
  }
  services.audio = session.audio.get();
  services.isJapanese = [] { return core::translation::SelectLang() == core::LANGUAGE::JAPANESE; };
  session.engine = std::make_unique<engine::Engine>(services);

  // The stores outlive every scene: they are stopped after the loop ends.
  const std::shared_ptr<const engine::Clock> storeClock(services.clock, [](const engine::Clock*) {});
  auto local = store::LocalStore::StartKeepingDamagedAside(*dataFolder, storeClock);
  if (!local) {
    FailInWindow(options, session.window->window(), local.message());
    return 1;
  }
  if (*local) Notify(options, session.window->window(), **local);
  struct StoresStop {
    ~StoresStop() {
      store::OnlineStore::Stop();
      store::LocalStore::Stop();
    }
  } storesStop;
  // Read once: the online store and the shell's services both take their settings from it.
  const auto settings = platform::Settings::Load(*dataFolder / platform::Settings::kFileName);
  if (Status online = store::OnlineStore::Start(*dataFolder, settings, storeClock, session.mainThread); !online)
    engine::Log::Warning(online.message() + "; the online modes will report it");
  session.renderer = std::make_unique<Renderer>(session.window->renderer(), TextCache::DefaultFontFile());
  session.translator = std::make_unique<InputTranslator>(session.engine->input());
  session.translator->SetViewport(session.window->viewport(), session.window->windowWidth(),
                                  session.window->windowHeight());

  RegisterGameScenes(*session.engine, *dataFolder, settings);
  // Runs before the stores stop (declared after them) and while the engine is still there.
  struct ServicesStop {
    engine::Engine& engine;
    ~ServicesStop() { shell::ShellScenes::StopServices(engine); }
  } servicesStop{*session.engine};
  const std::string_view startScene = options.startScene.empty() ? kStartSceneName : options.startScene;
  if (Status loaded = session.engine->scenes().Load(startScene); !loaded) {
    FailInWindow(options, session.window->window(), "cannot open the start scene: " + loaded.message());
    return 1;
  }

  std::vector<double> frameMillis;
  Uint64 last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!session.quit && !session.engine->QuitRequested()) {
    const Uint64 start = SDL_GetPerformanceCounter();
    const float dt = fixedStep ? kFixedStep : std::clamp(static_cast<float>((start - last) / frequency), 0.0f, 0.1f);
    last = start;
    session.Frame(dt);
    const double millis = (SDL_GetPerformanceCounter() - start) * 1000.0 / frequency;
    if (options.benchFrames > 0) {
      frameMillis.push_back(millis);
      if (static_cast<int>(frameMillis.size()) >= options.benchFrames) break;
    }
    if (options.quitAfter && session.gameTime >= *options.quitAfter - 1e-9) break;
    if (!fixedStep && millis < 16) SDL_Delay(static_cast<Uint32>(16 - millis));
  }
  session.engine->NotifyApplicationQuit();
  if (!frameMillis.empty()) {
    std::printf("renderer: %s\n", session.window->software() ? "software" : "accelerated");
    PrintFrameTimes(frameMillis);
  }
  for (const auto& shot : session.screenshots) {
    Fail("screenshot " + shot.file.string() + " was never taken (the game ended first)");
    session.failed = true;
  }
  if (session.script)
    for (const auto& error : session.script->errors()) {
      Fail(error);
      session.failed = true;
    }
  return session.failed ? 1 : 0;
}

}  // namespace doodle::app
