/*
 * Tests of TPictureProp: how it takes its fields from a graphic, how it cuts a bitmap into a grid
 * of frames, how it saves the graphic in its stream form through the text format, and how it draws
 * frames. Most tests build an 8 x 2 bitmap whose halves make two 4 x 2 frames, and save and load
 * it through a TPropList. Further tests cover the buffered mode, which keeps only the stream; the
 * fast buffer with its OnPaint hook; and pictures linked to a file beside the program.
 */
#include "props/PictureProp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "picture/BmpCodec.h"
#include "picture/Graphics.h"
#include "props/LinkedFile.h"
#include "props/tests/DrawPropsSupport.h"

namespace pv::graphics {
namespace {

using namespace drawtest;

// Two frames side by side: red on the left, blue on the right, 4 x 2 pixels each.
picture::BitmapGraphic TwoFrames() {
  // Fills the whole bitmap red, then repaints columns 4 to 7 blue, so frame 0 of a two-column grid
  // is all red and frame 1 all blue.
  Bitmap b(8, 2, clRed);
  for (int y = 0; y < 2; ++y) {
    for (int x = 4; x < 8; ++x) b.SetPixel(x, y, clBlue);
  }
  return picture::BitmapGraphic(std::move(b));
}

picture::MetafileGraphic Metafile() {
  picture::MetafileGraphic m;
  m.LoadFromBytes(std::vector<uint8_t>{1, 0, 9, 0, 0, 3});
  return m;
}

struct Registered {
  // The fixture holds one of these, so the standard graphic classes are registered again before
  // every test.
  Registered() { picture::RegisterStandardGraphics(); }
};

class TPicturePropTest : public ::testing::Test {
  Registered registered_;
};

TEST_F(TPicturePropTest, TakesItsFieldsFromTheGraphicAndCutsBitmapsIntoFrames) {
  TPictureProp prop;
  const picture::BitmapGraphic frames = TwoFrames();
  // The graphic is 8 pixels wide; with two columns each frame is 8 / 2 = 4 wide and the full 2
  // high.
  prop.SetGraphic(&frames);
  EXPECT_EQ(prop.GraphicClass(), "TBitmap");
  EXPECT_EQ(prop.GraphicWidth(), 8);
  EXPECT_FALSE(prop.IsEmpty());
  prop.SetColumns(2);
  prop.SetRows(0);  // refused
  EXPECT_EQ(prop.GetRows(), 1);
  EXPECT_EQ(prop.GetFrameSize(), (TSize{4, 2}));
  // Frame 1 is the second column: x runs from 4 to 8.
  EXPECT_EQ(prop.GetFrameRect(1), (TRect{4, 0, 8, 2}));
  EXPECT_EQ(prop.GetFrameRect(2), (TRect{0, 0, 8, 2}));  // past the grid: the whole picture
  const auto frame = prop.CreateFrameBitmap(frames.GetBitmap(), 1);
  ASSERT_NE(frame, nullptr);
  // Pixel (0, 0) of frame 1 is pixel (4, 0) of the picture, from the blue half.
  EXPECT_EQ(frame->GetPixel(0, 0), 0xFF0000u);

  // A metafile has no frames; loading a bitmap afterwards keeps one column.
  const picture::MetafileGraphic metafile = Metafile();
  prop.SetGraphic(&metafile);
  EXPECT_EQ(prop.GetColumns(), 1);
  prop.SetColumns(3);
  // The column count stays 1 while a metafile is loaded, since a metafile has no frames.
  EXPECT_EQ(prop.GetColumns(), 1);
  prop.SetGraphic(&frames);
  EXPECT_EQ(prop.GetColumns(), 1);
  prop.SetGraphic(nullptr);
  EXPECT_TRUE(prop.IsEmpty());
  EXPECT_EQ(prop.GraphicClass(), "");
  EXPECT_EQ(prop.GetFrameSize(), (TSize{0, 0}));
}

TEST_F(TPicturePropTest, TheGraphicTravelsInTheStreamFormThroughTheTextFormat) {
  TPropList list;
  TPictureProp* prop = list.Create<TPictureProp>("Picture");
  EXPECT_EQ(Save(list), "");
  const picture::BitmapGraphic frames = TwoFrames();
  prop->SetGraphic(&frames);
  prop->SetColumns(2);
  const PropValue value = prop->GetPropValue("Graphic");
  ASSERT_EQ(value.GetKind(), PropValue::Kind::Bytes);
  // Byte 0 is the length of the class name (7), bytes 1 to 7 hold the name, and byte 8 is the
  // first byte of the BMP file.
  EXPECT_EQ(value.AsBytes()[0], 7);  // "TBitmap", then the BMP file
  EXPECT_EQ(value.AsBytes()[8], 'B');
  const std::string text = Save(list);
  TPropList other;
  TPictureProp* copy = other.Create<TPictureProp>("Picture");
  Load(other, text);
  EXPECT_EQ(copy->GraphicClass(), "TBitmap");
  EXPECT_EQ(copy->GetColumns(), 2);
  EXPECT_EQ(copy->GetPropValue("Graphic"), value);
  // An unknown class name in the stream throws, and the graphic loaded before stays in place.
  EXPECT_THROW(copy->SetPropValue("Graphic", PropValue::Bytes({5, 'T', 'N', 'o', 'n', 'e'})), picture::PictureError);
  EXPECT_EQ(copy->GraphicClass(), "TBitmap");
  // An empty value clears the picture.
  copy->SetPropValue("Graphic", PropValue());
  EXPECT_TRUE(copy->IsEmpty());
}

// A bitmap read back takes its bottom-left pixel's colour when no mask colour is written, so
// whatever colour the picture holds, black included, reads back as it was saved.
TEST_F(TPicturePropTest, TheMaskColourReadsBackAsSavedWhateverTheBottomLeftPixel) {
  struct Case {
    TColor corner;
    TColor mask;
  };
  // Black corners and a mask of 0 are included, so a mask colour equal to the automatic one, or
  // equal to black, must still read back exactly.
  const Case cases[] = {{clRed, 0}, {clRed, clRed}, {clRed, clBlue}, {0, 0}, {0, clBlue}};
  for (const Case& c : cases) {
    Bitmap b(4, 3, clLime);
    b.SetPixel(0, 2, c.corner);
    const picture::BitmapGraphic graphic(std::move(b));
    TPropList list;
    TPictureProp* prop = list.Create<TPictureProp>("Picture");
    prop->SetGraphic(&graphic);
    prop->SetMaskColor(c.mask);
    ASSERT_EQ(prop->GetMaskColor(), c.mask);
    const std::string text = Save(list);
    TPropList other;
    TPictureProp* copy = other.Create<TPictureProp>("Picture");
    Load(other, text);
    EXPECT_EQ(copy->GetMaskColor(), c.mask) << "corner " << c.corner << ", mask " << c.mask;
    // Saving the loaded copy must give the same text, so a load followed by a save changes
    // nothing.
    EXPECT_EQ(Save(other), text);
  }
}

TEST_F(TPicturePropTest, ABufferedPictureKeepsOnlyItsStreamAndRefusesChanges) {
  TPictureProp prop;
  const picture::BitmapGraphic frames = TwoFrames();
  prop.SetGraphic(&frames);
  prop.SetMasked(true);
  prop.SetMaskColor(clBlue);
  const PropValue before = prop.GetPropValue("Graphic");
  prop.SetBuffered(true);
  // Buffering drops the graphic object but keeps the stream value unchanged.
  EXPECT_EQ(prop.GetGraphic(), nullptr);
  EXPECT_EQ(prop.GetPropValue("Graphic"), before);
  try {
    prop.SetGraphic(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EPictureProp& e) {
    EXPECT_STREQ(e.what(), "Can't change buffered picture");
  }
  EXPECT_THROW(prop.SetLinkName("x.bmp"), EPictureProp);
  prop.SetFastBuffer(true);  // refused while buffered
  EXPECT_FALSE(prop.GetFastBuffer());
  // Drawn from a picture read back for the paint: the blue half is the mask colour.
  WhiteImage img(8, 2);
  // The fourth argument is true and the frame is -1; the blue half is left unpainted, so those
  // pixels stay white.
  prop.Draw(*img.canvas, {0, 0, 8, 2}, nullptr, true, -1);
  EXPECT_EQ(img.At(0, 0), static_cast<uint32_t>(clRed));
  EXPECT_EQ(img.At(6, 0), 0xFFFFFFu);
  // A new graphic through the value: unbuffered for it, buffered again.
  const picture::MetafileGraphic metafile = Metafile();
  picture::Picture stream;
  stream.SetGraphic(&metafile);
  prop.SetPropValue("Graphic", PropValue::Bytes(stream.SaveToStream()));
  // Setting the value is allowed while buffered, unlike SetGraphic; the property loads the new
  // stream and stays buffered.
  EXPECT_TRUE(prop.GetBuffered());
  EXPECT_EQ(prop.GraphicClass(), "TMetafile");
  prop.SetBuffered(false);
  ASSERT_NE(prop.GetGraphic(), nullptr);
  EXPECT_STREQ(prop.GetGraphic()->ClassName(), "TMetafile");
}

TEST_F(TPicturePropTest, DrawsTheFrameItIsAskedFor) {
  TPictureProp prop;
  const picture::BitmapGraphic frames = TwoFrames();
  prop.SetGraphic(&frames);
  prop.SetColumns(2);
  WhiteImage img(10, 4);
  // The 4 x 2 blue frame is stretched into the 8 x 2 rectangle starting at (1, 1), so both corners
  // (1, 1) and (8, 2) come out blue.
  prop.Draw(*img.canvas, {1, 1, 9, 3}, nullptr, false, 1);  // the blue frame stretched
  EXPECT_EQ(img.At(1, 1), static_cast<uint32_t>(clBlue));
  EXPECT_EQ(img.At(8, 2), static_cast<uint32_t>(clBlue));
  EXPECT_EQ(img.At(0, 0), 0xFFFFFFu);
  // Drawing must leave no clip region behind on the canvas.
  EXPECT_EQ(img.canvas->GetClipRgn(), std::nullopt);
}

TEST_F(TPicturePropTest, AFastBufferPaintsIntoTheTargetBufferAndCanBeTakenOver) {
  WhiteImage img(10, 4);
  TPictureProp prop;
  const picture::BitmapGraphic frames = TwoFrames();
  prop.SetGraphic(&frames);
  prop.SetFastBuffer(true);
  ASSERT_NE(prop.FastBufferObject(), nullptr);
  // Turning the fast buffer on fills it with the graphic's content straight away.
  EXPECT_TRUE(prop.FastBufferObject()->HoldsContent());
  prop.SetColumns(2);
  TAlphaBuffer target;
  ASSERT_TRUE(target.BeginDraw(img.canvas.get(), {0, 0, 10, 4}));
  prop.Draw(*target.GetCanvas(), {0, 0, 4, 2}, &target, false, 0);
  // Frame 0 goes to x 0 to 4 and frame 1 to x 4 to 8; (9, 3) is outside both and stays white.
  prop.Draw(*target.GetCanvas(), {4, 0, 8, 2}, &target, false, 1);
  target.EndDraw(0);
  EXPECT_EQ(img.At(0, 0), static_cast<uint32_t>(clRed));
  EXPECT_EQ(img.At(7, 1), static_cast<uint32_t>(clBlue));
  EXPECT_EQ(img.At(9, 3), 0xFFFFFFu);

  int calls = 0;
  // The hook paints lime itself and sets canPaint to false, so what it painted is what stays in
  // the buffer.
  prop.OnPaint = [&calls](TPictureProp&, TAlphaBuffer&, bool& canPaint, const picture::Graphic&, canvas::Canvas& c) {
    ++calls;
    c.SetBrush(Brush{BrushStyle::Solid, clLime, nullptr});
    c.FillRect({0, 0, 8, 2});
    canPaint = false;
  };
  prop.DrawToBuffer();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(prop.FastBufferObject()->Pixels().Row(0)[7], 0xFF00FF00u);
  prop.SetFastBuffer(false);
  // Turning the fast buffer off frees its object.
  EXPECT_EQ(prop.FastBufferObject(), nullptr);
}

TEST_F(TPicturePropTest, LinkedPicturesComeFromTheProgramsFolderAndAreNotStored) {
  const std::string name = "pv_picture_link_test.bmp";
  // The file is written beside the program, because a link name is looked up in that folder.
  const std::filesystem::path file = WriteBesideProgram(name, picture::WriteBmp(Bitmap(6, 3, clNavy)));
  TPropList list;
  TPictureProp* prop = list.Create<TPictureProp>("Picture");
  prop->SetLinkName(name);
  EXPECT_EQ(prop->GraphicWidth(), 6);
  // A linked picture stores only its name and mask colour, never its graphic bytes.
  EXPECT_TRUE(prop->GetPropValue("Graphic").IsEmpty());
  // The bitmap's automatic transparent colour (its bottom-left pixel, navy) and the name.
  EXPECT_EQ(Save(list), "property Picture\r\n  MaskColor = 8388608\r\n  LinkName = pv_picture_link_test.bmp\r\nend\r\n");
  prop->SetPropValue("Graphic", PropValue());  // ignored while linked
  EXPECT_EQ(prop->GraphicWidth(), 6);
  // A link to a file that does not exist leaves the picture empty.
  prop->SetLinkName("pv_no_such_picture.bmp");
  EXPECT_TRUE(prop->IsEmpty());
  prop->SetLinkName("");
  EXPECT_TRUE(prop->IsEmpty());
  // Removes the file written beside the program.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace pv::graphics
