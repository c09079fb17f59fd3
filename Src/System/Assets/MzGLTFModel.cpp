// glTF loader: tinygltf parses the file, this file converts its records into MzGLTFModel.
// Every index and byte range taken from the file is checked before it is used: a reference that
// points nowhere is treated as absent, an accessor whose bytes do not lie inside its buffer view
// and buffer is not read, and a face naming a vertex that does not exist is dropped.
#include "System/Assets/MzGLTFModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include <tiny_gltf.h>

namespace
{

// A triangle primitive while its node's mesh is assembled.
struct GLTFPrimitive
{
    std::vector<MzMeshVertex> Vertices;
    std::vector<MzMeshFace>   Faces;     // indices relative to this primitive's Vertices
    // An index into the model's material list; BuildPrimitive replaces any number outside that
    // list with 0.
    uint32_t                  MaterialNo = 0;
};

// Sorting by this puts primitives that share a material next to each other. std::sort is not
// stable, so primitives with equal materials keep no particular order.
bool SortByMaterialNo(const std::shared_ptr<GLTFPrimitive>& a, const std::shared_ptr<GLTFPrimitive>& b)
{
    return a->MaterialNo < b->MaterialNo;
}

void PrintWarning(const std::string& text)
{
    // Warnings go to standard output with a Warn: prefix, and no warning stops the load.
    std::printf("Warn: %s\n", text.c_str());
}

// A checked view of one accessor. Positions passed to ReadInt/ReadFloat count components of the
// accessor's component type (for a VEC2 accessor, element i is at positions 2i and 2i + 1). When
// the buffer view has a byte stride, elements are that many bytes apart; otherwise they are packed.
class GLTFAccessorReader
{
public:
    // This is set only when every check in the constructor passes. It points into the tinygltf
    // buffer, so the reader must not outlive the parsed model.
    const unsigned char*       Data       = nullptr;  // first byte of the first element
    const tinygltf::Model*     Model      = nullptr;
    const tinygltf::Accessor*  Accessor   = nullptr;
    const tinygltf::BufferView* BufferView = nullptr;
    const tinygltf::Buffer*    Buffer     = nullptr;

    // Each failed check records Problem and returns before Valid is set, which leaves a reader
    // whose reads all return zero.
    GLTFAccessorReader(const tinygltf::Model& model, int index)
        : Model(&model)
    {
        // A negative index and one that is too large both count as a missing accessor.
        if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
            Problem = "accessor " + std::to_string(index) + " does not exist";
            return;
        }
        Accessor = &model.accessors[index];
        const std::string name = "accessor " + std::to_string(index);
        if (Accessor->sparse.isSparse) {
            Problem = name + " is sparse, which is not supported";
            return;
        }
        const int view = Accessor->bufferView;
        if (view < 0 || static_cast<size_t>(view) >= model.bufferViews.size()) {
            Problem = name + " has no usable buffer view";
            return;
        }
        BufferView = &model.bufferViews[view];
        const int buf = BufferView->buffer;
        if (buf < 0 || static_cast<size_t>(buf) >= model.buffers.size()) {
            Problem = name + ": its buffer view names no buffer";
            return;
        }
        Buffer = &model.buffers[buf];

        ComponentSize  = ComponentSizeOf(Accessor->componentType);
        ComponentCount = ComponentCountOf(Accessor->type);
        // An unknown enum value gives a size or count of 0, and a ComponentCount of 0 would make
        // Locate divide by zero, so both stop here.
        if (ComponentSize == 0 || ComponentCount == 0) {
            Problem = name + " has an unknown component type or type";
            return;
        }
        const size_t elementSize = ComponentSize * ComponentCount;
        // A stride of 0 in the file means the elements are packed; a float VEC3 then has a stride
        // of 12.
        Stride = BufferView->byteStride != 0 ? BufferView->byteStride : elementSize;
        if (Stride < elementSize) {
            Problem = name + ": byte stride is smaller than one element";
            return;
        }

