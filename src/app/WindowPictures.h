#pragma once

#include <string>

/// The scripted user's picture of the front document window: the largest
/// drawn window inside it, written as PNG at `path`; false with the reason in
/// `error` when nothing has been drawn yet or the file could not be written.
bool WriteFrontWindowPicture(void* window, const std::string& path, std::string& error);
