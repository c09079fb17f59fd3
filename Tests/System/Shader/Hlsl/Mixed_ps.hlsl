// Conversions, per-component selects, packed constant-buffer members, unsigned and boolean operands and
// control flow nested inside loops, one result per g_Mode.
struct Item
{
    float3 dir;
    float w;
    float3 col;
    float scale;
};

cbuffer cbMixed : register(b0)
{
    float4 g_A;
    float4 g_B;
    int4 g_I;
    uint4 g_U;
    int g_Mode;
    float g_S;
    float2 g_T;
    float g_F;
    float3 g_V;
    bool g_Flag;
    uint g_Count;
    float2 g_MixedPad;
    Item g_Items[8];
    row_major float4x4 g_M1;
    float4x4 g_M2;
};

float Classify(float x)
{
    if (x < 0)
        return -1;
    if (x > 10)
        return 10;
    return x * 0.5;
}

float4 main(float4 pos : SV_Position) : SV_Target0
{
    float4 r = 0;
    if (g_Mode == 0)
        r = float4((int)g_A.x, (int)g_A.y, (uint)g_A.z, asfloat(asuint(g_A.w) ^ 0x80000000u));
    else if (g_Mode == 1)
        r = g_A > g_B ? g_A : g_B * 2;
    else if (g_Mode == 2)
        r = (float4)(g_A < g_B) + (float4)(g_I == 3) * 2;
    else if (g_Mode == 3)
        r = float4(saturate(g_A.xy * 2), max(g_A.zw, g_B.zw)) + float4(0, 0, min(g_A.zw, g_B.zw) * 10);
    else if (g_Mode == 4)
        r = float4(g_V * g_S, g_F + g_T.y);
    else if (g_Mode == 5)
        r = float4(g_Flag ? 1 : 2, g_U.x / g_U.y, g_U.x % g_U.y, (g_U.z >> 3) + g_Count);
    else if (g_Mode == 6)
    {
        float3 acc = 0;
        uint k = 0;
        for (; k < g_Count; ++k)
        {
            float w = g_Items[k].w;
            if (w > 0)
            {
                if (g_Items[k].scale < 0)
                    continue;
                acc += g_Items[k].col * w * g_Items[k].scale;
                if (acc.x > g_S)
                    break;
            }
            else
            {
                acc.y += dot(g_Items[k].dir, g_V);
            }
        }
        r = float4(acc, k);
    }
    else if (g_Mode == 7)
        r = float4(abs(g_I.x), sign(g_A.x), any(g_I.yz) ? 1 : 0, all(g_A > 0) ? 1 : 0);
    else if (g_Mode == 8)
        r = float4(round(g_A.x), ceil(g_A.y), trunc(g_A.z), log(g_B.x) + log2(g_B.y));
    else if (g_Mode == 9)
        r = float4(g_I) * 0.5 + float4(g_U) * 0.25;
    else if (g_Mode == 10)
    {
        for (int k = 0; k < 8; ++k)
        {
            if (g_Items[k].w == g_S)
                return float4(k, g_Items[k].col);
        }
        return float4(-1, 0, 0, 0);
    }
    else if (g_Mode == 11)
        r = float4(g_I.x * g_I.y + g_I.z, g_I.x << 2, g_I.w >> 1, min(g_I.x, g_I.w) + max(g_I.y, g_I.z));
    else if (g_Mode == 12)
        r = float4(g_A.x > 0 ? (g_A.y > 0 ? 1 : 2) : 3, Classify(g_B.x), Classify(g_B.y), Classify(g_B.z));
    else if (g_Mode == 13)
        r = mul(g_A, mul(g_M1, g_M2));
    else if (g_Mode == 14)
        r = mul(mul(g_M2, g_M1), g_B) + mul(g_A, transpose(g_M1)) * 2;
    else if (g_Mode == 15)
    {
        float3x3 rows = float3x3(g_A.xyz, g_B.xyz, g_V);
        r = float4(mul(g_T.xyy, rows), 0) + float4(mul((float3x3)g_M2, g_V), 1);
    }
    else if (g_Mode == 16)
    {
        int k = 0;
        while (k < 8 && g_Items[k].w != g_S)
            ++k;
        float both = (g_A.x > 0 && g_A.y > 0) ? 1 : 0;
        float either = (g_A.x > 0 || g_B.x > 0) ? 1 : 0;
        r = float4(both, either, !(g_A.z > 0) ? 1 : 0, k);
        if (g_Flag && g_A.w > 0)
            r.w += 10;
    }
    else if (g_Mode == 17)
    {
        // Vector components chosen by a loop counter: from the block, from a local and into a local.
        float s = 0;
        float4 v = g_B;
        for (int k = 0; k < g_I.x; ++k)
        {
            s += g_A[k] * (k + 1);
            v[k] += v[3 - k] * 10;
        }
        r = float4(s, v.x, v.y + v.z * 100, v[g_I.y]);
    }
    return r;
}
