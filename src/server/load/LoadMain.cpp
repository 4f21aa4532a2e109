// doodle-server-load: simulated devices against running game servers, on loopback only.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "server/load/LoadDriver.h"

// The exit status is 0 only when the report says Ok. A run that cannot be carried out or whose
// report is not Ok gives 1, and a URL outside loopback gives 2. Problems are listed on standard
// output below the summary.
int main(int argc, char** argv) {
  using namespace doodle::server::load;
  CLI::App app{"doodle-server-load: a bounded load test of doodle-brawl-server"};
  LoadOptions o;
  std::string urls;
  app.add_option("--urls", urls, "comma-separated server URLs (loopback)")->required();
  app.add_option("--devices", o.devices)->check(CLI::Range(2, 2000));
  app.add_option("--seconds", o.seconds)->check(CLI::Range(0.1, 120.0));
  // Range takes both bounds as one template type, so each is spelled as int64_t to match.
  app.add_option("--max-requests", o.maxRequests)->check(CLI::Range(int64_t{1}, int64_t{50'000'000}));
  app.add_option("--write-share", o.writeShare)->check(CLI::Range(0.0, 1.0));
  app.add_option("--redis-host", o.redisHost);
  app.add_option("--redis-port", o.redisPort);
  app.add_option("--redis-prefix", o.redisPrefix);
  app.add_option("--server-pids", o.serverPids, "server processes whose CPU time is measured");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also delivers --help as a ParseError; exit prints the text and picks the status.
    return app.exit(e);
  }
  // Empty entries are dropped: "a,,b" yields "a" and "b". The last entry has no comma, so the end
  // of the string stands in for one, and start then becomes size + 1, which ends the loop.
  for (size_t start = 0; start <= urls.size();) {
    size_t comma = urls.find(',', start);
    if (comma == std::string::npos) comma = urls.size();
    if (comma > start) o.urls.push_back(urls.substr(start, comma - start));
    start = comma + 1;
  }
  for (const auto& url : o.urls)
    if (url.rfind("http://127.", 0) != 0 && url.rfind("http://localhost", 0) != 0 &&
        url.rfind("http://[::1]", 0) != 0) {
      std::fprintf(stderr, "doodle-server-load: %s is not a loopback address\n", url.c_str());
      return 2;
    }
  auto report = RunLoad(o);
  if (!report) {
    std::fprintf(stderr, "doodle-server-load: %s\n", report.message().c_str());
    return 1;
  }
  std::printf("%s\n", report->Summary().c_str());
  for (const auto& p : report->problems) std::printf("  %s\n", p.c_str());
  return report->Ok() ? 0 : 1;
}
