// Pictures decoded from the sample package: alpha kept, sprite-sheet pieces
// cut with their alpha bytes, failures reported the way start-up expects.
#include "config/skin_image_win.h"

#include <gtest/gtest.h>

#include <gdiplus.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/client_config.h"
#include "config/png_pixels.h"
#include "config/startup_messages.h"
#include "platform/com_ptr.h"
#include "process_driver.h"

namespace {

// 32-bit top-down BGRA rows of a bitmap, read back through GDI.
std::vector<uint32_t> Pixels(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first, so pixel (x, y) is found at y * width + x. A
    // positive one would give the rows bottom-up and the tests would look at the wrong pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(size_t(width) * height);
    HDC screen = GetDC(nullptr);
    // Returns the number of rows copied, 0 on failure. Rows of 32-bit pixels need no padding, so
    // width * height values hold them exactly.
    int rows = GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
    // returns one. After a failure the caller still gets a vector of the full size.
    EXPECT_EQ(rows, height);
    return pixels;
}

uint8_t Alpha(uint32_t pixel) { return uint8_t(pixel >> 24); }

// Opens the sample package afresh for each test and reads its settings, so a test starts with no
// reports from another. An ASSERT that fails in SetUp keeps the test body from running.
class SkinPictures : public testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(PackagePath(L"good.exe").c_str(), std::ios::binary);
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
        ASSERT_GT(bytes->size(), 0u);
        // Set before the archive is opened, so that a failure while opening or reading is
        // collected too. Each report becomes one "caption: text" string.
        config_.SetFailureReporter([this](const char* text, const char* caption) {
            reports_.push_back(std::string(caption) + ": " + text);
        });
        // The pointer passed on shares ownership of the vector but points at its first byte, so
        // the bytes live as long as someone holds it, even after SetUp's own pointer is gone.
        ASSERT_TRUE(config_.OpenArchiveBytes(std::shared_ptr<const uint8_t>(bytes, bytes->data()), bytes->size()));
        ASSERT_TRUE(config_.LoadIni("config/cg.txt"));
        ASSERT_TRUE(config_.ReadSettings());
    }

    CClientConfig config_;
    // In the order they came. Tests check the number as well as the text, since a second report of
    // one failure would be wrong too.
    std::vector<std::string> reports_;
};

TEST_F(SkinPictures, SoftEdgedPictureKeepsItsAlpha) {
    CSkinImage image;
    ASSERT_TRUE(config_.LoadSkinImage("config/main1.png", image));
    EXPECT_EQ(image.Width(), 640);
    EXPECT_EQ(image.Height(), 420);
    auto pixels = Pixels(image.Get(), image.Width(), image.Height());
    EXPECT_EQ(Alpha(pixels[0]), 0);                       // outside the rounded panel
    // Row 210, column 320 of a picture 640 wide: index 210 * 640 + 320 = 134720.
    EXPECT_EQ(Alpha(pixels[210 * 640 + 320]), 255);       // its middle
    int soft = 0;
    // Walks the first 12 pixels of the middle row and counts those neither fully clear nor fully
    // opaque. A hard edge would give few or none; at least four are required.
    for (int x = 0; x < 12; ++x) soft += Alpha(pixels[210 * 640 + x]) > 0 && Alpha(pixels[210 * 640 + x]) < 255;
    EXPECT_GT(soft, 3) << "the shadow fades over several pixels";
}

TEST_F(SkinPictures, SpriteSheetPiecesKeepTheirPixelsAndAlpha) {
    CSkinImage sheet;
    ASSERT_TRUE(config_.LoadSkinImage("config/style.png", sheet));
    auto source = Pixels(sheet.Get(), sheet.Width(), sheet.Height());
    // The list counts from 0 and the section names from 1, hence index 8 for gamePic9.
    const GamePicItem& close = config_.GamePics()[8];  // [gamePic9], three pictures
    for (int k = 0; k < 3; ++k) {
        // Each piece is a bitmap of its own that the test must delete. PictureTop(k) gives the row
        // of the sheet where picture k starts.
        HBITMAP piece = CutBitmap(sheet.Get(), close.x, close.PictureTop(k), close.width, close.height);
        ASSERT_NE(piece, nullptr);
        BITMAP info{};
        GetObject(piece, sizeof info, &info);
        // A bitmap of fewer bits per pixel would have no room for the alpha byte compared below.
        EXPECT_EQ(info.bmBitsPixel, 32);
        auto cut = Pixels(piece, close.width, close.height);
        int transparent = 0;
        for (int y = 0; y < close.height; ++y)
            for (int x = 0; x < close.width; ++x) {
                // Pixel (x, y) of the piece lies at column close.x + x, row PictureTop(k) + y of
                // the sheet. The row is multiplied by the sheet's width, not the piece's, as the
                // sheet's rows are longer than the part cut out.
                uint32_t expected = source[size_t(close.PictureTop(k) + y) * sheet.Width() + close.x + x];
                // Stops at the first difference: a piece cut one pixel off would otherwise report
                // nearly all of its pixels.
                ASSERT_EQ(cut[size_t(y) * close.width + x], expected) << "picture " << k << " at " << x << "," << y;
                transparent += Alpha(expected) < 255;
            }
        // Makes sure the comparison says something about alpha: on a fully opaque piece, a cut
        // that set each alpha to 255 would pass as well.
        EXPECT_GT(transparent, 0) << "the rounded corners are see-through";
        DeleteObject(piece);
    }
}

