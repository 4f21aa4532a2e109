// Frame times of the game's screens drawn in software, beside a bare SDL frame in the same kind of
// window (clear, one copy of a 1280 × 720 canvas, present). Each screen runs as the game itself
// (`--software-renderer --bench-frames`), so the figure is the whole frame a player waits for:
// events, the step, drawing and the present. Run under Xvfb; `taskset -c 0,1` for two cores.
// DOODLE_FRAME_BENCH_GAME names another build of the game, to set two builds side by side.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Guid.h"

extern char** environ;

namespace {

constexpr int kFrames = 600;

void ReportFrames(benchmark::State& state, std::vector<double>& millis) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  state.counters["p50_ms"] = millis[millis.size() / 2];
  state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
}

// What SDL itself costs a frame, the floor under every screen.
void BM_BareFrame(benchmark::State& state) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video (run under Xvfb)");
    return;
  }
  // The game's own software set-up: no GL texture behind the window's framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 720, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* canvas =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 1280, 720) : nullptr;
  if (!canvas) {
    state.SkipWithError("no software renderer");
    SDL_Quit();
    return;
  }
  std::vector<double> millis;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    millis.clear();
    for (int i = 0; i < kFrames; ++i) {
      const auto start = Clock::now();
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
      SDL_SetRenderTarget(renderer, canvas);
      SDL_SetRenderDrawColor(renderer, 40, 40, 80, 255);
      SDL_RenderClear(renderer);
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderCopy(renderer, canvas, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  ReportFrames(state, millis);
  SDL_DestroyTexture(canvas);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// A pencil going round the paint canvas a move a frame, lifted every second: the canvas, its
// picture and the preview change as a player draws.
std::string PaintingScript() {
  std::string events = "[";
  for (int frame = 0; frame < kFrames; ++frame) {
    const double at = 0.5 + frame / 60.0, turn = frame * 0.11;
    const int x = 640 + static_cast<int>(250 * std::cos(turn)), y = 332 + static_cast<int>(250 * std::sin(turn * 1.3));
    const char* kind = frame % 60 == 0 ? "down" : frame % 60 == 59 ? "up" : "move";
    events += (frame ? "," : "") + std::string("{\"at\":") + std::to_string(at) + ",\"" + kind + "\":[" +
              std::to_string(x) + "," + std::to_string(y) + "]}";
  }
  return events + "]";
}

// One run of the game on a screen: its own median and p99 over kFrames frames, with `script`'s
// input when there is one.
void BM_GameFrame(benchmark::State& state, const std::string& scene, const std::string& script) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("doodle-frame-bench-" + doodle::platform::NewGuid());
  std::filesystem::create_directories(data);
  const std::string frames = std::to_string(kFrames);
  const std::string dataDir = data.string();
  const std::string scriptFile = (data / "input.json").string();
  const char* other = std::getenv("DOODLE_FRAME_BENCH_GAME");
  std::vector<const char*> argv{other && *other ? other : DOODLE_GAME_BINARY,
                                "--software-renderer",
                                "--mute",
                                "--bench-frames",
                                frames.c_str(),
                                "--start-scene",
                                scene.c_str(),
                                "--data-dir",
                                dataDir.c_str()};
  if (!script.empty()) {
    std::FILE* file = std::fopen(scriptFile.c_str(), "w");
    if (!file || std::fputs(script.c_str(), file) < 0) state.SkipWithError("cannot write the input script");
    if (file) std::fclose(file);
    argv.insert(argv.end(), {"--script", scriptFile.c_str()});
  }
  argv.push_back(nullptr);
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    double median = 0, p99 = 0;
    const size_t at = printed.find("median");
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
        std::sscanf(printed.c_str() + at, "median %lf ms p99 %lf ms", &median, &p99) != 2) {
      state.SkipWithError(("the game did not run: " + printed).c_str());
      break;
    }
    state.counters["p50_ms"] = median;
    state.counters["p99_ms"] = p99;
  }
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}

void Runs(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_BareFrame)->Apply(Runs);
BENCHMARK_CAPTURE(BM_GameFrame, title, std::string("Title"), std::string())->Apply(Runs);
BENCHMARK_CAPTURE(BM_GameFrame, paint, std::string("Paint"), std::string())->Apply(Runs);
BENCHMARK_CAPTURE(BM_GameFrame, painting, std::string("Paint"), PaintingScript())->Apply(Runs);
BENCHMARK_CAPTURE(BM_GameFrame, battle, std::string("Battle"), std::string())->Apply(Runs);
BENCHMARK_CAPTURE(BM_GameFrame, strategy, std::string("StrategyBattle"), std::string())->Apply(Runs);

}  // namespace

BENCHMARK_MAIN();
