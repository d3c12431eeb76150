/*
 * Exercises the library from a client's side. It checks that library exceptions are caught by
 * their own class, by base_exception and by std::exception with the same text; that the faces of a
 * stream cast to one object; and that the plain factories are found by dlsym. It also checks that
 * reference counting frees an object exactly once across threads, and that every reader refuses a
 * stream position outside its stream. Image round trips through BMP and WSQ use client-written
 * Image classes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vela/vela.h"

namespace {

using vela::base::BaseRefCounter;
using vela::base::InputStream;
using vela::base::MemoryStream;
using vela::base::OutputStream;
using vela::base::smart_ptr;
using vela::base::smart_ptr_cast;
namespace ex = vela::base::exceptions;

// Catches what `thrower` throws as E, as base_exception and as
// std::exception, and checks the text each time.
template <class E, class Thrower>
void ExpectCaughtThreeWays(Thrower thrower, const char* message) {
  SCOPED_TRACE(message);
  try {
    // The thrower runs once for each of the three catches, so it must throw every time it is
    // called.
    thrower();
    // Reached only when the thrower returns normally.
    ADD_FAILURE() << "nothing thrown";
  } catch (const E& e) {
    EXPECT_STREQ(e.what(), message);
  }
  try {
    thrower();
  } catch (const ex::base_exception& e) {
    EXPECT_STREQ(e.what(), message);
  }
  try {
    thrower();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(Client, ExceptionsThrownByTheLibraryAreCaughtByType) {
  ExpectCaughtThreeWays<ex::out_of_range>(
      [] { vela::base::Create_ImageSet()->Get(0); }, "Out of range");
  ExpectCaughtThreeWays<ex::invalid_argument>(
      [] { Create_IFileStream("/nonexistent/file.bmp"); }, "Invalid argument");
  ExpectCaughtThreeWays<ex::invalid_argument>(
      [] { smart_ptr<MemoryStream>()->Size(); }, "Invalid argument");
  ExpectCaughtThreeWays<ex::invalid_refcounter>(
      [] {
        struct Plain : BaseRefCounter {};
        Plain* never_held = new Plain;  // count 0
        try {
          // Releasing an object whose count is still 0 is expected to throw invalid_refcounter.
          never_held->Release();
        } catch (...) {
          // Adopting the object here and letting owner go out of scope frees it, so each of the
          // three runs leaks nothing before the rethrow.
          smart_ptr<Plain> owner(never_held);  // frees it on the way out
          throw;
        }
      },
      "Invalid reference counter state");
}

TEST(Client, EveryExceptionClassIsCaughtByType) {
  ExpectCaughtThreeWays<ex::base_exception>([] { throw ex::base_exception("text"); }, "text");
  ExpectCaughtThreeWays<ex::invalid_refcounter>([] { throw ex::invalid_refcounter(); },
                                                "Invalid reference counter state");
  ExpectCaughtThreeWays<ex::out_of_range>([] { throw ex::out_of_range(); }, "Out of range");
  ExpectCaughtThreeWays<ex::invalid_argument>([] { throw ex::invalid_argument(); },
                                              "Invalid argument");
  ExpectCaughtThreeWays<ex::not_implemented>([] { throw ex::not_implemented(); },
                                             "Not implemented");
  ExpectCaughtThreeWays<ex::not_supported>([] { throw ex::not_supported(); }, "Not supported");
  ExpectCaughtThreeWays<ex::bad_quality>([] { throw ex::bad_quality(); }, "Bad image quality");
  ExpectCaughtThreeWays<ex::math_error>([] { throw ex::math_error("ExtractFeatures"); },
                                        "ExtractFeatures");
  ExpectCaughtThreeWays<ex::incits378_error>([] { throw ex::incits378_error(); },
                                             "INCITS378 error");
  ExpectCaughtThreeWays<vela::scan::scan_exception>(
      [] { throw vela::scan::scan_exception("Open failed"); }, "Open failed");
  ExpectCaughtThreeWays<vela::scan::scan_timeout_exception>(
      [] { throw vela::scan::scan_timeout_exception("Timed out"); }, "Timed out");
  // The timeout class is also caught as its base scan_exception.
  ExpectCaughtThreeWays<vela::scan::scan_exception>(
      [] { throw vela::scan::scan_timeout_exception("Timed out"); }, "Timed out");
}

TEST(Client, MemoryStreamCastsBetweenItsTwoFaces) {
  // An empty stream; the write leaves the shared position at 3.
  smart_ptr<OutputStream> out = Create_MemoryStream(nullptr, 0);
  out->Write("abc", 3);
  smart_ptr<InputStream> in = smart_ptr_cast<InputStream>(out);
  ASSERT_FALSE(in.empty());
  // The read needs the position back at 0, because the Write moved it.
  EXPECT_EQ(in->Seek(0, vela::base::SeekOrigin::Begin), 0);
  char bytes[3];
  in->Read(bytes, 3);
  EXPECT_EQ(std::string(bytes, 3), "abc");
  smart_ptr<OutputStream> back = smart_ptr_cast<OutputStream>(in);
  // Casting back gives the very same object, not a new wrapper.
  EXPECT_EQ(back.get(), out.get());
  smart_ptr<MemoryStream> memory = smart_ptr_cast<MemoryStream>(in);
  ASSERT_FALSE(memory.empty());
  // ToBase64 encodes the whole buffer regardless of the position.
  EXPECT_STREQ(memory->ToBase64(), "YWJj");
  // One object behind all faces: one position.
  EXPECT_EQ(out->Tell(), 3);
}

TEST(Client, FileStreamHasBothFacesToo) {
  const std::string path = testing::TempDir() + "vela_client_faces.bin";
  smart_ptr<OutputStream> out = Create_OFileStream(path.c_str());
  // A file stream also offers an input face but is not a MemoryStream.
  EXPECT_FALSE(smart_ptr_cast<InputStream>(out).empty());
  EXPECT_TRUE(smart_ptr_cast<MemoryStream>(out).empty());
  // Dropping the last reference finishes the file before it is removed.
  out = nullptr;
  std::remove(path.c_str());
}

TEST(Client, PlainFactoriesAreFoundByDlsym) {
  // VELA50_LIBRARY names the shared library under test.
  void* library = dlopen(VELA50_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"Create_IFileStream", "Create_OFileStream", "Create_MemoryStream",
                           "Create_MemoryStreamFromBase64String"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  // Namespaced factories keep their decorated names.
  EXPECT_EQ(dlsym(library, "Create_ImageSet"), nullptr);
  EXPECT_NE(dlsym(library, "_ZN4vela4base15Create_ImageSetEv"), nullptr);
  EXPECT_NE(dlsym(library, "_ZN4vela6render16Create_BMP_ImageENS_4base9smart_ptrINS1_"
                           "11InputStreamEEE"),
            nullptr);

  using FromBase64 = smart_ptr<MemoryStream> (*)(const char*);
  // The cast is only sound because the type matches the declared signature of that factory.
  auto create = reinterpret_cast<FromBase64>(dlsym(library, "Create_MemoryStreamFromBase64String"));
  ASSERT_NE(create, nullptr);
  {
    smart_ptr<MemoryStream> s = create("Zm9vYmFy");
    EXPECT_EQ(s->Size(), 6);
    // Decoding and encoding again must give back the same text.
    EXPECT_STREQ(s->ToBase64(), "Zm9vYmFy");
  }
  dlclose(library);
}

class Counted : public virtual BaseRefCounter {
 public:
  // Counts its destructions into a counter that outlives it.
  explicit Counted(std::atomic<int>* destroyed) : destroyed_(destroyed) {}

 protected:
  // Protected, so only the reference count can end the object.
  ~Counted() override { destroyed_->fetch_add(1); }

 private:
  std::atomic<int>* destroyed_;
};

// Many threads copy and drop one object; whichever drops last frees it, and
// only that one.
TEST(Client, ReferenceCountingUnderThreadsDestroysExactlyOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  constexpr int kCopies = 2000;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> destroyed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    {
      smart_ptr<Counted> shared(new Counted(&destroyed));
      for (int t = 0; t < kThreads; ++t) {
        // Each thread captures its own copy by value, so the count is 9 while shared still lives.
        threads.emplace_back([mine = shared, &go]() mutable {
          while (!go.load()) std::this_thread::yield();
          std::vector<smart_ptr<Counted>> copies;
          for (int i = 0; i < kCopies; ++i) {
            copies.push_back(mine);
            // Every third copy is dropped at once, so the count rises and falls repeatedly while
            // other threads do the same.
            if (i % 3 == 0) copies.pop_back();
          }
          copies.clear();
          mine = nullptr;  // the race for the last reference
        });
      }
    }
    go = true;
    for (auto& t : threads) t.join();
    // A count of 0 would mean a leak and 2 a double free; each round checks anew.
    ASSERT_EQ(destroyed.load(), 1) << "round " << round;
  }
}

// Whatever a stream holds, a reader reads at the stream's position. Before the
// start or past the end there is nothing to read: every reader says so alike,
// however far off the position is, and never makes something out of nothing.
TEST(Client, EveryReaderRefusesAPositionOutsideItsStream) {
  const std::pair<const char*, std::function<void(smart_ptr<InputStream>)>> readers[] = {
      {"BMP image", [](smart_ptr<InputStream> s) { vela::render::Create_BMP_Image(s); }},
      {"WSQ image", [](smart_ptr<InputStream> s) { vela::render::Create_WSQ_Image(s); }},
      {"finger image data", [](smart_ptr<InputStream> s) { vela::iso::Create_FingerImageData(s); }},
      {"finger minutiae record",
       [](smart_ptr<InputStream> s) { vela::iso::Create_FingerMinutiaeRecord(s); }},
      {"template", [](smart_ptr<InputStream> s) { vela::math::Create_Template(s); }},
      {"extended template", [](smart_ptr<InputStream> s) { Create_XTemplate(s); }},
      {"INCITS 378 template", [](smart_ptr<InputStream> s) { vela::incits378::Create_Template(s); }},
  };
  const std::vector<uint8_t> bytes(100, 0);
  // Positions near both int32 limits catch any reader whose position-plus-length arithmetic wraps
  // round into the buffer.
  const int32_t positions[] = {INT32_MIN, INT32_MIN + 100, -100, -1, 101, INT32_MAX - 99, INT32_MAX};
  for (const auto& [name, read] : readers) {
    for (const int32_t position : positions) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(position));
      smart_ptr<MemoryStream> stream = Create_MemoryStream(bytes.data(), int32_t(bytes.size()));
      // SetPosition accepts positions outside the buffer, so each reader meets them as they are.
      stream->SetPosition(position);
      EXPECT_THROW(read(smart_ptr<InputStream>(stream)), ex::out_of_range);
      // A refused read leaves the position where it was.
      EXPECT_EQ(stream->Tell(), position);
    }
  }
}

TEST(Client, ImagesRoundTripThroughTheLibrary) {
  // A 3 x 2 grey image, built by a client from its own bytes.
  class ClientImage : public vela::base::Image {
   public:
    int32_t GetWidth() const override { return 3; }
    int32_t GetHeight() const override { return 2; }
    int32_t GetBitsPerPixel() const override { return 8; }
    int32_t GetXResolution() const override { return 500; }
    int32_t GetYResolution() const override { return 500; }
    // Rows of 4 bytes hold 3 pixels and a padding byte, 99.
    int32_t GetRowBytes() const override { return 4; }
    const uint8_t* GetData() const override { return data; }
    uint8_t* GetData() override { return data; }
    void ConvertTo24Bpp() override { throw ex::not_implemented(); }
    // Already 8 bits, so nothing to do.
    void ConvertTo8Bpp() override {}
    uint8_t data[8] = {1, 2, 3, 99, 4, 5, 6, 99};
  };
  smart_ptr<vela::base::ImageSet> set =
      vela::base::Create_ImageSet(smart_ptr<vela::base::Image>(new ClientImage));
  // The BMP copy is built from the client image taken back out of the set.
  smart_ptr<vela::render::BMP_Image> copy = vela::render::Create_BMP_Image(set->Get(0));
  smart_ptr<MemoryStream> file = Create_MemoryStream(nullptr, 0);
  copy->Save(file);
  // Rewinds, since Save left the position at the end.
  file->SetPosition(0);
  smart_ptr<vela::render::BMP_Image> back =
      vela::render::Create_BMP_Image(smart_ptr<InputStream>(file));
  // The image read back has 3-byte rows holding only the pixels, so the 99s are gone.
  ASSERT_EQ(back->GetRowBytes(), 3);
  EXPECT_EQ(std::vector<uint8_t>(back->GetData(), back->GetData() + 6),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(back->GetXResolution(), 500);
}

TEST(Client, WsqImagesRoundTripThroughTheLibrary) {
  // A 40 x 30 client image of smooth shading.
  class Shading : public vela::base::Image {
   public:
    Shading() {
      // Values run from 60 to 60 + 39 x 3 + 29 x 2 = 235, so none wraps in a byte.
      for (int i = 0; i < 40 * 30; ++i) data[i] = uint8_t(60 + (i % 40) * 3 + (i / 40) * 2);
    }
    int32_t GetWidth() const override { return 40; }
    int32_t GetHeight() const override { return 30; }
    int32_t GetBitsPerPixel() const override { return 8; }
    int32_t GetXResolution() const override { return 500; }
    int32_t GetYResolution() const override { return 500; }
    int32_t GetRowBytes() const override { return 40; }
    const uint8_t* GetData() const override { return data; }
    uint8_t* GetData() override { return data; }
    void ConvertTo24Bpp() override {}
    void ConvertTo8Bpp() override {}
    uint8_t data[40 * 30];
  };
  smart_ptr<Shading> source(new Shading);
  smart_ptr<vela::render::WSQ_Image> image =
      vela::render::Create_WSQ_Image(smart_ptr<vela::base::Image>(source));
  image->SetComment("client");
  // A lossy rate, which is why pixels are compared with a tolerance of 3 below.
  image->SetBitrate(2.0);
  smart_ptr<MemoryStream> file = Create_MemoryStream(nullptr, 0);
  image->Save(file);
  file->SetPosition(0);
  smart_ptr<vela::render::WSQ_Image> back =
      vela::render::Create_WSQ_Image(smart_ptr<InputStream>(file));
  EXPECT_EQ(back->GetWidth(), 40);
  EXPECT_EQ(back->GetXResolution(), 500);
  EXPECT_STREQ(back->GetComment(), "client");
  for (int i = 0; i < 40 * 30; ++i) EXPECT_NEAR(back->GetData()[i], source->data[i], 3) << i;

  // Four bytes that begin like a BMP file, not a WSQ one.
  const uint8_t notWsq[] = {'B', 'M', 0, 0};
  ExpectCaughtThreeWays<ex::base_exception>(
      [&] {
        vela::render::Create_WSQ_Image(smart_ptr<InputStream>(Create_MemoryStream(notWsq, 4)));
      },
      "Failed to get WSQ Image info!");
  // The WSQ image read back does not implement conversion to 24 bits.
  ExpectCaughtThreeWays<ex::not_implemented>([&] { back->ConvertTo24Bpp(); }, "Not implemented");
}

}  // namespace
