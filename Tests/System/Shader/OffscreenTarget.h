// A small float render target with a depth buffer on MzDirect3D's device, for the tests of the shader
// classes: binds itself with its viewport and plain states (opaque, depth LESS_EQUAL with writes, no
// culling), reads colour and depth back through staging copies and saves the colour as a PNG.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <memory>
#include <string>
#include <vector>

#include "FloatDepthTarget.h"
#include "System/Math/MzMath.h"

class MzTexture;
class MzModel;

struct TargetPixel
{
    float r, g, b, a;
};

class OffscreenTarget
{
public:
    OffscreenTarget() = default;
    // Leaves nothing of the test's bindings behind for later tests: clears the context's state and
    // releases MzDirect3D, which the next TestD3D::Ensure brings up again with its default states.
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Brings MzDirect3D up (TestD3D::Ensure) and makes the target; false when either fails.
    bool Init(UINT width, UINT height);
    // Binds the target, the depth buffer, the viewport and the plain states; clears both.
    void BindAndClear(TargetPixel color = { 0.0f, 0.0f, 0.0f, 0.0f }, float depth = 1.0f);

    bool ReadColor(std::vector<TargetPixel>& out);
    bool ReadDepth(std::vector<float>& out);
    TargetPixel Pixel(UINT x, UINT y);            // one read-back pixel (reads the whole target)
    // Saves the colour (clamped to 0..1, alpha forced opaque; targets under 128 pixels wide enlarged) to
    // <build>/Tests/<name>.png.
    bool SavePng(const std::string& name);

    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }

private:
    UINT m_width = 0;
    UINT m_height = 0;
    FloatDepthTarget m_target;
};

// A 1x1 RGBA32F texture of one colour, as an MzTexture with a shader-resource view.
std::shared_ptr<MzTexture> MakeSolidTexture(float r, float g, float b, float a);
// A width x height RGBA32F texture, rows from the top, four floats a texel.
std::shared_ptr<MzTexture> MakeTexture(UINT width, UINT height, const float* rgba);
// The texel that point sampling with wrapping picks from such a texture at (u, v).
Vector4 PointSampleWrap(UINT width, UINT height, const float* rgba, float u, float v);

// One node of a model built in code: a quad from (x0, y0) to (x1, y1) at depth z in the xy plane, with
// the given normal and vertex colour (R8G8B8A8, red in the lowest byte) for every vertex and the node's
// local matrix.
struct QuadNode
{
    float x0, y0, x1, y1, z;
    Vector3 normal;
    Matrix local;
    uint32_t materialNo;
    uint32_t color = 0xFFFFFFFFu;
};
// Adds one mesh node per entry (faces wound clockwise as seen from -z).
void AddQuadNodes(MzModel& model, const std::vector<QuadNode>& nodes);

// The folder the pictures go to: <build>/Tests (beside the test programs).
std::string PictureDir();
