// Describing the first frame of a WIC decoder: size, frame count, format choice and the sRGB
// detection from metadata. Wine's decoders report no sRGB metadata, so small fake decoder, frame
// and metadata-reader objects play the platform here.
#include "System/Image/WicReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Compares all sizeof(GUID) bytes with memcmp, so two GUIDs match only when every byte agrees.
bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Reference counting shared by the fakes; they live on the test's stack and must end with the
// test's own reference only.
template <class Interface>
class FakeUnknown : public Interface {
public:
    // Every query fails and sets the output to null, so code under test must use each fake only
    // through the interface it was given.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts only go up and down and never delete, because each object lives on the stack.
    // Each call returns the new count.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Starts at 1 for the owning test's reference. Fixture's destructor expects 1 again, so an
    // AddRef without a Release fails the test.
    ULONG refs = 1;
};

// A scripted metadata value: a type tag, and a number copied into the PROPVARIANT field matching
// that tag.
struct MetaValue {
    VARTYPE vt;
    unsigned value;
};

class FakeMetadataReader : public FakeUnknown<IWICMetadataQueryReader> {
public:
    // values holds the scripted answers, and asked records every requested name in order,
    // including names that were not found.
    std::map<std::wstring, MetaValue> values;
    std::vector<std::wstring> asked;

    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLocation(UINT, WCHAR*, UINT*) override { return E_NOTIMPL; }
    // An unknown name returns PROPERTYNOTFOUND without touching value. Only VT_UI1, VT_UI2 and
    // VT_UI4 carry a number; any other type keeps the contents PropVariantInit gave it.
    HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override
    {
        asked.push_back(name);
        auto it = values.find(name);
        if (it == values.end()) return WINCODEC_ERR_PROPERTYNOTFOUND;
        PropVariantInit(value);
        value->vt = it->second.vt;
        if (it->second.vt == VT_UI1) value->bVal = static_cast<BYTE>(it->second.value);
        if (it->second.vt == VT_UI2) value->uiVal = static_cast<USHORT>(it->second.value);
        if (it->second.vt == VT_UI4) value->ulVal = it->second.value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString**) override { return E_NOTIMPL; }
};

class FakeFrame : public FakeUnknown<IWICBitmapFrameDecode> {
public:
    // By default the frame is 3×2 pixels in 32bppRGBA.
    UINT width = 3;
    UINT height = 2;
    GUID format = GUID_WICPixelFormat32bppRGBA;
    HRESULT sizeResult = S_OK;
    FakeMetadataReader* reader = nullptr;
    std::vector<HRESULT> readerResults; // answers of successive metadata requests; S_OK when exhausted
    // Counts every GetMetadataQueryReader call, including failed ones.
    int readerRequests = 0;

    HRESULT STDMETHODCALLTYPE GetSize(UINT* w, UINT* h) override
    {
        if (FAILED(sizeResult)) return sizeResult;
        *w = width;
        *h = height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* f) override
    {
        *f = format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double*, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect*, UINT, UINT, BYTE*) override { return E_NOTIMPL; }
    // A scripted failure is returned first. Otherwise, a frame without a reader answers
    // UNSUPPORTEDOPERATION. On success, the reader is AddRef'd before it is handed out, so the
    // caller must Release it. Example: with readerResults {E_ACCESSDENIED, S_OK}, the first call
    // fails and the second returns the reader.
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** out) override
    {
        const HRESULT hr = readerRequests < static_cast<int>(readerResults.size()) ? readerResults[readerRequests] : S_OK;
        ++readerRequests;
        *out = nullptr;
        if (FAILED(hr)) return hr;
        if (reader == nullptr) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
        reader->AddRef();
        *out = reader;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return E_NOTIMPL; }
};

class FakeDecoder : public FakeUnknown<IWICBitmapDecoder> {
public:
    // The container defaults to PNG, so the sRGB check reads the PNG intent key unless a test sets
    // another container.
    GUID container = GUID_ContainerFormatPng;
    HRESULT containerResult = S_OK;
    UINT frames = 1;
    // Lets DescribesFirstFrame confirm that the frame count is not asked for without EveryFrame.
    int frameCountRequests = 0;

