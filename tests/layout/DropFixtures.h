#pragma once

// What the drop tests drag: a picture file, offered as the file manager
// offers a dropped file; and the progress tasks a drop begins.
#include "basekit/QuadChar.h"
#include "basekit/Task.h"
#include "basekit/unistring.h"
#include "layout/objects/behaviors/FieldDrops.h"
#include "platkit/XDrag.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

/// The tasks begun, by id and the text they were begun with.
class TaskNotes : public Quarn::TaskHandler {
public:
    void BeginTask(Quarn::Task& task, const Quarn::unistring* text) override {
        begun.emplace_back(task.GetId(), text ? *text : Quarn::unistring());
    }
    std::vector<std::pair<int32_t, Quarn::unistring>> begun;
};

/// A small PNG file "badge.png" in the folder; its path.
inline std::string WriteBadge(Testing::TemporaryFolder& folder) {
    const std::string path = folder.Append("badge.png");
    IImage::Ptr image = IImage::CreateWithSize(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image->SetPixel(x, y, 0xFF2B4F7Au);
    const std::vector<uint8_t> png = image->EncodePNG();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
}

/// A drag of one file, as the file manager offers it (a DROPFILES block of
/// wide characters), with the drag-source record `source` when not empty.
inline XDragRef* FileDrag(HWND platformWindow, const std::string& path, const std::string& source = {}) {
    std::vector<uint8_t> block(20, 0);
    block[0] = 20; // the list follows the header
    block[16] = 1; // wide characters
    for (char16_t c : Quarn::unistring::FromUTF8(path)) {
        block.push_back(uint8_t(c & 0xFF));
        block.push_back(uint8_t(c >> 8));
    }
    block.insert(block.end(), {0, 0, 0, 0});
    XDragRef* drag = nullptr;
    EXPECT_EQ(XDrag::NewDrag(platformWindow, &drag), 0);
    EXPECT_EQ(XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_HDrop.GetValue(), block.data(),
                                       int32_t(block.size()), 0),
              0);
    if (!source.empty()) {
        EXPECT_EQ(XDrag::AddDragItemFlavor(drag, 1, FieldDrops::DragSourceFlavor(), source.data(),
                                           int32_t(source.size()), 0),
                  0);
    }
    return drag;
}
