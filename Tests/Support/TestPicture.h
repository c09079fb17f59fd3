// Saving what a test drew as a PNG file in the build tree, beside the test programs
// (<folder of the test exe>/pictures/<name>.png), so the picture can be looked at after the run.
#pragma once

#include <string>

#include "Support/TestD3D.h"

namespace TestPicture
{

// Writes an R8G8B8A8 or B8G8R8A8 read-back, each pixel enlarged to zoom x zoom, with its alpha
// channel as stored. Returns the file's path, or an empty string when the format is not one of
// those or the file cannot be written.
std::string Save(const TestD3D::Image& image, const std::string& name, int zoom = 1);

// Writes width x height 8-bit RGBA pixels (rows of width * 4 bytes, top row first) to path as a PNG.
// False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rgba);

} // namespace TestPicture
