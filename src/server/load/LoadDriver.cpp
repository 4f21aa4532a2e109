/*
 * Puts load on running servers from many simulated devices, then checks that what was acknowledged
 * is really stored. One thread drives all transfers through a curl multi handle, and each device
 * has at most one request in flight. A device registers, uploads its character and enters its
 * rate, then sends a random mix of reads and writes; each answer updates the device's record and
 * triggers its next request. Once the last device has stopped, RunLoad works out the rates and
 * percentiles and compares the servers' data with those records.
 */
#include "server/load/LoadDriver.h"

#include <curl/curl.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "core/Charactor.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "server/ServerKeys.h"
#include "store/redis/RedisConnection.h"
#include "store/server/DeviceIdentity.h"
#include "store/server/RequestSigning.h"

namespace doodle::server::load {

namespace {

using Clock = std::chrono::steady_clock;
using store::server::DeviceIdentity;
using store::server::RequestSigning;

// The order of a device's life. A step is left only after a 200 answer, and only requests of Run
// count as requests in the report.
enum class Step { Register, Upload, Enter, Run };
enum class Kind { Read, Replace, Like };

// curl holds pointers to the device, its answer and its body, so the vector of devices must not
// grow or move once the handles are set up.
struct Device {
  DeviceIdentity identity = DeviceIdentity::Generate();
  std::string charactorId = platform::NewGuid();
  Step step = Step::Register;
  int version = 0;        // of the request in flight
  int ackedVersion = -1;  // the last replace the server acknowledged
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string answer;
  std::string body;
  Kind kind = Kind::Read;
  std::string likedId;
  Clock::time_point sent{};
  size_t server = 0;
};

// curl takes a return value other than the byte count as a write error and ends the transfer.
size_t Collect(char* data, size_t size, size_t count, void* self) {
  static_cast<std::string*>(self)->append(data, size * count);
  return size * count;
}

// The version goes into the name, and that name is what the final check looks for. The same device
// and version must therefore always give the same name.
core::Charactor CharactorOf(const Device& d, int version, const std::string& picture) {
  core::Charactor c;
  c.id = d.charactorId;
  c.base64image = picture;
  c.name = "load-" + d.identity.DeviceId().substr(0, 8) + "-v" + std::to_string(version);
  c.maxHitPoint = c.hitPoint = 300;
  c.attackPoint = 50;
  c.hissatsuAttackPoint = 150;
  c.diffencePoint = 40;
  c.maxSpeedPoint = c.speedPoint = 60;
  c.hissatsuHatsudoRate = 10;
  c.hitRate = 80;
  c.dodgeRate = 20;
  c.hissatsuwazaName = "Zap";
  return c;
}

double CpuSeconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself contain spaces or ')', so fields are
  // counted from the last one.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
  long long user = 0, system = 0;
  fields >> user >> system;
  // The two counters are in clock ticks: 250 user and 50 system ticks at 100 per second make 3
  // seconds.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A blocking GET for the checks afterwards.
std::optional<std::string> Fetch(CURL* easy, const std::string& url, long& status) {
  std::string answer;
  // Clears the options of the previous call, including the pointer to its local answer, but keeps
  // the open connection for reuse.
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
  // status is left untouched when the transfer fails, so look at the result first.
  if (curl_easy_perform(easy) != CURLE_OK) return std::nullopt;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return answer;
}

}  // namespace

std::string LoadReport::Summary() const {
  char text[768];
  std::snprintf(text, sizeof text,
                "requests %lld (reads %lld, writes %lld) in %.1f s: %.0f requests/s, p50 %.2f ms, p99 %.2f ms; "
                "server CPU %.1f s, %.0f requests per server core-second; failures %lld, lost writes %lld, "
                "misattributed %lld, wrong like counts %lld",
                static_cast<long long>(requests), static_cast<long long>(reads), static_cast<long long>(writes),
                seconds, requestsPerSecond, p50Ms, p99Ms, serverCpuSeconds, requestsPerServerCore,
                static_cast<long long>(failures), static_cast<long long>(lostWrites),
                static_cast<long long>(misattributed), static_cast<long long>(wrongLikeCounts));
  return text;
}

// An error is returned only for unusable options. Trouble during the run is counted in the report,
// so a caller has to ask Ok() whether the run passed.
Result<LoadReport> RunLoad(const LoadOptions& options) {
  if (options.urls.empty()) return Error{"no server URL"};
  // A device picks another one with random() % (devices.size() - 1), which needs a divisor above
  // 0.
  if (options.devices < 2) return Error{"at least 2 devices"};
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string picture = platform::EncodeBase64(platform::EncodePng(engine::Picture(50, 50, {30, 160, 90, 255})));
  std::vector<Device> devices(static_cast<size_t>(options.devices));
  // The fixed seed repeats the same series of draws in each run, though the order of the answers
  // decides which device gets which draw.
  std::mt19937_64 random(12345);
  std::map<std::string, std::set<std::string>> ackedLikes;  // character → devices whose like counted
  std::vector<uint32_t> latencies;
  latencies.reserve(static_cast<size_t>(std::min<int64_t>(options.maxRequests, 4'000'000)));
  LoadReport report;

  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 0L);
  // Every failure is counted, but only the first ten texts are kept. The final checks add to the
  // same list.
  auto problem = [&](std::string text) {
    ++report.failures;
    if (report.problems.size() < 10) report.problems.push_back(std::move(text));
  };

