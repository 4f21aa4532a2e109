#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace doodle::shell {

enum class AdKind { Banner, Interstitial, Rewarded, AppOpen };
std::string_view ToString(AdKind kind);

// What a loaded advertisement reports. Any of these may be called on any thread.
struct AdEvents {
  std::function<void(long value, std::string currency)> paid;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void(std::string error)> failedToOpen;
};

// One loaded full-screen advertisement.
class LoadedAd {
 public:
  virtual ~LoadedAd() = default;
  virtual bool CanShowAd() const = 0;
  // onReward runs once, only when a rewarded advertisement was watched to its end.
  virtual void Show(std::function<void()> onReward) = 0;
  virtual void Destroy() = 0;
  virtual std::string ResponseInfo() const = 0;
  AdEvents events;
};

// The strip at the bottom of the screen.
class BannerView {
 public:
  virtual ~BannerView() = default;
  // Exactly one of the two runs per load.
  virtual void Load(std::function<void()> loaded, std::function<void(std::string error)> failed) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual bool Visible() const = 0;
  AdEvents events;
};

// The advertising service the controllers talk to. Completions may arrive on any thread.
class AdService {
 public:
  using LoadDone = std::function<void(std::shared_ptr<LoadedAd> ad, std::optional<std::string> error)>;

  virtual ~AdService() = default;
  virtual void Initialize(std::function<void()> done) = 0;
  // The game pauses while a full-screen advertisement covers it.
  virtual void SetPauseWhileFullScreen(bool pause) = 0;
  virtual void Load(AdKind kind, const std::string& unitId, LoadDone done) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId) = 0;
};

}  // namespace doodle::shell
