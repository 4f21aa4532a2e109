/*
 * Drives the damage popup, the hit flash and the stage shake frame by frame in a small scene and
 * reads their effect back from node rects, alpha, positions and pixels. The fixture's load
 * callback builds the nodes and stores raw pointers to them, so a test can use these once SetUp
 * has passed. Durations, amplitudes and the screen area come from the constants of the tested
 * classes, so the checks follow when those are tuned.
 */
#include "battle/HitEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/SceneTest.h"
#include "engine/ui/Image.h"
#include "sceneutil/DamagePopup.h"

namespace doodle::battle {
namespace {

using core::Const;
using sceneutil::DamagePopup;
namespace palette = engine::palette;

class HitEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes.Register("Effects", [this](engine::SceneContext& context) {
      layer = &context.root.AddChild("Layer");
      layer->SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
      shake = &context.root.AddChild("Shake").AddComponent<StageShake>();
      engine::Node& figure = context.root.AddChild("Figure");
      flash = &figure.AddComponent<HitFlash>();
      overlay = &figure.AddChild("Overlay").AddComponent<engine::ui::Image>();
      flash->SetOverlay(overlay);
    });
    ASSERT_TRUE(scenes.Load("Effects"));
  }

  // Allows half a unit of overhang on each edge to absorb rounding: with an outer x of 0, an inner
  // x of -0.5 passes and -0.6 fails.
  static bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.Right() <= outer.Right() + 0.5f &&
           inner.Bottom() <= outer.Bottom() + 0.5f;
  }

  engine::SceneTest scenes;
  // These stay null until the load callback has run. The scene's nodes own what they point to, so
  // nothing here is deleted by the fixture.
  engine::Node* layer = nullptr;
  StageShake* shake = nullptr;
  HitFlash* flash = nullptr;
  engine::ui::Image* overlay = nullptr;
};

TEST_F(HitEffectsTest, DamageNumbersStayInsideTheScreenWhereverTheyStart) {
  struct Case {
    engine::Vec2 at;
    int32_t damage;
    int pixelScale;
  };
  // The starts lie on a corner, near an edge or well outside, such as x = -200 or y = 900. The
  // numbers cover one to five digits, since a wider popup has to be pushed further in.
  const Case cases[] = {{{0, 0}, 9, DamagePopup::kPixelScale},
                        {{1280, 0}, 12345, DamagePopup::kBigPixelScale},
                        {{1275, 700}, 888, DamagePopup::kPixelScale},
                        {{-200, 360}, 4321, DamagePopup::kBigPixelScale},
                        {{640, 900}, 77, DamagePopup::kBigPixelScale}};
  for (const Case& c : cases) {
    DamagePopup::Look look;
    look.pixelScale = c.pixelScale;
    DamagePopup& popup = DamagePopup::Spawn(*layer, c.at, c.damage, look);
    // The popup removes its own node after the fall. The reference then yields null, which ends
    // the loop, whereas a plain pointer would dangle.
    const engine::NodeRef node = popup.node().Ref();
    // Settled size, then the fall until it is gone.
    while (node.Get()) {
      scenes.Step();
      // Fetched again after the step, because that step may have removed the node.
      const engine::Node* n = node.Get();
      // Frames at another scale belong to the pop and are skipped, so what has to fit is the
      // settled size.
      if (n && n->scale.x == 1) {
        EXPECT_TRUE(Inside(n->WorldRect(), DamagePopup::kSafeArea)) << c.at.x << "," << c.at.y << " " << c.damage;
      }
    }
  }
  // A word, too.
  DamagePopup& word = DamagePopup::SpawnWord(*layer, {1280, 720}, "Dodge", palette::Paper);
  // The extra 0.05 seconds take the word past its pop, so the rect is measured at the settled
  // size.
  scenes.StepSeconds(DamagePopup::kPopSeconds + 0.05);
  EXPECT_TRUE(Inside(word.node().WorldRect(), DamagePopup::kSafeArea));
}

