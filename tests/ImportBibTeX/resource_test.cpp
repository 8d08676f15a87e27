// Tests of the author picture's resource bundle, which the plug-in registers while loaded.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <cstdlib>
#include <string>

namespace {

const char kPicture[] = ":/bibtex/author.png";
const std::string kPlugin = std::string(ZB_PLUGIN_DIR) + "/libImportBibTeX.so";

unsigned bigEndian(const QByteArray& b, int at) {
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// A PNG of 128x128 pixels with 8-bit RGBA samples, judged by its header.
void expectPicture() {
  QFile file(kPicture);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray png = file.readAll();
  ASSERT_GT(png.size(), 33);
  EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
  EXPECT_EQ(bigEndian(png, 16), 128u);
  EXPECT_EQ(bigEndian(png, 20), 128u);
  EXPECT_EQ(static_cast<int>(png[24]), 8);
  EXPECT_EQ(static_cast<int>(png[25]), 6);
}

TEST(ImportBibTeXResourceTest, PictureIsThereWhileTheLibraryIsLoaded) {
  EXPECT_FALSE(QFile::exists(kPicture));
  void* library = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  expectPicture();

  // The exported pair unregisters and registers the bundle on demand.
  using Function = int (*)();
  auto cleanup = reinterpret_cast<Function>(dlsym(library, "_Z30qCleanupResources_ImportBibTeXv"));
  auto init = reinterpret_cast<Function>(dlsym(library, "_Z27qInitResources_ImportBibTeXv"));
  ASSERT_NE(cleanup, nullptr);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(cleanup(), 1);
  EXPECT_FALSE(QFile::exists(kPicture));
  EXPECT_EQ(init(), 1);
  expectPicture();
  // Left loaded: the host's registry keeps the module's factory until the process ends.
}

TEST(ImportBibTeXResourceTest, PictureIsGoneAfterUnloading) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a fresh child process, so that this load is the only one and really unloads.
  EXPECT_EXIT(
      {
        void* library = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr || !QFile::exists(kPicture)) std::_Exit(2);
        dlclose(library);
        if (dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr) std::_Exit(3);
        std::_Exit(QFile::exists(kPicture) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