  // Builds the request for the device's current step and hands it to the multi handle. The device
  // must have no transfer under way, as its body, answer and headers are replaced here.
  auto send = [&](Device& d, size_t index) {
    std::string method = "GET", target, body;
    bool sign = false;
    switch (d.step) {
      case Step::Register:
        method = "POST";
        target = "/v1/devices";
        body = R"({"publicKey":")" + d.identity.PublicKeyBase64() + R"("})";
        break;
      case Step::Upload:
        method = "PUT";
        target = "/v1/characters/" + d.charactorId;
        d.version = 0;
        body = CharactorOf(d, 0, picture).ToJson();
        sign = true;
        break;
      case Step::Enter:
        method = "PUT";
        target = "/v1/rates/" + d.charactorId;
        body = R"({"id":")" + d.charactorId + R"(","rate":1500,"lastupdatedTicks":1})";
        sign = true;
        break;
      case Step::Run: {
        const double roll = std::uniform_real_distribution<double>(0, 1)(random);
        // Only characters whose upload was acknowledged are read or liked.
        const Device* pick = &devices[(index + 1 + random() % (devices.size() - 1)) % devices.size()];
        // The offset runs from 1 to size - 1, so the pick above is never the device itself.
        // Falling back to d works because a device reaches Run only after its own upload was
        // acknowledged.
        if (pick->ackedVersion < 0) pick = &d;
        const Device& other = *pick;
        if (roll < options.writeShare) {
          sign = true;
          // With a writeShare of 0.3, rolls below 0.21 replace the character, rolls from there to
          // 0.3 like another one, and the rest read.
          method = roll < options.writeShare * 0.7 ? "PUT" : "POST";
          if (method == "PUT") {
            d.kind = Kind::Replace;
            // Only an acknowledgement moves ackedVersion, so the replace after a failed one uses
            // the same number again.
            d.version = d.ackedVersion + 1;
            target = "/v1/characters/" + d.charactorId;
            body = CharactorOf(d, d.version, picture).ToJson();
          } else {
            d.kind = Kind::Like;
            // Kept for when the answer arrives, as the random pick is not stored anywhere else.
            d.likedId = other.charactorId;
            target = "/v1/characters/" + other.charactorId + "/like";
            body = "{}";
          }
        } else {
          d.kind = Kind::Read;
          switch (random() % 4) {
            case 0: target = "/v1/characters/" + other.charactorId; break;
            case 1: target = "/v1/rates/count?startValue=" + std::to_string(1000 + random() % 1000); break;
            case 2: target = "/v1/characters?startKey=" + platform::NewGuid() + "&first=1"; break;
            default: target = "/v1/characters/" + other.charactorId + "/likes"; break;
          }
        }
        break;
      }
    }
    // curl does not copy the post data, so the body has to live in the device until the transfer
    // ends.
    d.body = std::move(body);
    d.answer.clear();
    if (d.headers) curl_slist_free_all(d.headers);
    d.headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (sign) {
      const int64_t now = static_cast<int64_t>(std::time(nullptr));
      // The signature covers method, target, time, nonce and body, so these must be the very
      // values sent. Each signed request gets a new nonce.
      const std::string nonce = RequestSigning::NewNonce();
      const auto& id = d.identity;
      for (const std::string& h :
           {"X-Device-Id: " + id.DeviceId(), "X-Timestamp: " + std::to_string(now), "X-Nonce: " + nonce,
            "X-Signature: " + RequestSigning::Sign(id.SecretKey(), method, target, now, nonce, d.body)})
        d.headers = curl_slist_append(d.headers, h.c_str());
    }
    // curl copies this string, so a temporary is enough here, unlike for the body.
    curl_easy_setopt(d.easy, CURLOPT_URL, (options.urls[d.server] + target).c_str());
    // Handles are reused, so the method is set each time. It also turns the POST that the post
    // fields imply into a PUT where needed.
    curl_easy_setopt(d.easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(d.easy, CURLOPT_HTTPHEADER, d.headers);
    if (method == "GET") {
      // Switches a handle that last sent a body back to a request without one.
      curl_easy_setopt(d.easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(d.easy, CURLOPT_POSTFIELDS, d.body.data());
      // With the size given, curl does not look for a terminating zero.
      curl_easy_setopt(d.easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(d.body.size()));
    }
    d.sent = Clock::now();
    curl_multi_add_handle(multi, d.easy);
  };

  for (size_t i = 0; i < devices.size(); ++i) {
    Device& d = devices[i];
    d.server = i % options.urls.size();  // each device keeps to one server, the devices alternate
    d.easy = curl_easy_init();
    curl_easy_setopt(d.easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(d.easy, CURLOPT_WRITEDATA, &d.answer);
    curl_easy_setopt(d.easy, CURLOPT_TIMEOUT_MS, 10000L);
    // Lets the loop below get from a finished handle back to its device.
    curl_easy_setopt(d.easy, CURLOPT_PRIVATE, &d);
    send(d, i);
  }

  std::vector<double> cpuBefore;
  // Kept in the order of serverPids, as the difference is taken by index after the run.
  for (int pid : options.serverPids) cpuBefore.push_back(CpuSeconds(pid));
  const auto start = Clock::now();
  const auto deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  // Counts the devices that still have a request in flight. Each one leaves the count once, when
  // its answer arrives and no further request is sent.
  int running = static_cast<int>(devices.size());
  while (running > 0) {
    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    bool sentMore = false;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Device* d = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &d);
      curl_multi_remove_handle(multi, d->easy);
      const size_t index = static_cast<size_t>(d - devices.data());
      long status = 0;
      curl_easy_getinfo(d->easy, CURLINFO_RESPONSE_CODE, &status);
      const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - d->sent).count();
      if (message->data.result != CURLE_OK) {
        problem(std::string("transport: ") + curl_easy_strerror(message->data.result));
      } else if (status != 200) {
        problem("status " + std::to_string(status) + ": " + d->answer.substr(0, 120));
      } else if (d->step == Step::Run) {
        ++report.requests;
        // Held at the largest 32-bit value instead of wrapping round to a small latency.
        latencies.push_back(static_cast<uint32_t>(std::min<int64_t>(micros, UINT32_MAX)));
        if (d->kind == Kind::Read) {
          ++report.reads;
        } else {
          ++report.writes;
          if (d->kind == Kind::Replace) d->ackedVersion = d->version;
          // A like can be answered with 200 and still not be counted. Only counted ones are
          // recorded, and the set keeps each device once per character.
          if (d->kind == Kind::Like && d->answer.find("\"counted\":true") != std::string::npos)
            ackedLikes[d->likedId].insert(d->identity.DeviceId());
        }
      } else {
        // The upload is version 0, so from here on the character can be picked by others and is
        // checked at the end.
        if (d->step == Step::Upload) d->ackedVersion = 0;
        d->step = d->step == Step::Register ? Step::Upload : d->step == Step::Upload ? Step::Enter : Step::Run;
      }
      // The limits stop new requests, not those in flight. With 200 devices and a maximum of 1000,
      // the other 199 may still finish, which gives up to 1199.
      const bool stop = Clock::now() >= deadline || report.requests + report.failures >= options.maxRequests ||
                        (message->data.result != CURLE_OK && d->step != Step::Run);
      if (stop) {
        --running;
      } else {
        send(*d, index);
        sentMore = true;
      }
    }
    // A request just added starts at the next perform, not by waiting on the others' sockets.
    if (running > 0 && !sentMore) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
  }
  // Covers the setup steps and the wait for the last answers too, so the rate below is taken over
  // more than the time spent in Run.
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (size_t i = 0; i < options.serverPids.size(); ++i)
    report.serverCpuSeconds += CpuSeconds(options.serverPids[i]) - cpuBefore[i];
  report.requestsPerSecond = static_cast<double>(report.requests) / report.seconds;
  // Without server processes the CPU time is 0, and the figure stays 0 instead of dividing by it.
  if (report.serverCpuSeconds > 0)
    report.requestsPerServerCore = static_cast<double>(report.requests) / report.serverCpuSeconds;
  if (!latencies.empty()) {
    auto at = [&](double q) {
      // For 1000 samples and q = 0.99 this is index 989. nth_element puts the right value there
      // without a full sort and reorders the rest, which does not disturb the next call.
      auto nth = latencies.begin() + static_cast<long>(q * static_cast<double>(latencies.size() - 1));
      std::nth_element(latencies.begin(), nth, latencies.end());
      return *nth / 1000.0;
    };
    report.p50Ms = at(0.5);
    report.p99Ms = at(0.99);
  }

