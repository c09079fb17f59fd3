// Assorted operations, one result per g_Mode, on the operands of cbOps.
cbuffer cbOps : register(b0)
{
    float4 g_A;
    float4 g_B;
    int4 g_I;
    int g_Mode;
    float3 g_OpsPad;
    float4x4 g_ColumnMajor;
};

float4 main(float4 pos : SV_Position) : SV_Target0
{
    float4 r = 0;
    if (g_Mode == 0)
        r = float4(g_I.x % g_I.y, g_I.z % g_I.w, g_I.x / g_I.y, g_I.z / g_I.w);
    else if (g_Mode == 1)
        r = fmod(g_A, g_B);
    else if (g_Mode == 2)
        r = float4(g_A.x > g_B.x ? g_A.y : g_B.y, floor(g_A.z), frac(g_A.w), sqrt(abs(g_B.z)));
    else if (g_Mode == 3)
        r = float4(sin(g_A.x), cos(g_A.y), rsqrt(g_B.w), exp(g_B.x));
    else if (g_Mode == 4)
    {
        // A loop with a break and a continue, counting in integers.
        int n = 0;
        float acc = 0;
        for (int k = 0; k < 64; ++k)
        {
            if (k == g_I.x)
                break;
            if ((k & 1) != 0)
                continue;
            acc += g_A.x * k;
            n += 1;
        }
        r = float4(acc, n, max(g_A.y, g_B.y), min(g_A.z, g_B.z));
    }
    else if (g_Mode == 5)
        r = float4(cross(g_A.xyz, g_B.xyz), dot(g_A, g_B));
    else if (g_Mode == 6)
        r = float4(clamp(g_A.x, g_B.x, g_B.y), step(g_A.y, g_B.y), smoothstep(0.0, 1.0, g_A.z), distance(g_A.xy, g_B.xy));
    else if (g_Mode == 9)
    {
        // Nested loops: the inner one breaks, the outer one continues, then a do-while.
        int total = 0;
        for (int a = 0; a < g_I.x; ++a)
        {
            if (a == g_I.y)
                continue;
            for (int b = 0; b < 10; ++b)
            {
                if (b > a)
                    break;
                total += b + 1;
            }
        }
        int d = 0;
        float f = g_A.x;
        do
        {
            f = f * 0.5 + 1.0;
            ++d;
        } while (f > g_B.x && d < 20);
        r = float4(total, d, f, 0);
    }
    else if (g_Mode == 10)
    {
        switch (g_I.x)
        {
        case 0:
            r = float4(1, 0, 0, 0);
            break;
        case 2:
        case 3:
            r = float4(0, g_I.x, 0, 0);
            break;
        case -5:
            r = g_A;
            break;
        default:
            r = float4(0, 0, 0, 9);
            break;
        }
    }
    else if (g_Mode == 8)
        r = mul(g_A, g_ColumnMajor) + mul(g_ColumnMajor, g_B) * 0.5;
    else
    {
        // The same expression before and after its operand changes in an if and in a loop.
        int v = g_I.x;
        int before = v << 1;
        if (g_I.y > 0)
            v = g_I.z;
        int after = v << 1;
        float w = g_A.x;
        float wBefore = w * 3;
        for (int k = 0; k < g_I.w; ++k)
            w += 1;
        float wAfter = w * 3;
        r = float4(before, after, wBefore, wAfter);
    }
    return r;
}
