// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG and PNG readers of stb_image (Debian's libstb-dev), built into the decoder: the same
// reader on every platform the game runs on, the web page among them.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
