// Small glTF files made by the tests themselves: a JSON document built with nlohmann json and one
// binary buffer, written as .gltf with a side .bin file, as .gltf with the buffer inlined as a
// data URI, or as a single .glb. Also the scratch folders, the white PNG and the device fixture the
// asset tests share.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include "Support/TestD3D.h"

namespace mztest
{

using json = nlohmann::json;

// A scratch directory removed with everything in it when the object goes.
class TempDir
{
public:
    explicit TempDir(const std::string& tag)
    {
        static int serial = 0;
        Path = std::filesystem::temp_directory_path() /
               ("mz_assets_" + tag + "_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The full path of a file in the directory, as a narrow string with forward slashes.
    std::string File(const std::string& name) const { return (Path / name).generic_string(); }

    std::filesystem::path Path;
};

// Switches the working directory for one scope.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& dir) : Saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~ScopedCurrentDirectory() { std::filesystem::current_path(Saved); }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path Saved;
};

// Fixture of the tests that need the test device: they are skipped where Direct3D is not available.
class DeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestD3D::Ensure()) {
            GTEST_SKIP() << "Direct3D is not available";
        }
    }
};

inline void WriteBytes(const std::string& path, const void* data, size_t size)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

enum ComponentType : int
{
    kByte = 5120,
    kUByte = 5121,
    kShort = 5122,
    kUShort = 5123,
    kInt = 5124,
    kUInt = 5125,
    kFloat = 5126,
};

class GltfBuilder
{
public:
    json Doc;
    std::vector<uint8_t> Bin;

    GltfBuilder()
    {
        Doc["asset"] = { { "version", "2.0" } };
        Doc["scenes"] = json::array({ json{ { "nodes", json::array() } } });
        Doc["scene"] = 0;
    }

    // Appends raw bytes (4-byte aligned) and a buffer view over them; returns the view index.
    int AddView(const void* data, size_t size, size_t stride = 0)
    {
        while (Bin.size() % 4 != 0) {
            Bin.push_back(0);
        }
        const size_t offset = Bin.size();
        const uint8_t* p = static_cast<const uint8_t*>(data);
        Bin.insert(Bin.end(), p, p + size);
        json view = { { "buffer", 0 }, { "byteOffset", offset }, { "byteLength", size } };
        if (stride != 0) {
            view["byteStride"] = stride;
        }
        Doc["bufferViews"].push_back(view);
        return static_cast<int>(Doc["bufferViews"].size()) - 1;
    }

    int AddAccessor(int view, int componentType, size_t count, const char* type, size_t byteOffset = 0,
                    bool normalized = false)
    {
        json acc = { { "bufferView", view }, { "componentType", componentType }, { "count", count }, { "type", type } };
        if (byteOffset != 0) {
            acc["byteOffset"] = byteOffset;
        }
        if (normalized) {
            acc["normalized"] = true;
        }
        Doc["accessors"].push_back(acc);
        return static_cast<int>(Doc["accessors"].size()) - 1;
    }

    // A view plus a tightly packed accessor over the values.
    template <typename T>
    int Add(const std::vector<T>& values, int componentType, const char* type, size_t componentsPerElement)
    {
        const int view = AddView(values.data(), values.size() * sizeof(T));
        return AddAccessor(view, componentType, values.size() / componentsPerElement, type);
    }
    int AddVec3(const std::vector<float>& v) { return Add(v, kFloat, "VEC3", 3); }
    int AddVec2(const std::vector<float>& v) { return Add(v, kFloat, "VEC2", 2); }
    int AddIndices(const std::vector<uint32_t>& v) { return Add(v, kUInt, "SCALAR", 1); }
    int AddIndices16(const std::vector<uint16_t>& v) { return Add(v, kUShort, "SCALAR", 1); }

    // A triangle primitive record (mode 4) with POSITION and indices.
    static json Triangles(int position, int indices, int material = -2)
    {
        json p = { { "attributes", { { "POSITION", position } } }, { "mode", 4 } };
        if (indices >= 0) {
            p["indices"] = indices;
        }
        if (material != -2) {
            p["material"] = material;
        }
        return p;
    }

    int AddMesh(const json& primitives)
    {
        Doc["meshes"].push_back({ { "primitives", primitives } });
        return static_cast<int>(Doc["meshes"].size()) - 1;
    }

