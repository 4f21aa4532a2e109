/*
 * Builds the text that stands for a request, signs it with Ed25519 and verifies such signatures,
 * and makes the nonces and device ids that go with them. Sign and Verify both go through
 * SignedText, so the two sides agree only while its layout stays byte for byte the same. Functions
 * that may be the first to need libsodium start it themselves.
 */
#include "store/server/RequestSigning.h"

#include <sodium.h>

#include <cstdio>
#include <stdexcept>

#include "platform/Base64.h"

namespace doodle::store::server {

namespace {

void EnsureSodium() {
  // sodium_init gives 0 on the first start and 1 if the library was already running; only a
  // negative result is a failure. The result is kept, so after a failure each later call throws
  // too.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("libsodium could not start");
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace

std::string RequestSigning::SignedText(std::string_view method, std::string_view target, int64_t timestamp,
                                       std::string_view nonce, std::string_view body) {
  EnsureSodium();
  std::array<uint8_t, crypto_hash_sha256_BYTES> hash{};
  crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(body.data()), body.size());
  // Six lines joined by newlines with none at the end: the version line, method, target,
  // timestamp, nonce and the body's SHA-256 as 64 lowercase hex digits. An empty body is hashed
  // like any other, so the last line is always there.
  std::string text = "doodle-brawl-request-v1\n";
  text.append(method).append("\n").append(target).append("\n").append(std::to_string(timestamp));
  text.append("\n").append(nonce).append("\n").append(Hex(hash));
  return text;
}

std::string RequestSigning::Sign(const SecretKey& key, std::string_view method, std::string_view target,
                                 int64_t timestamp, std::string_view nonce, std::string_view body) {
  const std::string text = SignedText(method, target, timestamp, nonce, body);
  std::array<uint8_t, kSignatureBytes> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       key.data());
  return platform::EncodeBase64(signature);
}

// The timestamp and nonce are checked only as parts of the signed text. A malformed signature gets
// its own message before any hashing is done.
Status RequestSigning::Verify(const PublicKey& key, std::string_view signatureBase64, std::string_view method,
                              std::string_view target, int64_t timestamp, std::string_view nonce,
                              std::string_view body) {
  // 64 bytes make 88 Base64 characters with padding, so 128 leaves room and bounds the decoding
  // work.
  if (signatureBase64.size() > 128) return Error{"the signature is too long"};
  auto signature = platform::DecodeBase64(signatureBase64);
  if (!signature) return Error{"the signature is not Base64: " + signature.message()};
  if (signature->size() != kSignatureBytes)
    return Error{"the signature has " + std::to_string(signature->size()) + " bytes, not " +
                 std::to_string(kSignatureBytes)};
  const std::string text = SignedText(method, target, timestamp, nonce, body);
  if (crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                  key.data()) != 0)
    return Error{"the signature does not match the request"};
  return {};
}

std::string RequestSigning::DeviceIdOf(const PublicKey& key) {
  EnsureSodium();
  // A 16-byte BLAKE2b hash gives 32 hex digits, cut into groups of 8, 4, 4, 4 and 12. Another hash
  // or length would give existing keys new ids.
  std::array<uint8_t, 16> hash{};
  crypto_generichash(hash.data(), hash.size(), key.data(), key.size(), nullptr, 0);
  std::string hex = Hex(hash);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// The allowed characters exclude newlines, so an accepted nonce stays on its own line in the
// signed text.
bool RequestSigning::IsNonce(std::string_view nonce) {
  if (nonce.size() < kMinNonceLength || nonce.size() > kMaxNonceLength) return false;
  for (char c : nonce) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string RequestSigning::NewNonce() {
  EnsureSodium();
  // 16 random bytes become 32 hex digits, within the 16 to 64 that IsNonce accepts.
  std::array<uint8_t, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return Hex(bytes);
}

Result<RequestSigning::PublicKey> RequestSigning::ParsePublicKey(std::string_view base64) {
  // 32 bytes make 44 Base64 characters with padding, so longer text than 64 is refused before
  // decoding.
  if (base64.size() > 64) return Error{"the public key is too long"};
  auto bytes = platform::DecodeBase64(base64);
  if (!bytes) return Error{"the public key is not Base64: " + bytes.message()};
  if (bytes->size() != kPublicKeyBytes)
    return Error{"the public key has " + std::to_string(bytes->size()) + " bytes, an Ed25519 key has 32"};
  PublicKey key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

}  // namespace doodle::store::server