// A stream over a copy of `bytes`, for the system's decoders.
ComPtr<IStream> StreamOf(const std::vector<uint8_t>& bytes) {
    // The block must be movable, as CreateStreamOnHGlobal requires, and so has to be locked to get
    // an address for the copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return {};
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    ComPtr<IStream> stream;
    // TRUE makes the stream free the block on its last release. If no stream was made, the block
    // still belongs to this function; the empty pointer then returned tells the caller of the
    // failure.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, stream.Put()))) GlobalFree(block);
    return stream;
}

// Pictures a skin tool could write that the sample's do not show: every
// row filter but "none", and a gamma chunk (which no decoder here applies).
const std::vector<uint8_t> kFilteredOpaquePng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x08, 0x02, 0x00, 0x00, 0x00, 0x3B, 0x96, 0x39, 0x91, 0x00, 0x00, 0x00,
    0x2F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xE4, 0x12, 0x91, 0x63, 0x65, 0x65, 0xFD, 0xC5, 0xCC, 0xCC,
    0x9E, 0x72, 0x82, 0x85, 0x91, 0x89, 0x99, 0x93, 0x93, 0x93, 0x9D, 0x9D, 0xFD, 0x04, 0xA3, 0x0D, 0x73, 0x54,
    0x80, 0x1B, 0x33, 0x13, 0xA3, 0x86, 0x91, 0x0D, 0x23, 0x23, 0x23, 0x00, 0x6D, 0xC9, 0x05, 0x51, 0x3E, 0x2C,
    0xB6, 0xEB, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};
const std::vector<uint8_t> kFilteredTranslucentPngWithGamma = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0x56, 0x28, 0xB5, 0xBF, 0x00, 0x00, 0x00,
    0x04, 0x67, 0x41, 0x4D, 0x41, 0x00, 0x00, 0xB1, 0x8F, 0x0B, 0xFC, 0x61, 0x05, 0x00, 0x00, 0x00, 0x2E, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x62, 0x64, 0x62, 0x66, 0x61, 0x65, 0x63, 0xE7, 0x38, 0x91, 0x62, 0x24,
    0xC9, 0xCC, 0xC9, 0xC1, 0xCE, 0xC6, 0xCA, 0xC2, 0xCC, 0x94, 0x02, 0x04, 0x2C, 0x36, 0x6E, 0x01, 0x51, 0x8C,
    0xFF, 0x19, 0x1B, 0x14, 0x9D, 0x92, 0x4F, 0x00, 0x00, 0x65, 0x15, 0x07, 0x9C, 0xCE, 0xFC, 0xDF, 0xCF, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// Every PNG of the sample, and the two above, are of the common kind the
