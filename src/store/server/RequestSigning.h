#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/Result.h"

namespace doodle::store::server {

// What a device signs for every write to the game server, and how the server checks it. The
// signed text binds the method, the path with its query, the time, a one-off nonce and the body,
// so no part of a request can be replayed elsewhere or changed on the way.
class RequestSigning {
 public:
  static constexpr size_t kPublicKeyBytes = 32;
  static constexpr size_t kSecretKeyBytes = 64;
  static constexpr size_t kSignatureBytes = 64;
  static constexpr size_t kMinNonceLength = 16;
  static constexpr size_t kMaxNonceLength = 64;
  // Clocks may differ this much between a device and the server.
  static constexpr int64_t kMaxClockSkewSeconds = 5 * 60;

  static constexpr const char* kDeviceHeader = "x-device-id";
  static constexpr const char* kTimestampHeader = "x-timestamp";
  static constexpr const char* kNonceHeader = "x-nonce";
  static constexpr const char* kSignatureHeader = "x-signature";

  using PublicKey = std::array<uint8_t, kPublicKeyBytes>;
  using SecretKey = std::array<uint8_t, kSecretKeyBytes>;

  static std::string SignedText(std::string_view method, std::string_view target, int64_t timestamp,
                                std::string_view nonce, std::string_view body);
  // Base64 of the Ed25519 signature over SignedText.
  static std::string Sign(const SecretKey& key, std::string_view method, std::string_view target, int64_t timestamp,
                          std::string_view nonce, std::string_view body);
  static Status Verify(const PublicKey& key, std::string_view signatureBase64, std::string_view method,
                       std::string_view target, int64_t timestamp, std::string_view nonce, std::string_view body);

  // A device's id is derived from its public key (a GUID-shaped hash), so an id names one key only.
  static std::string DeviceIdOf(const PublicKey& key);
  static bool IsNonce(std::string_view nonce);
  static std::string NewNonce();
  static Result<PublicKey> ParsePublicKey(std::string_view base64);
};

}  // namespace doodle::store::server
