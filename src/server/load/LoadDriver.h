#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Result.h"

namespace doodle::server::load {

// Simulated devices against running servers, each with one keep-alive connection and one request
// at a time, bounded by a duration and a request count. Afterwards every acknowledged write is
// read back: a character must hold the last version its owner was told was stored, be owned by
// that device, and each like count must be the number of likes acknowledged as counted.
struct LoadOptions {
  std::vector<std::string> urls;
  int devices = 200;
  double seconds = 20;
  int64_t maxRequests = 2'000'000;
  // Share of writes among the requests, 0 to 1 (signed replaces and likes).
  double writeShare = 0.3;
  // Where the server keeps owners, to check attribution (empty: not checked).
  std::string redisHost;
  int redisPort = 0;
  std::string redisPrefix = "doodle:";
  // Server processes whose CPU time the run is divided by.
  std::vector<int> serverPids;
};

struct LoadReport {
  int64_t requests = 0;
  int64_t reads = 0;
  int64_t writes = 0;
  int64_t failures = 0;  // transport failures and unexpected statuses
  double seconds = 0;
  double requestsPerSecond = 0;
  double p50Ms = 0;
  double p99Ms = 0;
  double serverCpuSeconds = 0;
  double requestsPerServerCore = 0;  // requests per second of server CPU time
  int64_t lostWrites = 0;
  int64_t misattributed = 0;
  int64_t wrongLikeCounts = 0;
  std::vector<std::string> problems;  // the first few, for the log

  bool Ok() const { return failures == 0 && lostWrites == 0 && misattributed == 0 && wrongLikeCounts == 0; }
  std::string Summary() const;
};

Result<LoadReport> RunLoad(const LoadOptions& options);

}  // namespace doodle::server::load