// program reads itself (from bytes), and read to the same pixels as the
// system's decoder (from a stream) gives.
TEST_F(SkinPictures, TheProgramsOwnPngReaderGivesWhatTheSystemsDecoderGives) {
    // The name goes with each picture only to say in a failure message which one it was.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures = {
        {"every filter", kFilteredOpaquePng}, {"every filter, with alpha and gamma", kFilteredTranslucentPngWithGamma}};
    std::vector<std::string> members = {"config/style.png", "config/logo.png", "config/main1.png"};
    // Six links in three states add 18 names, such as "config/1_n.png", to the three above. With
    // the two pictures held in this file, 23 are compared.
    for (int link : {1, 2, 3, 4, 6, 7})
        for (const char* state : {"n", "d", "o"}) members.push_back("config/" + std::to_string(link) + "_" + state + ".png");
    for (const std::string& member : members) {
        std::optional<std::vector<uint8_t>> bytes = config_.ReadMember(member.c_str());
        ASSERT_TRUE(bytes) << member;
        pictures.emplace_back(member, *bytes);
    }
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t>* bytes = &picture;
        // Checked apart from Load, which also accepts a BMP in a later test: its success alone
        // would not show that ReadCommonPng can read this picture.
        EXPECT_TRUE(ReadCommonPng(bytes->data(), bytes->size())) << "read by the program itself";
        CSkinImage own, system;
        ASSERT_TRUE(own.Load(*bytes));
        ComPtr<IStream> stream = StreamOf(*bytes);
        ASSERT_TRUE(stream);
        // Loading from a stream takes the other route, so the two images come from different
        // decoders. Loading both from bytes would compare the program's reader with itself.
        ASSERT_TRUE(system.Load(stream.Get()));
        // Sizes come first and are fatal: the same pixels in rows of another width would give
        // equal lists for different pictures.
        ASSERT_EQ(own.Width(), system.Width());
        ASSERT_EQ(own.Height(), system.Height());
        EXPECT_EQ(Pixels(own.Get(), own.Width(), own.Height()), Pixels(system.Get(), system.Width(), system.Height()));
    }
}

TEST_F(SkinPictures, LauncherBackgroundIsAGdiplusBitmap) {
    Gdiplus::Bitmap* background = nullptr;
    // On success the bitmap belongs to the caller, which deletes it at the end.
    ASSERT_TRUE(config_.LoadSkinBitmap("config/main1.png", &background));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(background->GetWidth(), 640u);
    Gdiplus::Color corner, middle;
    background->GetPixel(0, 0, &corner);
    background->GetPixel(320, 210, &middle);
    EXPECT_EQ(corner.GetA(), 0);
    EXPECT_EQ(middle.GetA(), 255);
    delete background;
}

TEST_F(SkinPictures, MissingPictureIsReportedAndUndecodableIsNot) {
    CSkinImage image;
    // The name is not in the package: the load fails and makes exactly one report.
    EXPECT_FALSE(config_.LoadSkinImage("config/absent.png", image));
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], std::string(startup_text::kCaption) + ": " + startup_text::kPictureMissing);

    // This member exists but is text, so the load fails without a report. The final count shows
    // it: two reports, one for each attempt at absent.png.
    EXPECT_FALSE(config_.LoadSkinImage("config/cg.txt", image));
    EXPECT_TRUE(image.IsNull());
    Gdiplus::Bitmap* bitmap = nullptr;
    EXPECT_FALSE(config_.LoadSkinBitmap("config/absent.png", &bitmap));
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(reports_.size(), 2u);
}

// The launcher's background as the layered window is composed from it:
// each pixel premultiplied by its alpha; bytes that are no picture give none.
TEST_F(SkinPictures, DecodesPremultipliedOrNotAtAll) {
    auto bytes = config_.ReadMember("config/main1.png");
    ASSERT_TRUE(bytes);
    Gdiplus::Bitmap* reference = nullptr;  // the straight pixels
    ASSERT_TRUE(config_.LoadSkinBitmap("config/main1.png", &reference));
    // Owned from here on, so a failing ASSERT below, which leaves the test at once, does not leak
    // it.
    std::unique_ptr<Gdiplus::Bitmap> straight(reference);
    std::unique_ptr<Gdiplus::Bitmap> premultiplied(DecodePremultiplied(*bytes));
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_EQ(premultiplied->GetPixelFormat(), PixelFormat32bppPARGB);
    ASSERT_EQ(premultiplied->GetWidth(), straight->GetWidth());
    ASSERT_EQ(premultiplied->GetHeight(), straight->GetHeight());
    Gdiplus::Rect all(0, 0, int(straight->GetWidth()), int(straight->GetHeight()));
    Gdiplus::BitmapData a{}, b{};
    // Each bitmap is locked in the format its pixels are wanted in. Locking the premultiplied one
    // as plain ARGB would make GDI+ divide the alpha out again and hide what is being tested.
    ASSERT_EQ(straight->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &a), Gdiplus::Ok);
    ASSERT_EQ(premultiplied->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &b), Gdiplus::Ok);
    int wrong = 0, partlySeeThrough = 0;
    for (int y = 0; y < all.Height; ++y) {
        // Stride is the distance between rows in bytes, so it is added to a byte pointer before
        // the cast to 32-bit pixels.
        auto* in = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(a.Scan0) + y * a.Stride);
        auto* out = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(b.Scan0) + y * b.Stride);
        for (int x = 0; x < all.Width; ++x) {
            uint32_t alpha = in[x] >> 24;
            if (alpha > 0 && alpha < 255) ++partlySeeThrough;
            // Blue, green and red in turn. A channel of 200 at alpha 128 should become 200 * 128 /
            // 255 = 100 after truncation, and 99 to 101 is accepted, since a decoder may round
            // differently. Alpha itself is compared exactly below.
            for (int shift : {0, 8, 16}) {
                int expected = int(((in[x] >> shift) & 0xFF) * alpha / 255);
                if (std::abs(int((out[x] >> shift) & 0xFF) - expected) > 1) ++wrong;
            }
            if ((out[x] >> 24) != alpha) ++wrong;
        }
    }
    straight->UnlockBits(&a);
    premultiplied->UnlockBits(&b);
    // At alpha 255 premultiplied and straight pixels are equal, so an opaque picture would pass
    // even if nothing had been multiplied.
    EXPECT_GT(partlySeeThrough, 0) << "the sample's corners blend";
    // Counted over the whole picture and checked once, so a bad decode gives one failure rather
    // than thousands.
    EXPECT_EQ(wrong, 0);

    auto text = config_.ReadMember("config/cg.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(DecodePremultiplied(*text), nullptr);
    // An empty input must give null just as bytes that are no picture do.
    EXPECT_EQ(DecodePremultiplied({}), nullptr);
}

