/*
 * Loads the device's signing key from the local store, or makes and saves one, and derives the
 * public key and device id from it. Only the secret key is stored; both ways end in FromSecret, so
 * the three values belong together.
 */
#include "store/server/DeviceIdentity.h"

#include <sodium.h>

#include "platform/Base64.h"

namespace doodle::store::server {

DeviceIdentity DeviceIdentity::FromSecret(const RequestSigning::SecretKey& secret) {
  DeviceIdentity identity;
  identity.secretKey_ = secret;
  // An Ed25519 secret key in libsodium's 64-byte form contains the public key, so nothing else has
  // to be stored.
  crypto_sign_ed25519_sk_to_pk(identity.publicKey_.data(), secret.data());
  identity.deviceId_ = RequestSigning::DeviceIdOf(identity.publicKey_);
  return identity;
}

DeviceIdentity DeviceIdentity::Generate() {
  (void)RequestSigning::NewNonce();  // starts libsodium
  RequestSigning::PublicKey pk{};
  RequestSigning::SecretKey sk{};
  crypto_sign_keypair(pk.data(), sk.data());
  return FromSecret(sk);
}

Result<DeviceIdentity> DeviceIdentity::LoadOrCreate(platform::PreferenceStore& store) {
  auto stored = store.Get(kKey);
  // A failed read is not taken for a missing key: making a new one here would replace the device's
  // id.
  if (!stored) return Error{"cannot read the device key: " + stored.message()};
  if (*stored) {
    auto bytes = platform::DecodeBase64(**stored);
    if (bytes && bytes->size() == RequestSigning::kSecretKeyBytes) {
      RequestSigning::SecretKey secret{};
      std::copy(bytes->begin(), bytes->end(), secret.begin());
      return FromSecret(secret);
    }
    // A damaged key cannot sign for the old id anyway; a new device id is the only way on.
  }
  DeviceIdentity made = Generate();
  // The identity is handed out only once it is saved, or the next run would have a different id.
  if (Status saved = store.Set(kKey, platform::EncodeBase64(made.secretKey_)); !saved)
    return Error{"cannot keep the device key: " + saved.message()};
  return made;
}

std::string DeviceIdentity::PublicKeyBase64() const { return platform::EncodeBase64(publicKey_); }

}  // namespace doodle::store::server