        // The view must lie inside the buffer, and every element inside the view.
        const size_t bufferSize = Buffer->data.size();
        // The length is compared against size minus offset, so a huge offset plus length cannot
        // wrap around size_t. For example, offset 10 in an 8-byte buffer fails the first test
        // before any subtraction happens.
        if (BufferView->byteOffset > bufferSize || BufferView->byteLength > bufferSize - BufferView->byteOffset) {
            Problem = name + ": buffer view lies outside its buffer";
            return;
        }
        const size_t viewSize = BufferView->byteLength;
        const size_t count    = Accessor->count;
        // The same pattern applies one level down: the accessor's offset is checked before room is
        // computed from it.
        if (Accessor->byteOffset > viewSize) {
            Problem = name + ": byte offset lies outside its buffer view";
            return;
        }
        if (count > 0) {
            const size_t room = viewSize - Accessor->byteOffset;
            // The last element starts at (count - 1) * Stride and needs elementSize bytes, and
            // dividing instead of multiplying keeps the test from overflowing. Example: with room
            // 40, a float VEC3 of 12 bytes and stride 16, (40 - 12) / 16 = 1, so at most 2
            // elements fit and the second ends at byte 28.
            if (room < elementSize || (count - 1) > (room - elementSize) / Stride) {
                Problem = name + ": elements run past the end of its buffer view";
                return;
            }
        }
        Count = count;
        // Data is formed only here, once both offsets are known to lie inside the buffer.
        Data  = Buffer->data.data() + BufferView->byteOffset + Accessor->byteOffset;
        Valid = true;
    }

    bool IsValid() const { return Valid; }
    const std::string& GetProblem() const { return Problem; }
    size_t GetCount() const { return Count; }
    int GetType() const { return Accessor ? Accessor->type : -1; }
    int GetComponentType() const { return Accessor ? Accessor->componentType : -1; }

    // Integer value of component p; components outside the accessor read as 0.
    int ReadInt(int p) const
    {
        const unsigned char* at = Locate(p);
        if (!at) {
            return 0;
        }
        // Signed types are read through their signed C types, so negative values keep their sign.
        // FLOAT has no case here and reads as 0.
        switch (Accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:           return static_cast<int8_t>(at[0]);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:  return at[0];
        case TINYGLTF_COMPONENT_TYPE_SHORT:          return Load<int16_t>(at);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return Load<uint16_t>(at);
        case TINYGLTF_COMPONENT_TYPE_INT:            return Load<int32_t>(at);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:   return static_cast<int>(Load<uint32_t>(at));
        default:                                     return 0;
        }
    }

    // Unsigned index value of component p (large 32-bit indices stay large).
    uint32_t ReadIndex(int p) const
    {
        const unsigned char* at = Locate(p);
        // UNSIGNED_INT is loaded as uint32 directly, so values above the int range never pass
        // through int. A negative signed index such as -1 becomes 4294967295, which addFace then
        // drops as out of range.
        if (at && Accessor->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            return Load<uint32_t>(at);
        }
        return static_cast<uint32_t>(ReadInt(p));
    }

    // Float value of component p, integers normalised whatever the accessor's flag says.
    float ReadFloat(int p) const
    {
        const unsigned char* at = Locate(p);
        if (!at) {
            return 0.0f;
        }
        switch (Accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            // Signed values are divided by their largest positive value and then clamped: -128 /
            // 127 is just below -1, so it becomes -1.
            return std::max(static_cast<float>(static_cast<int8_t>(at[0])) / 127.0f, -1.0f);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return static_cast<float>(at[0]) / 255.0f;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
            return std::max(static_cast<float>(Load<int16_t>(at)) / 32767.0f, -1.0f);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return static_cast<float>(Load<uint16_t>(at)) / 65535.0f;
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            // Floats are returned exactly as stored, with no clamping.
            return Load<float>(at);
        default:
            return 0.0f;
        }
    }

private:
    bool Valid = false;
    std::string Problem;
    size_t ComponentSize  = 0;
    size_t ComponentCount = 0;
    size_t Stride         = 0;
    size_t Count          = 0;

