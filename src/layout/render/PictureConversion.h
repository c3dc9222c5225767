#pragma once

#include "basekit/QuadChar.h"

#include <cstdint>
#include <string>
#include <vector>

/// Re-encoding pictures into another format: the web viewer's printed pages
/// become PNG, a container's picture is handed out in the type asked for.

/// The MIME type of a picture type: PNG, JPEG, BMP, GIF and TIFF have one;
/// false for any other.
bool GetMimeTypeForPictureType(Quarn::QuadChar type, std::string& mime);
/// Decodes the bytes and encodes them with the encoder of the MIME type
/// (exactly "image/png", "image/jpeg" or "image/gif"; there is no BMP or
/// TIFF encoder). False, with the output untouched, for empty input, bytes
/// that do not decode or a type without an encoder.
bool ConvertPictureBytes(const std::string& mime, const std::vector<uint8_t>& input, std::vector<uint8_t>& output);
/// GetMimeTypeForPictureType, then ConvertPictureBytes.
bool ConvertPictureToType(Quarn::QuadChar type, const std::vector<uint8_t>& input, std::vector<uint8_t>& output);
