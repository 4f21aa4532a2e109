// doodle-brawl-server: the game server that owns the online writes.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <thread>

#include "server/ServerInstance.h"

namespace {

// The handlers write this and the main loop reads it. volatile sig_atomic_t is the type the
// language allows a signal handler to set without further care.
volatile std::sig_atomic_t g_stop = 0;

}  // namespace

// Options are first gathered into config, and the server starts only once that is complete. A bad
// --listen or --rate-limit value ends with 2 and a failed start with 1; after a signal the server
// is stopped and the status is 0.
int main(int argc, char** argv) {
  using namespace doodle;
  CLI::App app{"doodle-brawl-server: Doodle Brawl's online game server"};
  std::string listen, settingsFile, rateLimit;
  server::ServerConfig config;
  double addressRate = 0;
  bool quiet = false;
  app.add_option("--listen", listen, "HOST:PORT to listen on, e.g. 127.0.0.1:8080")->required();
  app.add_option("--settings", settingsFile,
                 "the game's settings file (online.redis.*); DOODLE_REDIS_* variables override it");
  app.add_option("--max-body", config.limits.maxBody, "largest request body in bytes")
      ->check(CLI::Range(1024, 16 << 20));
  app.add_option("--rate-limit", rateLimit, "requests per second per device, RATE or RATE/BURST (0: off)");
  app.add_option("--address-rate-limit", addressRate, "requests per second per address (default 10 × the device rate)");
  app.add_option("--threads", config.threads, "HTTP threads (cpp-httplib needs one per open connection)")
      ->check(CLI::Range(1, 1024));
  app.add_option("--redis-connections", config.redisConnections, "connections to Redis")->check(CLI::Range(1, 64));
  app.add_flag("--quiet", quiet, "no line per request");
  app.add_option("--http", config.http, "HTTP server: beast (default) or httplib (to compare)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (Status s = server::ParseListen(listen, config.host, config.port); !s) {
    std::fprintf(stderr, "doodle-brawl-server: %s\n", s.message().c_str());
    return 2;
  }
  if (!rateLimit.empty()) {
    double rate = 0, burst = 0;
    // sscanf returns how many numbers it read: 1 for "5", 2 for "5/20". A burst below 1 is refused
    // only when one was given.
    const int n = std::sscanf(rateLimit.c_str(), "%lf/%lf", &rate, &burst);
    if (n < 1 || rate < 0 || (n == 2 && burst < 1)) {
      std::fprintf(stderr, "doodle-brawl-server: --rate-limit wants RATE or RATE/BURST, not \"%s\"\n",
                   rateLimit.c_str());
      return 2;
    }
    config.limits.deviceRate = rate;
    // Without a burst the device gets twice its rate, but at least 1: "5" gives burst 10, "0.2"
    // gives 1. The address limits are ten times the device's, so "5" gives 50 per second with
    // burst 100.
    config.limits.deviceBurst = n == 2 ? burst : std::max(1.0, 2 * rate);
    config.limits.addressRate = 10 * rate;
    config.limits.addressBurst = 10 * config.limits.deviceBurst;
  }
  // This has to follow the --rate-limit block, because it replaces the address values derived
  // there. A value of 30 gives burst 60; 0 leaves the earlier values alone.
  if (addressRate > 0) {
    config.limits.addressRate = addressRate;
    config.limits.addressBurst = std::max(1.0, 2 * addressRate);
  }
  config.logRequests = !quiet;
  if (!settingsFile.empty()) config.settings = platform::Settings::Load(settingsFile);

  auto instance = server::ServerInstance::Start(config);
  if (!instance) {
    std::fprintf(stderr, "doodle-brawl-server: %s\n", instance.message().c_str());
    return 1;
  }
  std::fprintf(stderr, "doodle-brawl-server: listening on %s\n", (*instance)->Url().c_str());
  // The handlers only set the flag. Stopping happens on the main thread, which looks at the flag
  // about every 100 ms, since little else may be done inside a signal handler.
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::fprintf(stderr, "doodle-brawl-server: stopping\n");
  (*instance)->Stop();
  return 0;
}
