// The one translation unit that compiles tinygltf's implementation, together with the stb image
// decoder and writer it calls. stb is compiled with internal linkage so that no other library of
// the program can collide with its symbols; only tinygltf in this file calls it.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif

// tiny_gltf.h includes stb_image.h and stb_image_write.h itself; their implementations come
// with that single inclusion.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