    template <typename T>
    static T Load(const unsigned char* at)
    {
        T value;
        std::memcpy(&value, at, sizeof(T));
        return value;
    }

    const unsigned char* Locate(int p) const
    {
        // Position p is split into element p / ComponentCount and component p % ComponentCount.
        // Example: for a VEC3, p = 7 gives element 2 and component 1, read at Data + 2 * Stride +
        // 1 * ComponentSize.
        if (!Valid || p < 0) {
            return nullptr;
        }
        const size_t element   = static_cast<size_t>(p) / ComponentCount;
        const size_t component = static_cast<size_t>(p) % ComponentCount;
        // A position past the last element gives null, which the readers turn into 0.
        if (element >= Count) {
            return nullptr;
        }
        return Data + element * Stride + component * ComponentSize;
    }

    static size_t ComponentSizeOf(int componentType)
    {
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:  return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:          return 4;
        default:                                     return 0;
        }
    }

    static size_t ComponentCountOf(int type)
    {
        switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2:   return 2;
        case TINYGLTF_TYPE_VEC3:   return 3;
        case TINYGLTF_TYPE_VEC4:   return 4;
        case TINYGLTF_TYPE_MAT2:   return 4;
        case TINYGLTF_TYPE_MAT3:   return 9;
        case TINYGLTF_TYPE_MAT4:   return 16;
        default:                   return 0;
        }
    }
};

// The image uri behind a texture reference; empty when any link of the chain is missing or the
// image is not an external file.
std::string TextureFileName(const tinygltf::Model& model, int textureIndex)
{
    // Embedded images have an empty uri, so they also give an empty name here.
    if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= model.textures.size()) {
        return std::string();
    }
    const int source = model.textures[textureIndex].source;
    if (source < 0 || static_cast<size_t>(source) >= model.images.size()) {
        return std::string();
    }
    return model.images[source].uri;
}

void FillMaterials(const tinygltf::Model& src, MzGLTFModel& dst)
{
    // There is always at least one entry, so material 0 exists even when the file has no
    // materials. That extra entry keeps MzGLTFMaterial's own defaults.
    dst.Materials.resize(std::max<size_t>(src.materials.size(), 1));
    for (size_t i = 0; i < src.materials.size(); ++i) {
        const tinygltf::Material& m = src.materials[i];
        MzGLTFMaterial& out = dst.Materials[i];
        const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;

        out.Name        = m.name;
        out.AlphaMode   = m.alphaMode;
        out.AlphaCutoff = static_cast<float>(m.alphaCutoff);
        out.DoubleSided = m.doubleSided;
        out.BaseColorTexture = TextureFileName(src, pbr.baseColorTexture.index);
        // A factor array of any other length is ignored, and the default value stays.
        if (pbr.baseColorFactor.size() == 4) {
            for (int c = 0; c < 4; ++c) {
                out.BaseColor[c] = static_cast<float>(pbr.baseColorFactor[c]);
            }
        }
        out.MetallicRoughnessTexture = TextureFileName(src, pbr.metallicRoughnessTexture.index);
        out.Metallic  = static_cast<float>(pbr.metallicFactor);
        out.Roughness = static_cast<float>(pbr.roughnessFactor);
        out.EmissiveTexture = TextureFileName(src, m.emissiveTexture.index);
        if (m.emissiveFactor.size() == 3) {
            for (int c = 0; c < 3; ++c) {
                out.Emissive[c] = static_cast<float>(m.emissiveFactor[c]);
            }
        }
        out.NormalTexture    = TextureFileName(src, m.normalTexture.index);
        out.OcclusionTexture = TextureFileName(src, m.occlusionTexture.index);
    }
}

