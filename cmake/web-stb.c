// The stb function bodies Debian's libstb gives the desktop build.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
