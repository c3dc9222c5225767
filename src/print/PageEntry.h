#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "layout/window/DSDocPreviewController.h"

#include <cstdint>

/// One placed part of a page: which part, for which record, where on the
/// page and how much of it earlier pages printed. Kept by the preview
/// controller as a 400-byte record, numbers most significant byte first.
struct PageEntry {
    int16_t partIndex{-1};
    Quarn::KTKey<9> rowKey;
    uint64_t rowOffset{0};
    /// The cursor's place in its row set; the begin key when it has none.
    Quarn::KTKey<255> positionKey;
    /// Where on the page the part starts, and how much of it was printed before.
    Quarn::Coord y;
    Quarn::Coord printed;
    /// For the footer: the room between the end of content and the footer.
    Quarn::Coord footerGap;
    /// The page number as the window counts pages (restarts included).
    int32_t pageNumber{0};
    uint64_t printRecordNumber{0};
    int16_t highestSlot{0};
    Quarn::CoordRect destination;
    bool measured{false};
    /// Where the part stood against the page break while it was arranged.
    Quarn::Coord breakPartTop;
    Quarn::Coord breakPosition;
    Quarn::Coord breakPartHeight;
    /// A piece of a part that a page break cuts, here or on the page before:
    /// its texts draw only the lines arranging left on this page.
    bool split{false};
    /// Where this page takes the part up again: below what the page before
    /// printed of it, lower by what a line held back there pushed it down.
    Quarn::Coord resumePosition;

    IDocPreviewController::PageEntryBytes ToBytes() const;
    /// False when the bytes are not a stored entry.
    bool FromBytes(const uint8_t* bytes, size_t length);
};
