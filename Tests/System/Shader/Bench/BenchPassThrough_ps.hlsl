// The reference of the shader benchmark: the standard shader's stage interface, the colour passed through.
#include "StandardShader/inc_MzStandardShader.hlsl"

float4 main(VSOutput i) : SV_Target0
{
    return i.Color;
}