TEST_F(HitEffectsTest, DigitsAreOutlinedInInkAndColouredByDamageType) {
  struct Case {
    Const::DamageType type;
    engine::Color fill;
  };
  for (const Case& c :
       {Case{Const::DamageType::Invalid, palette::White}, Case{Const::DamageType::Batsugun, palette::Fire},
        Case{Const::DamageType::Imaichi, palette::Sky}}) {
    const engine::PicturePtr digits = DamagePopup::DigitsPicture(10, DamagePopup::ColorOf(c.type));
    // Two 5 × 7 digits, a pixel apart, a pixel of outline around.
    ASSERT_EQ(digits->width(), 13);
    ASSERT_EQ(digits->height(), 9);
    int fill = 0;
    for (int y = 0; y < digits->height(); ++y)
      for (int x = 0; x < digits->width(); ++x) {
        const engine::Rgba8 pixel = digits->At(x, y);
        if (pixel.a == 0) continue;
        if (pixel == c.fill.ToRgba8()) {
          ++fill;
          // Every coloured pixel is walled in: nothing transparent next to it.
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) EXPECT_NE(digits->At(x + dx, y + dy).a, 0) << x << "," << y;
        } else {
          // A visible pixel is either exactly the fill or exactly ink, so a blended shade between
          // the two fails here.
          EXPECT_EQ(pixel, palette::Ink.ToRgba8());
        }
      }
    // "1" has 10 pixels, "0" 16.
    EXPECT_EQ(fill, 26);
  }
}

TEST_F(HitEffectsTest, AFlashTurnsTheFigureWhiteThenFadesAndAStrongOneLastsLonger) {
  auto picture = std::make_shared<engine::Picture>(2, 1);
  picture->Set(0, 0, {200, 10, 10, 255});
  // Half transparent, to show that whitening replaces the colour but keeps the alpha of 128. The
  // flash thus keeps the figure's outline.
  picture->Set(1, 0, {10, 10, 200, 128});
  flash->ShowPicture(picture);
  EXPECT_EQ(overlay->picture->At(0, 0), (engine::Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(overlay->picture->At(1, 0), (engine::Rgba8{255, 255, 255, 128}));
  // ShowPicture prepares the overlay but leaves it hidden until Flash is called.
  EXPECT_FALSE(overlay->node().activeSelf());

  for (bool strong : {false, true}) {
    flash->Flash(strong);
    EXPECT_TRUE(overlay->node().activeSelf());
    EXPECT_EQ(overlay->node().alpha, 1);
    const float seconds = strong ? HitFlash::kStrongSeconds : HitFlash::kSeconds;
    // The three steps add up to 0.4, 0.7 and 1.1 of the duration: still fully white, part way
    // through the fade, and over. The last one overshoots so that frame rounding can't leave the
    // overlay on.
    scenes.StepSeconds(seconds * 0.4);
    EXPECT_EQ(overlay->node().alpha, 1);
    scenes.StepSeconds(seconds * 0.3);
    EXPECT_GT(overlay->node().alpha, 0);
    EXPECT_LT(overlay->node().alpha, 1);
    scenes.StepSeconds(seconds * 0.4);
    EXPECT_FALSE(overlay->node().activeSelf());
  }
}

TEST_F(HitEffectsTest, AShakeMovesInWholeUiPixelsDiesAwayAndRepeatsExactly) {
  const auto record = [this](bool strong) {
    std::vector<engine::Vec2> offsets;
    shake->Shake(strong);
    while (shake->IsShaking()) {
      offsets.push_back(shake->node().position);
      scenes.Step();
    }
    // The loop ends before the resting position is stored, so it is added here and back() gives
    // the place where the shake stopped.
    offsets.push_back(shake->node().position);
    return offsets;
  };
  const auto weak = record(false);
  const auto strong = record(true);
  // A strong shake ran in between, so equality also shows that it left nothing behind that alters
  // the next weak one.
  EXPECT_EQ(record(false), weak);
  const auto peak = [](const std::vector<engine::Vec2>& offsets) {
    float most = 0;
    for (engine::Vec2 offset : offsets) {
      // Works for negative offsets too: fmod(-8, 4) is -0, which compares equal to 0, while 6
      // would leave 2.
      EXPECT_EQ(std::fmod(offset.x, 4.0f), 0);
      EXPECT_EQ(std::fmod(offset.y, 4.0f), 0);
      // The peak is the largest move along one axis, not the length of the offset: (4, -8) gives
      // 8.
      most = std::max({most, std::fabs(offset.x), std::fabs(offset.y)});
    }
    return most;
  };
  EXPECT_EQ(peak(weak), StageShake::kAmplitude);
  EXPECT_EQ(peak(strong), StageShake::kStrongAmplitude);
  EXPECT_GT(strong.size(), weak.size());
  EXPECT_EQ(weak.back(), (engine::Vec2{}));
  EXPECT_EQ(strong.back(), (engine::Vec2{}));

  // A plain hit in the middle of a special move's shake leaves the stronger one running.
  shake->Shake(true);
  scenes.Step();
  shake->Shake(false);
  EXPECT_EQ(shake->Amplitude(), StageShake::kStrongAmplitude);
}

}  // namespace
}  // namespace doodle::battle
