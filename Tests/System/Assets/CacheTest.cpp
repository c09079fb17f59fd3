// Model and texture caches: one object per exact path, failed loads cached and never retried,
// the number font loaded by the texture cache's constructor, and the texture cache's release.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GltfFixture.h"
#include "Support/TestD3D.h"
#include "System/Assets/ModelManager.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Assets/TextureManager.h"

using mztest::GltfBuilder;
using mztest::ScopedCurrentDirectory;
using mztest::TempDir;
using mztest::WriteWhitePng;

namespace
{

// Adds nothing to mztest::DeviceTest; it only gives these tests their own suite name.
class CacheTest : public mztest::DeviceTest
{
};

// One node whose mesh is the unit triangle, so a load that worked shows exactly one node and a
// failed load shows none.
void WriteModel(const std::string& path)
{
    GltfBuilder b;
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b) } });
    b.WriteGlb(path);
}

}  // namespace

TEST_F(CacheTest, ModelsAreLoadedOncePerExactPath)
{
    TempDir dir("model_cache");
    WriteModel(dir.File("m.glb"));
    ModelManager cache;
    // stdout is captured because a glTF load prints a line, and that exact text tells a real file
    // read apart from a cache hit.
    testing::internal::CaptureStdout();
    MzModel* first = cache.GetModel(dir.File("m.glb"));
    const std::string firstOut = testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Nodes.size(), 1u);
    EXPECT_EQ(firstOut, "Reading binary glTF\n");

    // A second request touches no file: nothing is printed, even after the file is gone.
    std::filesystem::remove(dir.File("m.glb"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(cache.GetModel(dir.File("m.glb")), first);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Another spelling of the same file is another entry with its own load.
    WriteModel(dir.File("m.glb"));
    std::string other = dir.File("m.glb");
    // size() - 5 is the first character of the file name: the last five characters of ".../m.glb"
    // are "m.glb", so 'm' becomes 'M'.
    other.replace(other.size() - 5, 1, "M");  // ".../M.glb": the same file on Windows
    testing::internal::CaptureStdout();
    MzModel* second = cache.GetModel(other);
    // The captured text is thrown away; the capture only has to be ended.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Nodes.size(), 1u);
    // Two entries show that the cache keys on the exact string, not on the file the string names.
    EXPECT_EQ(cache.models.size(), 2u);
}

TEST_F(CacheTest, FailedModelStaysCachedAndIsNotRetried)
{
    TempDir dir("model_fail");
    ModelManager cache;
    testing::internal::CaptureStdout();
    // The file does not exist yet, but GetModel still returns an entry rather than null: an empty
    // model with no nodes or materials.
    MzModel* missing = cache.GetModel(dir.File("late.glb"));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->Nodes.empty());
    EXPECT_TRUE(missing->Materials.empty());

    // Writing the file only after the failed load proves that the cached failure is reused and the
    // file is not read again.
    WriteModel(dir.File("late.glb"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(cache.GetModel(dir.File("late.glb")), missing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(missing->Nodes.empty());
}

TEST_F(CacheTest, TexturesAreLoadedOncePerExactPathAndFailuresStay)
{
    TempDir dir("texture_cache");
    WriteWhitePng(dir.File("a.png"));
    TextureManager cache;
    MzTexture* a = cache.GetTexture(dir.File("a.png"));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->SRView, nullptr);
    EXPECT_EQ(cache.GetTexture(dir.File("a.png")), a);

    // A missing texture also gives a cached entry, with no view and a width of zero.
    MzTexture* late = cache.GetTexture(dir.File("late.png"));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->SRView, nullptr);
    EXPECT_EQ(late->Desc.Width, 0u);
    WriteWhitePng(dir.File("late.png"));
    EXPECT_EQ(cache.GetTexture(dir.File("late.png")), late);
    EXPECT_EQ(late->SRView, nullptr);  // never retried

    std::string other = dir.File("a.png");
    // The same first-letter swap as in the model test: "a.png" becomes "A.png".
    other.replace(other.size() - 5, 1, "A");
    MzTexture* upper = cache.GetTexture(other);
    EXPECT_NE(upper, a);
    EXPECT_NE(upper->SRView, nullptr);
}

TEST_F(CacheTest, NumberFontIsPreloaded)
{
    TempDir dir("font");
    WriteWhitePng(dir.File(TextureManager::kNumberFontPath));
    // The font path is relative, so the constructor finds it through the current directory, which
    // is set here to the temporary folder.
    ScopedCurrentDirectory cd(dir.Path);
    TextureManager cache;
    ASSERT_NE(cache.numberTex, nullptr);
    EXPECT_NE(cache.numberTex->SRView, nullptr);
    // The font is the only entry the constructor adds, and asking for it by path afterwards adds
    // no second entry.
    EXPECT_EQ(cache.textures.size(), 1u);
    EXPECT_EQ(cache.GetTexture(TextureManager::kNumberFontPath), cache.numberTex);
    EXPECT_EQ(cache.textures.size(), 1u);
}

TEST_F(CacheTest, MissingNumberFontIsStillAnEntry)
{
    TempDir dir("nofont");
    // Without the font file, the constructor still caches an entry for it, but the entry has no
    // view.
    ScopedCurrentDirectory cd(dir.Path);
    TextureManager cache;
    ASSERT_NE(cache.numberTex, nullptr);
    EXPECT_EQ(cache.numberTex->SRView, nullptr);
    EXPECT_EQ(cache.GetTexture(TextureManager::kNumberFontPath), cache.numberTex);
}

TEST_F(CacheTest, ReleaseFreesEveryTextureAndForgetsTheNumberFont)
{
    TempDir dir("release");
    WriteWhitePng(dir.File(TextureManager::kNumberFontPath));
    ScopedCurrentDirectory cd(dir.Path);
    TextureManager cache;
    ASSERT_NE(cache.numberTex, nullptr);
    ID3D11ShaderResourceView* font = cache.numberTex->SRView;
    ASSERT_NE(font, nullptr);
    // The extra reference lets the test count what is left: once the cache has let go of its own
    // reference, this Release must return 0.
    font->AddRef();   // our own reference

    cache.Release();
    EXPECT_TRUE(cache.textures.empty());
    EXPECT_EQ(cache.numberTex, nullptr);
    EXPECT_EQ(font->Release(), 0u) << "the cache still holds the font's view";
    cache.Release();   // a second call finds nothing to do
    EXPECT_TRUE(cache.textures.empty());
}

TEST_F(CacheTest, SingletonsAreOneObjectEach)
{
    EXPECT_EQ(&ModelManager::GetInstance(), &ModelManager::GetInstance());
    EXPECT_EQ(&TextureManager::GetInstance(), &TextureManager::GetInstance());
    // The program-wide cache has run its constructor, so it holds a font entry whether or not the
    // file exists.
    EXPECT_NE(TextureManager::GetInstance().numberTex, nullptr);
}
