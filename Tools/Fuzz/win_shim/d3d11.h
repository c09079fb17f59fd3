// Native (non-Windows) build of the image parsers for fuzzing: the Direct3D 11 resource limits
// that the image set's default size gate names, with their published values.
#pragma once

#define D3D11_REQ_RESOURCE_SIZE_IN_MEGABYTES_EXPRESSION_C_TERM (2048)
#define D3D11_REQ_TEXTURE1D_ARRAY_AXIS_DIMENSION (2048)
#define D3D11_REQ_TEXTURE1D_U_DIMENSION (16384)
#define D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION (2048)
#define D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION (16384)
#define D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION (2048)
#define D3D11_REQ_TEXTURECUBE_DIMENSION (16384)
