#pragma once

#include <memory>
#include <string>

#include "engine/Result.h"
#include "platform/PreferenceStore.h"
#include "store/server/RequestSigning.h"

namespace doodle::store::server {

// This device's Ed25519 key pair for the game server: made on first use and kept in the local
// store, so the device keeps its id (and the characters it owns) across runs.
class DeviceIdentity {
 public:
  static constexpr const char* kKey = "server-device-key";

  static Result<DeviceIdentity> LoadOrCreate(platform::PreferenceStore& store);
  static DeviceIdentity Generate();

  const std::string& DeviceId() const { return deviceId_; }
  const RequestSigning::PublicKey& PublicKey() const { return publicKey_; }
  std::string PublicKeyBase64() const;
  const RequestSigning::SecretKey& SecretKey() const { return secretKey_; }

 private:
  DeviceIdentity() = default;
  static DeviceIdentity FromSecret(const RequestSigning::SecretKey& secret);

  RequestSigning::PublicKey publicKey_{};
  RequestSigning::SecretKey secretKey_{};
  std::string deviceId_;
};

}  // namespace doodle::store::server
