// Label text from the glyph atlas: glyphs are rasterised once and reused, lines are aligned, and
// odd input still lays out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/widgets/UIGlyphAtlas.h"
#include "engine/widgets/UITextLayout.h"
#include "engine/widgets/WidgetSystem.h"

namespace {

using engine::UITextAlign;
using engine::UITextLayout;

// Each test lays out with a fresh engine's fonts and glyphs.
class TextLayout : public ::testing::Test {
 protected:
  // The engine must stay declared above the widget system: members are initialised in declaration
  // order, and the reference below is taken from an engine that has to exist already.
  engine::Engine engine_;
  engine::WidgetSystem& widgets_ = engine_.Widgets();
};

TEST_F(TextLayout, GlyphsAreRasterisedOnceAndANewTextOfSeenGlyphsAddsNone) {
  UITextLayout layout;
  // These twelve characters cover the digits, colon and comma used by the texts below, so the
  // later builds at size 31 find their glyphs in the atlas.
  layout.Build(widgets_, "0123456789:,", 31, UITextAlign::Left);
  ASSERT_EQ(layout.Quads().size(), 12u);
  const size_t glyphs = widgets_.Glyphs().GlyphCount();
  // The longest text in the loop has 9 characters, fewer than these 12 quads, so storage that is
  // kept never has to grow and its address can be compared afterwards.
  const auto* storage = layout.Quads().data();
  for (const char* text : {"12:34", "1,234,567", "98", "00:00"}) {
    layout.Build(widgets_, text, 31, UITextAlign::Left);
    EXPECT_EQ(layout.Quads().size(), std::string(text).size()) << text;
  }
  EXPECT_EQ(widgets_.Glyphs().GlyphCount(), glyphs);
  EXPECT_EQ(layout.Quads().data(), storage) << "the quads' storage is kept";
  // Another size is another set of glyphs.
  layout.Build(widgets_, "12", 32, UITextAlign::Left);
  // Glyphs are kept per size, so the "1" and "2" already seen at 31 do not serve 32: two new ones
  // are added.
  EXPECT_EQ(widgets_.Glyphs().GlyphCount(), glyphs + 2);
}

TEST_F(TextLayout, QuadsFollowThePenAndSpacesTakeRoomWithoutAQuad) {
  UITextLayout a, ab, spaced;
  a.Build(widgets_, "A", 24, UITextAlign::Left);
  ab.Build(widgets_, "AB", 24, UITextAlign::Left);
  spaced.Build(widgets_, "A B", 24, UITextAlign::Left);
  ASSERT_EQ(ab.Quads().size(), 2u);
  ASSERT_EQ(spaced.Quads().size(), 2u);
  EXPECT_GT(ab.Width(), a.Width());
  EXPECT_GT(spaced.Width(), ab.Width());
  // The space has no quad, so index 1 is the "B" in both layouts and its shift to the right is the
  // room the space took.
  EXPECT_GT(spaced.Quads()[1].rect.x, ab.Quads()[1].rect.x);
  EXPECT_EQ(a.Height(), ab.Height());
}

TEST_F(TextLayout, LinesAreAlignedWithinTheWidestLine) {
  struct Case {
    UITextAlign align;
    float shift;  // of the short line, as a share of the difference in width
  };
  for (Case c : {Case{UITextAlign::Left, 0}, Case{UITextAlign::Center, 0.5f}, Case{UITextAlign::Right, 1}}) {
    UITextLayout one, two;
    one.Build(widgets_, "ab", 24, c.align);
    // The newline has no quad: 2 + 6 = 8. Index 2 is therefore the "a" that opens the second line,
    // the same letter as index 0, which lets their y values be compared exactly.
    two.Build(widgets_, "ab\nabcdef", 24, c.align);
    ASSERT_EQ(two.Quads().size(), 8u);
    EXPECT_EQ(two.Height(), 2 * one.Height());
    const float difference = static_cast<float>(two.Width() - one.Width());
    EXPECT_NEAR(two.Quads()[0].rect.x - one.Quads()[0].rect.x, difference * c.shift, 1.0f);
    EXPECT_EQ(two.Quads()[2].rect.y, two.Quads()[0].rect.y + static_cast<float>(one.Height()))
        << "the second line starts one line lower";
  }
}

TEST_F(TextLayout, OutlinesAreGlyphsOfTheirOwnThatSurroundTheGlyphs) {
  UITextLayout plain, outlined;
  plain.Build(widgets_, "Ab 1", 40, UITextAlign::Center);
  outlined.Build(widgets_, "Ab 1", 40, UITextAlign::Center, 3);
  EXPECT_TRUE(plain.OutlineQuads().empty());
  ASSERT_EQ(outlined.Quads().size(), 3u);
  ASSERT_EQ(outlined.OutlineQuads().size(), 3u);
  EXPECT_EQ(outlined.Width(), plain.Width()) << "an outline does not change the text's size";
  for (size_t i = 0; i < 3; ++i) {
    const engine::Rect& g = outlined.Quads()[i].rect;
    const engine::Rect& o = outlined.OutlineQuads()[i].rect;
    EXPECT_EQ(g, plain.Quads()[i].rect);
    // An outline of 3 adds 3 on all four sides: the corner moves back by 3 and both dimensions
    // grow by 6, so a 10 by 12 glyph gets a 16 by 18 outline.
    EXPECT_EQ(o.x, g.x - 3);
    EXPECT_EQ(o.y, g.y - 3);
    EXPECT_EQ(o.width, g.width + 6);
    EXPECT_EQ(o.height, g.height + 6);
  }
}

TEST_F(TextLayout, EmptyTextIsNothingAndBrokenUtf8ShowsReplacementGlyphs) {
  UITextLayout layout;
  // The layout is filled first so that the empty build has quads, a size and a page range to
  // clear.
  layout.Build(widgets_, "abc", 24, UITextAlign::Left);
  layout.Build(widgets_, "", 24, UITextAlign::Left);
  EXPECT_TRUE(layout.Quads().empty());
  EXPECT_EQ(layout.Width(), 0);
  EXPECT_EQ(layout.Height(), 0);
  EXPECT_LT(layout.LastPage(), layout.FirstPage()) << "no pages in use";

  // Six quads are "a", two bad bytes, "b", and one for each of the two bytes of the cut sequence.
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \xfe escape.
  layout.Build(widgets_, "a\xff\xfe" "b\xe2\x82", 24, UITextAlign::Left);  // two bad bytes, a cut sequence
  EXPECT_EQ(layout.Quads().size(), 6u);
  UITextLayout korean;
  korean.Build(widgets_, "\xeb\xac\xbc\xea\xb3\xa0\xea\xb8\xb0", 24, UITextAlign::Left);  // three Hangul syllables
  EXPECT_EQ(korean.Quads().size(), 3u);
  // Nine bytes make three quads, and the syllables must average more than half the text size of 24
  // in width.
  EXPECT_GT(korean.Width(), 3 * 12);
}

}  // namespace