using Rows = float[4][4];

void SetIdentity(Rows& m)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = (r == c) ? 1.0f : 0.0f;
        }
    }
}

// This is the product in the row-vector sense. The result is built in t first, so out may be the
// same array as a or b, as the second call in LocalTransformOf requires.
void Multiply(const Rows& a, const Rows& b, Rows& out)
{
    Rows t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            t[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
        }
    }
    std::memcpy(out, t, sizeof(Rows));
}

// Local matrix = base (matrix, or else scale) x rotation x translation, then mirrored on Z.
// Arrays too short to mean anything are ignored.
Matrix LocalTransformOf(const tinygltf::Node& node)
{
    Rows base, rot, trans;
    SetIdentity(base);
    SetIdentity(rot);
    SetIdentity(trans);

    // glTF stores matrices column by column, so placing element i at row i / 4 lays each column
    // out as a row, which is the layout these row-vector products use. A matrix replaces only the
    // scale; the rotation and translation below still apply when present.
    if (node.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i) {
            base[i / 4][i % 4] = static_cast<float>(node.matrix[i]);
        }
    } else if (node.scale.size() >= 3) {
        for (int i = 0; i < 3; ++i) {
            base[i][i] = static_cast<float>(node.scale[i]);
        }
    }
    if (node.rotation.size() >= 4) {
        const float x = static_cast<float>(node.rotation[0]);
        const float y = static_cast<float>(node.rotation[1]);
        const float z = static_cast<float>(node.rotation[2]);
        const float w = static_cast<float>(node.rotation[3]);
        // This is the rotation matrix of the quaternion in row-vector form; the quaternion is used
        // as given, without normalising it.
        rot[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
        rot[0][1] = 2.0f * x * y + 2.0f * z * w;
        rot[0][2] = 2.0f * x * z - 2.0f * y * w;
        rot[1][0] = 2.0f * x * y - 2.0f * z * w;
        rot[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
        rot[1][2] = 2.0f * y * z + 2.0f * x * w;
        rot[2][0] = 2.0f * x * z + 2.0f * y * w;
        rot[2][1] = 2.0f * y * z - 2.0f * x * w;
        rot[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    }
    if (node.translation.size() >= 3) {
        for (int i = 0; i < 3; ++i) {
            // The translation goes in the bottom row, because row vectors are multiplied on the
            // left.
            trans[3][i] = static_cast<float>(node.translation[i]);
        }
    }

    Rows m;
    // With row vectors, the scale applies first, then the rotation, then the translation.
    Multiply(base, rot, m);
    Multiply(m, trans, m);

    // Conjugation by the Z mirror.
    m[0][2] = -m[0][2];
    m[1][2] = -m[1][2];
    m[2][0] = -m[2][0];
    m[2][1] = -m[2][1];
    m[3][2] = -m[3][2];

    // The flips above compute F M F with F = diag(1, 1, -1, 1): entries with exactly one index
    // equal to 2 change sign, and m[2][2] keeps its sign. A translation of (1, 2, 5) becomes (1,
    // 2, -5), matching the negated vertex z in BuildPrimitive.
    Matrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = m[r][c];
        }
    }
    return out;
}

uint32_t PackColor(const float rgba[4])
{
    uint32_t packed = 0;
    for (int c = 0; c < 4; ++c) {
        float v = rgba[c];
        if (!(v >= 0.0f)) {  // NaN as well
            v = 0.0f;
        }
        if (v > 1.0f) {
            v = 1.0f;
        }
        // The value is truncated, not rounded, so 0.5 gives 127. Channel c lands in byte c, which
        // puts red in the lowest byte.
        const uint32_t byte = static_cast<uint32_t>(v * 255.0f);
        packed |= byte << (8 * c);
    }
    return packed;
}

