#include "app/WindowPictures.h"

#include "basekit/Error.h"
#include "basekit/UniversalPath.h"
#include "viewkit/WindowPicture.h"
#include "win/WinGdi.h"

bool WriteFrontWindowPicture(void* window, const std::string& path, std::string& error) {
    HWND drawn = Win::FindLargestDrawnWindow(static_cast<HWND>(window));
    if (!drawn) {
        error = "the window has not been drawn yet";
        return false;
    }
    const Quarn::Error written = WriteWindowPicturePNG(drawn, Quarn::UniversalPath::FromPlatform(path));
    if (!written.IsError()) return true;
    error = "error " + std::to_string(written.GetError());
    return false;
}