  // Every acknowledged write is still there, and still its writer's.
  CURL* check = curl_easy_init();
  std::unique_ptr<store::redis::RedisConnection> redis;
  if (options.redisPort > 0) {
    store::redis::RedisOptions ro;
    ro.host = options.redisHost;
    ro.port = options.redisPort;
    redis = std::make_unique<store::redis::RedisConnection>(ro);
    // A null redis, from a port of 0 or a failed connection, means that owners are not compared
    // below.
    if (!redis->Connect()) redis.reset();
  }
  auto note = [&](int64_t& counter, std::string text) {
    ++counter;
    if (report.problems.size() < 10) report.problems.push_back(std::move(text));
  };
  for (const Device& d : devices) {
    // Without an acknowledged upload there is nothing the servers promised to keep.
    if (d.ackedVersion < 0) continue;
    long status = 0;
    // The first server is asked for every character, including those written through another one.
    auto stored = Fetch(check, options.urls[0] + "/v1/characters/" + d.charactorId, status);
    // The closing quote belongs to the match: without it, version 1 would also be found in a name
    // ending in -v12.
    const std::string expected = "\"name\":\"" + CharactorOf(d, d.ackedVersion, picture).name + "\"";
    if (!stored || status != 200 || stored->find(expected) == std::string::npos)
      note(report.lostWrites, "character " + d.charactorId + " lost version " + std::to_string(d.ackedVersion));
    if (redis) {
      // With the default prefix the key is doodle:server:owner:charactor:{id}, with the braces
      // being part of it.
      auto owner = redis->Command({"GET", ServerKey(options.redisPrefix, "owner:charactor", d.charactorId)});
      if (!owner || owner->text != d.identity.DeviceId())
        note(report.misattributed, "character " + d.charactorId + " is not owned by its uploader");
    }
    auto likes = Fetch(check, options.urls[0] + "/v1/characters/" + d.charactorId + "/likes", status);
    // The closing brace makes the number exact, so 1 does not match 12. It also requires likeCount
    // to be the last member of its object. A character nobody liked gets an empty set here and
    // must show 0.
    const std::string count = "\"likeCount\":" + std::to_string(ackedLikes[d.charactorId].size()) + "}";
    if (!likes || likes->find(count) == std::string::npos)
      note(report.wrongLikeCounts,
           "character " + d.charactorId + " has " + likes.value_or("?") + ", expected " + count);
  }
  curl_easy_cleanup(check);
  for (Device& d : devices) {
    // The handle goes first, as it still refers to the header list. By now the loop has taken each
    // handle out of the multi handle, which is freed last.
    curl_easy_cleanup(d.easy);
    if (d.headers) curl_slist_free_all(d.headers);
  }
  curl_multi_cleanup(multi);
  return report;
}

}  // namespace doodle::server::load