// Finds the accessor of an attribute; -1 when the primitive has none.
int AttributeAccessor(const tinygltf::Primitive& prim, const char* name)
{
    const auto it = prim.attributes.find(name);
    return it == prim.attributes.end() ? -1 : it->second;
}

// Builds one triangle primitive; null when it has no usable positions or indices.
std::shared_ptr<GLTFPrimitive> BuildPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                                              size_t materialCount, const std::string& where)
{
    const int posIndex = AttributeAccessor(prim, "POSITION");
    // A primitive without POSITION has no vertices to give, so it is skipped with a warning
    // instead of failing the whole model.
    if (posIndex < 0) {
        PrintWarning(where + " has no POSITION and is skipped");
        return nullptr;
    }
    const GLTFAccessorReader pos(model, posIndex);
    if (!pos.IsValid()) {
        PrintWarning(where + " is skipped: POSITION " + pos.GetProblem());
        return nullptr;
    }
    // Positions must be float VEC3; normalised integer positions are refused.
    if (pos.GetType() != TINYGLTF_TYPE_VEC3 || pos.GetComponentType() != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        PrintWarning(where + " is skipped: POSITION is not float VEC3");
        return nullptr;
    }
    // Component positions are ints; a count beyond that range cannot be addressed.
    const size_t vertexCount = pos.GetCount();
    // Colours are read up to position 4n - 1, so n is capped at INT_MAX / 4 to keep every position
    // within int.
    if (vertexCount > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) {
        PrintWarning(where + " is skipped: too many vertices");
        return nullptr;
    }
    const int n = static_cast<int>(vertexCount);

    auto out = std::make_shared<GLTFPrimitive>();
    // No material (-1) and material 0 both give 0.
    out->MaterialNo = prim.material > 0 ? static_cast<uint32_t>(prim.material) : 0u;
    // Subsets index the material list directly, so a material that does not exist becomes the
    // first one (there always is one).
    if (out->MaterialNo >= materialCount) {
        PrintWarning(where + " names material " + std::to_string(prim.material) + ", which does not exist; material 0 is used");
        out->MaterialNo = 0;
    }
    out->Vertices.resize(vertexCount);
    for (int i = 0; i < n; ++i) {
        MzMeshVertex& v = out->Vertices[i];
        v.Pos[0] = pos.ReadFloat(3 * i);
        v.Pos[1] = pos.ReadFloat(3 * i + 1);
        // z is negated here, which is the same Z mirror that LocalTransformOf applies to node
        // matrices.
        v.Pos[2] = -pos.ReadFloat(3 * i + 2);
    }

    // An optional attribute is read only when it has the expected shape and enough elements.
    auto usable = [&](const GLTFAccessorReader& r, const char* name, bool typeOk) {
        if (!r.IsValid()) {
            PrintWarning(where + ": " + name + " ignored: " + r.GetProblem());
            return false;
        }
        if (!typeOk) {
            PrintWarning(where + ": " + name + " ignored: unexpected type");
            return false;
        }
        // An attribute with fewer elements than positions would leave some vertices unread, so the
        // whole attribute is dropped.
        if (r.GetCount() < vertexCount) {
            PrintWarning(where + ": " + name + " ignored: fewer elements than positions");
            return false;
        }
        return true;
    };

    const int normalIndex = AttributeAccessor(prim, "NORMAL");
    if (normalIndex >= 0) {
        const GLTFAccessorReader r(model, normalIndex);
        // Normals must be float VEC3; otherwise the vertices keep the values they were created
        // with.
        if (usable(r, "NORMAL", r.GetType() == TINYGLTF_TYPE_VEC3 && r.GetComponentType() == TINYGLTF_COMPONENT_TYPE_FLOAT)) {
            for (int i = 0; i < n; ++i) {
                MzMeshVertex& v = out->Vertices[i];
                v.Normal[0] = r.ReadFloat(3 * i);
                v.Normal[1] = r.ReadFloat(3 * i + 1);
                v.Normal[2] = -r.ReadFloat(3 * i + 2);
            }
        }
    }

    const int uvIndex = AttributeAccessor(prim, "TEXCOORD_0");
    if (uvIndex >= 0) {
        const GLTFAccessorReader r(model, uvIndex);
        // UVs accept any component type, and integer ones come back normalised through ReadFloat.
        if (usable(r, "TEXCOORD_0", r.GetType() == TINYGLTF_TYPE_VEC2)) {
            for (int i = 0; i < n; ++i) {
                MzMeshVertex& v = out->Vertices[i];
                v.UV[0] = r.ReadFloat(2 * i);
                v.UV[1] = r.ReadFloat(2 * i + 1);
            }
        }
    }

    const int colorIndex = AttributeAccessor(prim, "COLOR_0");
    if (colorIndex >= 0) {
        const GLTFAccessorReader r(model, colorIndex);
        const int type = r.GetType();
        // Other types leave the vertices opaque white.
        if ((type == TINYGLTF_TYPE_VEC3 || type == TINYGLTF_TYPE_VEC4) && usable(r, "COLOR_0", true)) {
            const int channels = (type == TINYGLTF_TYPE_VEC4) ? 4 : 3;
            for (int i = 0; i < n; ++i) {
                // Alpha stays at 1 when the file gives only RGB.
                float rgba[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
                for (int c = 0; c < channels; ++c) {
                    rgba[c] = r.ReadFloat(channels * i + c);
                }
                out->Vertices[i].Color = PackColor(rgba);
            }
        }
    }

    // Faces, with the second and third index exchanged for the mirrored frame. A file triangle
    // naming a vertex the primitive does not have is dropped.
    size_t dropped = 0;
    auto addFace = [&](uint32_t a, uint32_t b, uint32_t c) {
        // Indices are unsigned, so one comparison per corner catches both wrapped negative values
        // and values that are too large.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            ++dropped;
            return;
        }
        MzMeshFace f;
        f.Idx[0] = a;
        // Exchanging b and c reverses the winding, which undoes the reversal caused by the Z
        // mirror. For example, the file triangle (0, 1, 2) is stored as (0, 2, 1).
        f.Idx[1] = c;
        f.Idx[2] = b;
        out->Faces.push_back(f);
    };
    if (prim.indices >= 0) {
        const GLTFAccessorReader r(model, prim.indices);
        // Unlike a broken optional attribute, broken indices make the whole primitive be skipped.
        if (!r.IsValid()) {
            PrintWarning(where + " is skipped: indices " + r.GetProblem());
            return nullptr;
        }
        const int ct = r.GetComponentType();
        if (r.GetType() != TINYGLTF_TYPE_SCALAR ||
            (ct == TINYGLTF_COMPONENT_TYPE_FLOAT) ||
            r.GetCount() > static_cast<size_t>(std::numeric_limits<int>::max())) {
            PrintWarning(where + " is skipped: indices are not integer scalars");
            return nullptr;
        }
        // Leftover indices are ignored: 8 indices give 2 faces, and the last 2 indices go unused.
        const int faceCount = static_cast<int>(r.GetCount() / 3);
        out->Faces.reserve(faceCount);
        for (int k = 0; k < faceCount; ++k) {
            addFace(r.ReadIndex(3 * k), r.ReadIndex(3 * k + 1), r.ReadIndex(3 * k + 2));
        }
    } else {
        // Without indices the vertices form the triangles in order.
        const uint32_t faceCount = static_cast<uint32_t>(vertexCount / 3);
        out->Faces.reserve(faceCount);
        for (uint32_t k = 0; k < faceCount; ++k) {
            addFace(3 * k, 3 * k + 1, 3 * k + 2);
        }
    }
    if (dropped > 0) {
        PrintWarning(where + ": " + std::to_string(dropped) + " face(s) with vertex indices out of range dropped");
    }
    // The primitive may have no faces at all; it still becomes a subset.
    return out;
}

