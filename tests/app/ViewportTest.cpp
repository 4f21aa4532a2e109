/*
 * Works out how a window size becomes a scale and a centred canvas of 1280 × 720 logical units,
 * and how points map between the two. The table-driven test builds one Viewport per row and
 * compares scale, offset and size. The mapping test uses a single window with bars on all four
 * sides, so a mistake in either offset shows up.
 */
#include "app/Viewport.h"

#include <gtest/gtest.h>

namespace doodle::app {
namespace {

// The window size goes in and the rest is expected back. Rows are filled by position, so the field
// order is part of the table.
struct ViewportCase {
  int windowWidth, windowHeight;
  float scale;
  int x, y, width, height;
};

class ViewportTest : public testing::TestWithParam<ViewportCase> {};

TEST_P(ViewportTest, FitsCentresAndLetterboxes) {
  const ViewportCase& c = GetParam();
  Viewport viewport(c.windowWidth, c.windowHeight);
  EXPECT_FLOAT_EQ(viewport.scale(), c.scale);
  EXPECT_EQ(viewport.x(), c.x);
  EXPECT_EQ(viewport.y(), c.y);
  EXPECT_EQ(viewport.width(), c.width);
  EXPECT_EQ(viewport.height(), c.height);
}

// The scale is the smaller of the two ratios, cut down to a quarter step: 800 × 450 gives 0.625,
// hence 0.5, a canvas of 640 × 360 and offsets of (800 - 640) / 2 = 80 and (450 - 360) / 2 = 45.
INSTANTIATE_TEST_SUITE_P(Windows, ViewportTest,
                         testing::Values(ViewportCase{1280, 720, 1, 0, 0, 1280, 720},
                                         ViewportCase{1920, 1080, 1.5f, 0, 0, 1920, 1080},
                                         ViewportCase{2560, 1440, 2, 0, 0, 2560, 1440},
                                         // wider than 16:9: bars left and right
                                         ViewportCase{2000, 720, 1, 360, 0, 1280, 720},
                                         // taller: bars above and below
                                         ViewportCase{1280, 1000, 1, 0, 140, 1280, 720},
                                         // 1366 × 768 snaps down to 1× rather than blur at 1.067×
                                         ViewportCase{1366, 768, 1, 43, 24, 1280, 720},
                                         ViewportCase{800, 450, 0.5f, 80, 45, 640, 360},
                                         // too small for a quarter step: exact fit
                                         ViewportCase{256, 144, 0.2f, 0, 0, 256, 144},
                                         // minimised: identity, no division by zero
                                         ViewportCase{0, 0, 1, 0, 0, 1280, 720}));

TEST(ViewportMapping, WindowAndLogicalRoundTrip) {
  Viewport viewport(2000, 1200);  // scale 1.5, canvas 1920 × 1080 at (40, 60)
  ASSERT_FLOAT_EQ(viewport.scale(), 1.5f);
  LogicalPoint centre = viewport.WindowToLogical(40 + 960, 60 + 540);
  EXPECT_FLOAT_EQ(centre.x, 640);
  EXPECT_FLOAT_EQ(centre.y, 360);
  LogicalPoint corner = viewport.WindowToLogical(40, 60);
  EXPECT_FLOAT_EQ(corner.x, 0);
  EXPECT_FLOAT_EQ(corner.y, 0);
  // Scale first, then offset: 40 + 100 × 1.5 = 190 and 60 + 200 × 1.5 = 360.
  LogicalPoint back = viewport.LogicalToWindow(100, 200);
  EXPECT_FLOAT_EQ(back.x, 190);
  EXPECT_FLOAT_EQ(back.y, 360);
  EXPECT_TRUE(viewport.InsideCanvas(centre));
  // Points in the bars still map, but to values outside the canvas: here x is (10 - 40) / 1.5 =
  // -20.
  EXPECT_FALSE(viewport.InsideCanvas(viewport.WindowToLogical(10, 600)));     // in the left bar
  EXPECT_FALSE(viewport.InsideCanvas(viewport.WindowToLogical(1000, 1190)));  // in the bottom bar
}

}  // namespace
}  // namespace doodle::app