// Two pixels, red then blue, without alpha: as PNG (read by the program
// itself from bytes, by the system's PNG decoder from a stream) and as BMP
// (which that decoder declines after reading its start, so GDI+ must read
// it from the first byte again).
const std::vector<uint8_t> kOpaquePng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0x00, 0x04, 0xFF, 0x01, 0x07, 0x00, 0x01, 0xFF,
    0xE2, 0x23, 0x9E, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
const std::vector<uint8_t> kOpaqueBmp = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00,
    0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};

TEST(OpaquePictures, DecodeToTheirPixelsFullyOpaqueWhateverTheFormat) {
    const struct {
        const char* format;
        const std::vector<uint8_t>& bytes;
    } cases[] = {{"PNG", kOpaquePng}, {"BMP", kOpaqueBmp}};
    // Formats without alpha must come out with the top byte at 255. Left at 0, the pixels would
    // count as fully transparent wherever alpha is used.
    const std::vector<uint32_t> redThenBlue = {0xFFFF0000, 0xFF0000FF};  // A, R, G, B from the top byte
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        CSkinImage image;
        ASSERT_TRUE(image.Load(c.bytes));
        EXPECT_EQ(image.Width(), 2);
        EXPECT_EQ(image.Height(), 1);
        EXPECT_EQ(Pixels(image.Get(), 2, 1), redThenBlue);
        CSkinImage fromStream;
        ComPtr<IStream> stream = StreamOf(c.bytes);
        // The stream is tested first, so Load is not called without one.
        ASSERT_TRUE(stream && fromStream.Load(stream.Get()));
        EXPECT_EQ(Pixels(fromStream.Get(), 2, 1), redThenBlue);

        std::unique_ptr<Gdiplus::Bitmap> premultiplied(DecodePremultiplied(c.bytes));
        ASSERT_NE(premultiplied, nullptr);
        Gdiplus::Color left, right;
        premultiplied->GetPixel(0, 0, &left);
        premultiplied->GetPixel(1, 0, &right);
        // At alpha 255 multiplying changes nothing, so the premultiplied bitmap must give the same
        // values as the straight one.
        EXPECT_EQ(left.GetValue(), redThenBlue[0]);
        EXPECT_EQ(right.GetValue(), redThenBlue[1]);

        // Into a bitmap made beforehand: of the picture's size, not of another.
        Gdiplus::Bitmap made(2, 1, PixelFormat32bppPARGB), wider(3, 1, PixelFormat32bppPARGB);
        ASSERT_TRUE(DecodePremultipliedInto(c.bytes, made));
        made.GetPixel(0, 0, &left);
        made.GetPixel(1, 0, &right);
        EXPECT_EQ(left.GetValue(), redThenBlue[0]);
        EXPECT_EQ(right.GetValue(), redThenBlue[1]);
        EXPECT_FALSE(DecodePremultipliedInto(c.bytes, wider));
    }
    // The size is one that was accepted above, so the refusal can only come from the bytes.
    Gdiplus::Bitmap made(2, 1, PixelFormat32bppPARGB);
    EXPECT_FALSE(DecodePremultipliedInto({'n', 'o', 'n', 'e'}, made));
}