// Callers pass a meshIndex that has already been checked against model.meshes.
void AssembleMesh(const tinygltf::Model& model, int meshIndex, size_t materialCount, MzGLTFNode& node)
{
    const tinygltf::Mesh& mesh = model.meshes[meshIndex];
    std::vector<std::shared_ptr<GLTFPrimitive>> prims;
    for (size_t p = 0; p < mesh.primitives.size(); ++p) {
        const tinygltf::Primitive& prim = mesh.primitives[p];
        // Points, lines, strips and fans are skipped without any warning.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES) {
            continue;
        }
        const std::string where = "primitive " + std::to_string(p) + " of mesh " + std::to_string(meshIndex);
        if (auto built = BuildPrimitive(model, prim, materialCount, where)) {
            prims.push_back(std::move(built));
        }
    }
    std::sort(prims.begin(), prims.end(), SortByMaterialNo);

    // Subsets are made per primitive, not per material, so two primitives with material 2 give two
    // adjacent subsets.
    node.Subsets.resize(prims.size());
    uint32_t vertexBase = 0;
    uint32_t faceStart  = 0;
    for (size_t j = 0; j < prims.size(); ++j) {
        const GLTFPrimitive& prim = *prims[j];
        // Each primitive is appended to the node's shared arrays, so its face indices move up by
        // the number of vertices already there. Example: if A has 4 vertices and 2 faces, and B
        // has 3 vertices and 1 face (0, 2, 1), B's face becomes (4, 6, 5) and its subset starts at
        // face 2 with a count of 1.
        node.Vertices.insert(node.Vertices.end(), prim.Vertices.begin(), prim.Vertices.end());
        for (const MzMeshFace& f : prim.Faces) {
            MzMeshFace shifted;
            for (int k = 0; k < 3; ++k) {
                shifted.Idx[k] = f.Idx[k] + vertexBase;
            }
            node.Faces.push_back(shifted);
        }
        MzMeshSubset& s = node.Subsets[j];
        s.MaterialNo = prim.MaterialNo;
        s.FaceStart  = faceStart;
        s.FaceCount  = static_cast<uint32_t>(prim.Faces.size());
        faceStart  += s.FaceCount;
        vertexBase += static_cast<uint32_t>(prim.Vertices.size());
    }
}