    int AddNode(const json& node, bool root = true)
    {
        Doc["nodes"].push_back(node);
        const int index = static_cast<int>(Doc["nodes"].size()) - 1;
        if (root) {
            Doc["scenes"][0]["nodes"].push_back(index);
        }
        return index;
    }

    int AddMaterial(const json& material)
    {
        Doc["materials"].push_back(material);
        return static_cast<int>(Doc["materials"].size()) - 1;
    }

    // .gltf with the buffer in a side file beside it.
    void WriteGltf(const std::string& path, const std::string& binName = "buffer.bin")
    {
        json doc = Doc;
        if (!Bin.empty()) {
            doc["buffers"] = json::array({ json{ { "uri", binName }, { "byteLength", Bin.size() } } });
            const std::string dir = std::filesystem::path(path).parent_path().generic_string();
            WriteBytes(dir.empty() ? binName : dir + "/" + binName, Bin.data(), Bin.size());
        }
        WriteText(path, doc.dump());
    }

    // .gltf with the buffer inlined as a base64 data URI.
    void WriteGltfEmbedded(const std::string& path)
    {
        json doc = Doc;
        if (!Bin.empty()) {
            doc["buffers"] = json::array({ json{ { "uri", "data:application/octet-stream;base64," + Base64(Bin) },
                                                 { "byteLength", Bin.size() } } });
        }
        WriteText(path, doc.dump());
    }

    // Single-file binary container: header, JSON chunk, BIN chunk.
    void WriteGlb(const std::string& path)
    {
        json doc = Doc;
        std::vector<uint8_t> bin = Bin;
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        if (!bin.empty()) {
            doc["buffers"] = json::array({ json{ { "byteLength", Bin.size() } } });
        }
        std::string text = doc.dump();
        while (text.size() % 4 != 0) {
            text.push_back(' ');
        }
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
            }
        };
        const uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size()) + (bin.empty() ? 0 : 8 + static_cast<uint32_t>(bin.size()));
        u32(0x46546C67);  // "glTF"
        u32(2);
        u32(total);
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A);  // "JSON"
        out.insert(out.end(), text.begin(), text.end());
        if (!bin.empty()) {
            u32(static_cast<uint32_t>(bin.size()));
            u32(0x004E4942);  // "BIN\0"
            out.insert(out.end(), bin.begin(), bin.end());
        }
        WriteBytes(path, out.data(), out.size());
    }

    static std::string Base64(const std::vector<uint8_t>& data)
    {
        static const char* kTable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        for (; i + 2 < data.size(); i += 3) {
            const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
            out += kTable[(v >> 18) & 63];
            out += kTable[(v >> 12) & 63];
            out += kTable[(v >> 6) & 63];
            out += kTable[v & 63];
        }
        if (i + 1 == data.size()) {
            const uint32_t v = data[i] << 16;
            out += kTable[(v >> 18) & 63];
            out += kTable[(v >> 12) & 63];
            out += "==";
        } else if (i + 2 == data.size()) {
            const uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
            out += kTable[(v >> 18) & 63];
            out += kTable[(v >> 12) & 63];
            out += kTable[(v >> 6) & 63];
            out += '=';
        }
        return out;
    }
};

// One triangle in the z = 0 plane with its indices, as a ready mesh; returns the mesh index.
inline int AddUnitTriangleMesh(GltfBuilder& b, int material = -2)
{
    const int pos = b.AddVec3({ 0, 0, 0, 1, 0, 0, 0, 1, 0 });
    const int idx = b.AddIndices({ 0, 1, 2 });
    return b.AddMesh(json::array({ GltfBuilder::Triangles(pos, idx, material) }));
}

// A minimal valid 1x1 RGBA PNG (opaque white), for textures that must decode.
inline std::vector<uint8_t> WhitePng()
{
    static const uint8_t kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
        0x89, 0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0x0F, 0x04, 0x00,
        0x09, 0xFB, 0x03, 0xFD, 0x68, 0xFA, 0x1C, 0xCC, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44,
        0xAE, 0x42, 0x60, 0x82,
    };
    return std::vector<uint8_t>(kPng, kPng + sizeof(kPng));
}

// Writes WhitePng() to `path`.
inline void WriteWhitePng(const std::string& path)
{
    const std::vector<uint8_t> png = WhitePng();
    WriteBytes(path, png.data(), png.size());
}

}  // namespace mztest