    HRESULT STDMETHODCALLTYPE QueryCapability(IStream*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(IStream*, WICDecodeOptions) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* out) override
    {
        if (FAILED(containerResult)) return containerResult;
        *out = container;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override
    {
        ++frameCountRequests;
        *count = frames;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFrame(UINT, IWICBitmapFrameDecode**) override { return E_NOTIMPL; }
};

// Key read for PNG containers; kColorSpace is read for the others, such as JPEG and TIFF in
// kSrgbCases.
const wchar_t* kPngIntent = L"/sRGB/RenderingIntent";
const wchar_t* kColorSpace = L"System.Image.ColorSpace";

// Links the frame to the reader. convertTo is seeded with a direct format so that clearing it can
// be seen. At destruction, every fake must be back to one reference.
struct Fixture {
    FakeDecoder decoder;
    FakeFrame frame;
    FakeMetadataReader reader;
    ImageInfo info = {};
    GUID convertTo = GUID_WICPixelFormat8bppAlpha;

    Fixture() { frame.reader = &reader; }
    ~Fixture()
    {
        EXPECT_EQ(reader.refs, 1u) << "metadata reader references leaked";
        EXPECT_EQ(frame.refs, 1u);
        EXPECT_EQ(decoder.refs, 1u);
    }
    // Defaults to the version-2 factory and an empty metadata callback.
    HRESULT Read(WicLoadFlags flags, bool isWic2 = true, WicMetadataCallback callback = {})
    {
        return ReadWicFrameInfo(flags, isWic2, &decoder, &frame, info, &convertTo, callback);
    }
};

// A null decoder or frame gives E_POINTER. convertTo may be null here.
TEST(WicFrameInfo, NullDecoderOrFrame)
{
    FakeDecoder decoder;
    FakeFrame frame;
    ImageInfo info = {};
    EXPECT_EQ(ReadWicFrameInfo(WicLoadFlags::None, true, nullptr, &frame, info, nullptr, {}), E_POINTER);
    EXPECT_EQ(ReadWicFrameInfo(WicLoadFlags::None, true, &decoder, nullptr, info, nullptr, {}), E_POINTER);
}

// MiscFlags and Depth are preset to nonzero values to show that they are overwritten rather than
// kept.
TEST(WicFrameInfo, DescribesFirstFrame)
{
    Fixture f;
    f.info.MiscFlags = 7;
    f.info.Depth = 9;
    f.decoder.frames = 4;
    ASSERT_EQ(f.Read(WicLoadFlags::None), S_OK);
    EXPECT_EQ(f.info.Width, 3u);
    EXPECT_EQ(f.info.Height, 2u);
    EXPECT_EQ(f.info.Depth, 1u);
    EXPECT_EQ(f.info.ArraySize, 1u);
    EXPECT_EQ(f.info.MipLevels, 1u);
    EXPECT_EQ(f.info.MiscFlags, 0u);
    EXPECT_EQ(f.info.MiscFlags2, 0u);
    EXPECT_EQ(f.info.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(f.info.Dimension, static_cast<uint32_t>(ImageDimension2D));
    EXPECT_TRUE(Same(f.convertTo, GUID_NULL));
    EXPECT_EQ(f.decoder.frameCountRequests, 0);

    // With EveryFrame, ArraySize takes the decoder's frame count of 4. Without it, ArraySize stays
    // 1 and the count is never asked for.
    ASSERT_EQ(f.Read(WicLoadFlags::EveryFrame), S_OK);
    EXPECT_EQ(f.info.ArraySize, 4u);
}

TEST(WicFrameInfo, FailuresOfTheFrame)
{
    Fixture f;
    // A GetSize failure is returned unchanged.
    f.frame.sizeResult = E_ACCESSDENIED;
    EXPECT_EQ(f.Read(WicLoadFlags::None), E_ACCESSDENIED);

    Fixture g;
    // A pixel format with no DXGI choice is reported as ERROR_NOT_SUPPORTED.
    g.frame.format = GUID_WICPixelFormat8bppY;
    EXPECT_EQ(g.Read(WicLoadFlags::None), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));

    Fixture h;
    // The same fixture is read twice: 96-bit float fails under version 1 and succeeds under
    // version 2.
    h.frame.format = GUID_WICPixelFormat96bppRGBFloat;
    EXPECT_EQ(h.Read(WicLoadFlags::None, false), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(h.Read(WicLoadFlags::None, true), S_OK);
    EXPECT_EQ(h.info.Format, DXGI_FORMAT_R32G32B32_FLOAT);

    Fixture c;
    c.decoder.containerResult = E_OUTOFMEMORY;
    // A failure from GetContainerFormat becomes the result.
    EXPECT_EQ(c.Read(WicLoadFlags::None), E_OUTOFMEMORY);
    // Without colour-space detection the container is not asked.
    EXPECT_EQ(c.Read(WicLoadFlags::SkipColourSpace), S_OK);
}

// One sRGB detection case: the container, the pixel format, the flags, a single metadata key and
// value to store, and the expected format and convertTo.
struct SrgbCase {
    const char* name;
    const GUID* container;
    const GUID* pixels;
    WicLoadFlags flags;
    const wchar_t* key; // metadata present in the file, or null
    MetaValue value;
    DXGI_FORMAT expect;
    const GUID* convertTo;
};

// PNG reads the rendering intent key, where any VT_UI1 value (0, 1 or 3) marks sRGB but VT_UI2
// does not. JPEG and TIFF read ColorSpace, where only VT_UI2 with value 1 marks sRGB. Formats with
// no sRGB twin stay linear. A converted source such as 24bppBGR gets the sRGB form of its target.
const SrgbCase kSrgbCases[] = {
    { "png_rgba_srgb", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppRGBA, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 0 }, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, &GUID_NULL },
    { "png_rgba_intent3", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppRGBA, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 3 }, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, &GUID_NULL },
    { "png_rgba_skip", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppRGBA, WicLoadFlags::SkipColourSpace,
      kPngIntent, { VT_UI1, 0 }, DXGI_FORMAT_R8G8B8A8_UNORM, &GUID_NULL },
    { "png_rgba_no_chunk", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppRGBA, WicLoadFlags::None, nullptr,
      { VT_EMPTY, 0 }, DXGI_FORMAT_R8G8B8A8_UNORM, &GUID_NULL },
    { "png_intent_wrong_type", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppRGBA, WicLoadFlags::None,
      kPngIntent, { VT_UI2, 0 }, DXGI_FORMAT_R8G8B8A8_UNORM, &GUID_NULL },
    { "png_colorspace_ignored", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppRGBA, WicLoadFlags::None,
      kColorSpace, { VT_UI2, 1 }, DXGI_FORMAT_R8G8B8A8_UNORM, &GUID_NULL },
    { "png_bgra_srgb", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 1 }, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, &GUID_NULL },
    { "png_bgra_rgb_order_srgb", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::RgbOrder,
      kPngIntent, { VT_UI1, 1 }, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, &GUID_WICPixelFormat32bppRGBA },
    { "png_bgr_srgb", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppBGR, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 0 }, DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, &GUID_NULL },
    { "png_rgb24_srgb", &GUID_ContainerFormatPng, &GUID_WICPixelFormat24bppBGR, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 0 }, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, &GUID_WICPixelFormat32bppRGBA },
    { "png_rgba16_no_twin", &GUID_ContainerFormatPng, &GUID_WICPixelFormat64bppRGBA, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 0 }, DXGI_FORMAT_R16G16B16A16_UNORM, &GUID_NULL },
    { "png_gray_no_twin", &GUID_ContainerFormatPng, &GUID_WICPixelFormat8bppGray, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 0 }, DXGI_FORMAT_R8_UNORM, &GUID_NULL },
    { "jpeg_colorspace_1", &GUID_ContainerFormatJpeg, &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::None, kColorSpace,
      { VT_UI2, 1 }, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, &GUID_NULL },
    { "jpeg_colorspace_2", &GUID_ContainerFormatJpeg, &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::None, kColorSpace,
      { VT_UI2, 2 }, DXGI_FORMAT_B8G8R8A8_UNORM, &GUID_NULL },
    { "jpeg_colorspace_ui4", &GUID_ContainerFormatJpeg, &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::None,
      kColorSpace, { VT_UI4, 1 }, DXGI_FORMAT_B8G8R8A8_UNORM, &GUID_NULL },
    { "jpeg_png_key_ignored", &GUID_ContainerFormatJpeg, &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::None, kPngIntent,
      { VT_UI1, 0 }, DXGI_FORMAT_B8G8R8A8_UNORM, &GUID_NULL },
    { "tiff_colorspace_1", &GUID_ContainerFormatTiff, &GUID_WICPixelFormat32bppRGBA, WicLoadFlags::None, kColorSpace,
      { VT_UI2, 1 }, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, &GUID_NULL },
};