// External images that stb_image cannot decode are kept as names only: the model's materials
// load their textures themselves and fall back to white, so an odd picture must not cost the
// whole model. Embedded images still go through the ordinary decoder and its checks. An image
// stored in a buffer view arrives as the view's bytes as the file states them, so the view is
// checked against its buffer first (userData is the model being parsed; its buffers and views
// are read before its images).
bool LoadImageKeepingExternalNames(tinygltf::Image* image, const int imageIndex, std::string* err,
                                   std::string* warn, int reqWidth, int reqHeight,
                                   const unsigned char* bytes, int size, void* userData)
{
    // Only images stored in a buffer view need this check.
    if (image->bufferView >= 0) {
        const auto* model = static_cast<const tinygltf::Model*>(userData);
        const size_t viewIndex = static_cast<size_t>(image->bufferView);
        // Each link is checked in turn, so no index is used before it is known to exist.
        bool inside = model && viewIndex < model->bufferViews.size();
        if (inside) {
            const tinygltf::BufferView& view = model->bufferViews[viewIndex];
            inside = view.buffer >= 0 && static_cast<size_t>(view.buffer) < model->buffers.size();
            if (inside) {
                const size_t bufferSize = model->buffers[view.buffer].data.size();
                // The byte length must also fit into the int size that the decoder takes.
                inside = view.byteOffset <= bufferSize && view.byteLength <= bufferSize - view.byteOffset &&
                         view.byteLength <= static_cast<size_t>(std::numeric_limits<int>::max());
            }
        }
        if (!inside) {
            if (err) {
                *err += "Image " + std::to_string(imageIndex) + ": its buffer view lies outside its buffer\n";
            }
            return false;
        }
    }
    std::string decodeErr;
    // The decoder writes into its own error string, so a failed external image leaves err
    // untouched.
    if (tinygltf::LoadImageData(image, imageIndex, &decodeErr, warn, reqWidth, reqHeight, bytes, size, nullptr)) {
        return true;
    }
    // An external image that cannot be decoded still counts as loaded, and its uri stays available
    // for the materials.
    if (!image->uri.empty()) {
        if (warn) {
            *warn += "Image " + std::to_string(imageIndex) + " (" + image->uri + ") could not be decoded; its name is kept\n";
        }
        return true;
    }
    // An embedded image that fails to decode passes its error on and reports failure to tinygltf.
    if (err) {
        *err += decodeErr;
    }
    return false;
}

}  // namespace

