/*
 * Lists the drawing libraries with the versions loaded at run time, not those of the headers.
 */
#include "viewkit/GraphicsLibraries.h"

#include <cairo.h>
#include <pango/pango.h>
#include <png.h>

std::vector<Quarn::LibraryVersion> igGetGraphicsLibraryVersions() {
    return {{"cairo", cairo_version_string()}, {"Pango", pango_version_string()}, {"libpng", png_get_libpng_ver(nullptr)}};
}