// Runs DetectsFromMetadata once per kSrgbCases row.
class WicSrgbTable : public ::testing::TestWithParam<SrgbCase> {};

// Stores at most one key and reads the frame info. Unless SkipColourSpace is set, exactly one name
// must be asked, chosen by the container. With SkipColourSpace set, no reader is requested at all.
TEST_P(WicSrgbTable, DetectsFromMetadata)
{
    const SrgbCase& c = GetParam();
    Fixture f;
    f.decoder.container = *c.container;
    f.frame.format = *c.pixels;
    if (c.key != nullptr) f.reader.values[c.key] = c.value;
    ASSERT_EQ(f.Read(c.flags), S_OK);
    EXPECT_EQ(f.info.Format, c.expect);
    EXPECT_TRUE(Same(f.convertTo, *c.convertTo));
    if (HasFlag(c.flags, WicLoadFlags::SkipColourSpace)) {
        EXPECT_EQ(f.frame.readerRequests, 0);
    } else {
        ASSERT_EQ(f.reader.asked.size(), 1u);
        EXPECT_EQ(f.reader.asked[0], Same(*c.container, GUID_ContainerFormatPng) ? kPngIntent : kColorSpace);
    }
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Image, WicSrgbTable, ::testing::ValuesIn(kSrgbCases),
                         [](const ::testing::TestParamInfo<SrgbCase>& i) { return std::string(i.param.name); });

