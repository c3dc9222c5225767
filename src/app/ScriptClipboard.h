#pragma once

#include "basekit/unistring.h"

#include <string>

/// What a run script's `clipboard` step does: the clipboard emptied and
/// filled as another program fills it, with text (as UTF-16 and UTF-8 text)
/// or with a file's content: a PNG or JPEG picture as a picture, UTF-8 text as text.
/// False, with `error`, for a file that cannot be read or is neither.
bool FillClipboardAsAnotherProgram(const Quarn::unistring& text, const std::string& path, std::string& error);