std::shared_ptr<MzGLTFModel> MzLoadGLTFModel(const std::string& fileName)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    // The callback receives the very model that the load call fills, so it can look at that
    // model's buffers and views.
    loader.SetImageLoader(LoadImageKeepingExternalNames, &model);
    std::string err;
    std::string warn;

    const size_t dot = fileName.rfind('.');
    // The extension is compared exactly as written: model.glb is read as binary, while model.GLB,
    // or a name without a dot, is read as ASCII.
    const std::string ext = (dot == std::string::npos) ? std::string() : fileName.substr(dot + 1);
    bool ok = false;
    if (ext == "glb") {
        std::cout << "Reading binary glTF" << std::endl;
        ok = loader.LoadBinaryFromFile(&model, &err, &warn, fileName);
    } else {
        std::cout << "Reading ASCII glTF" << std::endl;
        ok = loader.LoadASCIIFromFile(&model, &err, &warn, fileName);
    }

    // Warnings and errors are printed whether or not parsing succeeded.
    if (!warn.empty()) {
        std::printf("Warn: %s\n", warn.c_str());
    }
    if (!err.empty()) {
        std::printf("Err: %s\n", err.c_str());
    }
    if (!ok) {
        std::printf("Failed to parse glTF\n");
        std::fflush(stdout);
        return nullptr;
    }

    auto result = std::make_shared<MzGLTFModel>();
    // Materials are filled first because BuildPrimitive checks material numbers against their
    // final count.
    FillMaterials(model, *result);

    // Every file node gets an entry at its own index, whether it has a mesh or not, so the scene
    // lists and mesh lookups can index Nodes directly.
    result->Nodes.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& src = model.nodes[i];
        auto node = std::make_shared<MzGLTFNode>();
        node->Name           = src.name;
        node->NodeIndex      = static_cast<int>(i);
        node->LocalTransform = LocalTransformOf(src);
        node->IsMesh         = src.mesh >= 0;
        result->Nodes[i]     = std::move(node);
    }

    // Only the roots of the first scene are collected, and they share pointers with Nodes instead
    // of being copies.
    if (!model.scenes.empty()) {
        for (const int k : model.scenes[0].nodes) {
            if (k >= 0 && static_cast<size_t>(k) < result->Nodes.size()) {
                result->RootNodes.push_back(result->Nodes[k]);
            } else {
                PrintWarning("scene 0 lists node " + std::to_string(k) + ", which does not exist");
            }
        }
    }

    // Meshes are assembled only after all nodes exist, each into the node that names it. Two nodes
    // that name the same mesh each get their own copy of its geometry.
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const int m = model.nodes[i].mesh;
        if (m < 0) {
            continue;
        }
        if (static_cast<size_t>(m) >= model.meshes.size()) {
            PrintWarning("node " + std::to_string(i) + " names mesh " + std::to_string(m) + ", which does not exist");
            continue;
        }
        AssembleMesh(model, m, result->Materials.size(), *result->Nodes[i]);
    }
    std::fflush(stdout);
    return result;
}
