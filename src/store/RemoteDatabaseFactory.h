#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Result.h"
#include "platform/PreferenceStore.h"
#include "platform/Settings.h"
#include "store/RealtimeDatabase.h"
#include "store/redis/RedisConnection.h"

namespace doodle::store {

// Opens the online store the settings name: "online.backend" (or DOODLE_ONLINE_BACKEND) is
// "sqlite" (default: online.sqlite3 in the data folder) or "redis" (online.redis.host, .port, .user,
// .password, .db, .connectTimeoutMs, .commandTimeoutMs, .keyPrefix, or DOODLE_REDIS_HOST, _PORT,
// _USER, _PASSWORD, _DB, _CONNECT_TIMEOUT_MS, _TIMEOUT_MS, _PREFIX) or "server" (online.server.url or
// DOODLE_SERVER_URL, several separated by commas; .connectTimeoutMs, .requestTimeoutMs, .retries; the
// device key is kept in `keyStore`). `backend` overrides the setting.
class RemoteDatabaseFactory {
 public:
  static constexpr const char* kSqliteFileName = "online.sqlite3";
  static Result<std::shared_ptr<RealtimeDatabase>> Open(const platform::Settings& settings,
                                                        const std::filesystem::path& dataFolder,
                                                        std::optional<std::string> backend = std::nullopt,
                                                        platform::PreferenceStore* keyStore = nullptr);
  // The "redis" backend's settings alone (one server or online.redis.cluster), for other clients
  // of the same Redis.
  static Result<redis::RedisOptions> RedisOptionsFrom(const platform::Settings& settings);
};

}  // namespace doodle::store