// One red pixel at half alpha: straight for the windows' bitmaps, but
// premultiplied (red halved) for the launcher's layered picture, whichever
// decoder reads it: the program itself (a skin image from bytes), the
// system's PNG decoder on a thread with COM (as every thread of the program
// that decodes), GDI+ on a thread without.
struct HalfRedPixels {
    // Each field stays 0 if its decode fails, which differs from the expected values, so a failed
    // decode shows up as a wrong pixel.
    uint32_t straight = 0;
    uint32_t straightFromStream = 0;
    uint32_t premultiplied = 0;
    uint32_t premultipliedInto = 0;
};

HalfRedPixels DecodeHalfRed() {
    const std::vector<uint8_t> halfRedPng = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xD0, 0x00, 0x00, 0x04, 0x81, 0x01, 0x80,
        0x2C, 0x55, 0xCE, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The raw premultiplied pixel of a bitmap (GetPixel would undo it).
    auto raw = [](Gdiplus::Bitmap& bitmap) {
        // Locking in the bitmap's own premultiplied format gives the stored value without
        // conversion. A failed lock gives 0, which no expected value equals.
        Gdiplus::Rect one(0, 0, 1, 1);
        Gdiplus::BitmapData data{};
        if (bitmap.LockBits(&one, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return 0u;
        uint32_t pixel = *static_cast<const uint32_t*>(data.Scan0);
        bitmap.UnlockBits(&data);
        return pixel;
    };
    // Reads the bitmap's memory directly, which needs a DIB section: for another kind of bitmap
    // there is no pointer to its bits. With a single pixel it does not matter whether rows run
    // top-down or bottom-up.
    auto firstPixel = [](const CSkinImage& image) {
        DIBSECTION section{};
        GetObjectW(image.Get(), sizeof section, &section);
        return *static_cast<const uint32_t*>(section.dsBm.bmBits);
    };
    HalfRedPixels pixels;
    CSkinImage image, fromStream;
    if (image.Load(halfRedPng)) pixels.straight = firstPixel(image);
    ComPtr<IStream> stream = StreamOf(halfRedPng);
    if (stream && fromStream.Load(stream.Get())) pixels.straightFromStream = firstPixel(fromStream);
    std::unique_ptr<Gdiplus::Bitmap> decoded(DecodePremultiplied(halfRedPng));
    if (decoded) pixels.premultiplied = raw(*decoded);
    // Must have the picture's size, here one by one, or the decode into it is refused.
    Gdiplus::Bitmap made(1, 1, PixelFormat32bppPARGB);
    if (DecodePremultipliedInto(halfRedPng, made)) pixels.premultipliedInto = raw(made);
    return pixels;
}

TEST(TranslucentPixels, AreStraightInSkinImagesAndPremultipliedForTheLayeredPictureWhicheverDecoderReadsThem) {
    HalfRedPixels withCom = DecodeHalfRed();  // this thread has COM (the test program's OLE)
    HalfRedPixels withoutCom;
    // COM is initialised per thread, and nothing here does so on the new one. The join has to come
    // before withoutCom is read, as the thread writes to it by reference.
    std::thread([&] { withoutCom = DecodeHalfRed(); }).join();
    for (const HalfRedPixels& pixels : {withCom, withoutCom}) {
        SCOPED_TRACE(&pixels == &withCom ? "system PNG decoder" : "GDI+");
        // Alpha 0x80 (128) with red left at 0xFF.
        EXPECT_EQ(pixels.straight, 0x80FF0000u);
        EXPECT_EQ(pixels.straightFromStream, 0x80FF0000u);
        // Red is multiplied by its alpha: 255 * 128 / 255 = 128, so 0x80 stands in both the alpha
        // and the red byte.
        EXPECT_EQ(pixels.premultiplied, 0x80800000u);
        EXPECT_EQ(pixels.premultipliedInto, 0x80800000u);
    }
}

// A member that is there but no picture still makes a bitmap: GDI+ tells
// by its status, which the caller examines (the start-up does).
TEST_F(SkinPictures, AMemberThatDoesNotDecodeStillMakesABitmapThatSaysSo) {
    Gdiplus::Bitmap* bitmap = nullptr;
    // LoadSkinImage returns false for this same member, while here true only says that the member
    // was found. A caller that looked at the result alone would go on with a bitmap that has no
    // pixels.
    ASSERT_TRUE(config_.LoadSkinBitmap("config/cg.txt", &bitmap));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(bitmap->GetWidth(), 0u);
    EXPECT_TRUE(reports_.empty()) << "not reported as missing";
    // The bitmap object exists even though decoding failed, so it still has to be deleted.
    delete bitmap;
}

}  // namespace