// UNSUPPORTEDOPERATION from the metadata request counts as having no metadata. The read succeeds
// and stays linear, even though the reader holds the PNG intent.
TEST(WicFrameInfo, NoMetadataSupportIsNoError)
{
    Fixture f;
    f.frame.readerResults = { WINCODEC_ERR_UNSUPPORTEDOPERATION };
    f.reader.values[kPngIntent] = { VT_UI1, 0 };
    EXPECT_EQ(f.Read(WicLoadFlags::None), S_OK);
    EXPECT_EQ(f.info.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
}

// The first reader request, for sRGB detection, fails. The second, for the callback, succeeds. The
// failure becomes the result, but the callback still gets the reader.
TEST(WicFrameInfo, OtherMetadataFailureIsTheResultButTheCallbackStillRuns)
{
    Fixture f;
    f.frame.readerResults = { E_ACCESSDENIED, S_OK };
    f.reader.values[kPngIntent] = { VT_UI1, 0 };
    int calls = 0;
    IWICMetadataQueryReader* seen = nullptr;
    EXPECT_EQ(f.Read(WicLoadFlags::None, true,
                     [&](IWICMetadataQueryReader* r) {
                         ++calls;
                         seen = r;
                     }),
              E_ACCESSDENIED);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &f.reader);
    EXPECT_EQ(f.info.Format, DXGI_FORMAT_R8G8B8A8_UNORM); // no sRGB test was made
}

// Even with SkipColourSpace, the reader is fetched for the callback. It holds 2 references during
// the call: the fixture's and the one handed out.
TEST(WicFrameInfo, CallbackGetsTheReaderAndItIsReleased)
{
    Fixture f;
    ULONG refsDuringCall = 0;
    int calls = 0;
    ASSERT_EQ(f.Read(WicLoadFlags::SkipColourSpace, true,
                     [&](IWICMetadataQueryReader* r) {
                         ++calls;
                         refsDuringCall = static_cast<FakeMetadataReader*>(r)->refs;
                     }),
              S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(refsDuringCall, 2u);
    // The fixture's destructor checks that the reader is back to one reference.
}

// With no reader, both requests get UNSUPPORTEDOPERATION. The read still succeeds, and the
// callback is not called.
TEST(WicFrameInfo, CallbackSkippedWhenNoReader)
{
    Fixture f;
    f.frame.reader = nullptr; // the frame offers no metadata
    int calls = 0;
    EXPECT_EQ(f.Read(WicLoadFlags::None, true, [&](IWICMetadataQueryReader*) { ++calls; }), S_OK);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f.frame.readerRequests, 2);
}

} // namespace
