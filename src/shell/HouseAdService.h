#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "shell/AdService.h"

namespace doodle::shell {

// Our own advertisements, no network: full-screen panels with a game tip and a sample character,
// a timer and a close button, and a tip strip for the banner. They load at once and never fail.
class HouseAdService : public AdService {
 public:
  static constexpr float kRewardedSeconds = 5;      // watched to the end after this long
  static constexpr float kInterstitialSeconds = 2;  // the close button appears after this long
  static constexpr int kSortOrder = 1000;           // above every scene and the loading overlay

  explicit HouseAdService(engine::Engine& engine) : engine_(engine) {}
  ~HouseAdService() override;

  void Initialize(std::function<void()> done) override;
  void SetPauseWhileFullScreen(bool pause) override { pauseWhileFullScreen_ = pause; }
  void Load(AdKind kind, const std::string& unitId, LoadDone done) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId) override;

  // The "HouseAd" scene: the advertisement being shown, drawn over everything.
  static void RegisterScene(engine::SceneManager& scenes);

  struct Showing {
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    int serial = 0;
    std::function<void()> onReward;
    AdEvents events;
  };
  // Called by a loaded house advertisement.
  bool Present(std::shared_ptr<Showing> showing);
  bool IsShowing() const;

 private:
  engine::Engine& engine_;
  bool pauseWhileFullScreen_ = false;
  int serial_ = 0;
};

}  // namespace doodle::shell
