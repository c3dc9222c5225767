/*
 * Builds the whole workbook in memory and returns it as a byte string. XlsFile asks WorkbookStream
 * for the BIFF records, pads them to 512-byte sectors and puts the header, FAT and directory in
 * front. Everything is appended through Bytes, lowest byte first. The sector numbers are fixed, so
 * the parts must be joined in exactly the order the FAT and the directory describe.
 */
#pragma once

// Writes a small .xls workbook for the tests: a compound file holding one
// "Workbook" stream in BIFF8, its worksheets' cells strings (through the
// shared string table) or numbers. Only what a reader needs is written.

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace BiffTest {

using Cell = std::variant<std::u16string, double>;
struct Sheet {
    std::u16string name;
    std::vector<std::vector<Cell>> rows;
};

class Bytes {
public:
    void U8(uint8_t v) { data.push_back(char(v)); }
    void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
    void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U32(uint32_t(bits)), U32(uint32_t(bits >> 32));
    }
    void Chars(const std::u16string& s) {
        for (char16_t c : s) U16(uint16_t(c));
    }
    // A record is its type, the body's length in 16 bits, then the body; an empty body gives just
    // 4 bytes. Nothing is split into continuation records, so each body, the string table's
    // included, has to fit in one.
    void Record(uint16_t type, const Bytes& body) {
        U16(type), U16(uint16_t(body.data.size()));
        data += body.data;
    }
    std::string data;
};

inline Bytes BiffBOF(uint16_t kind) {
    Bytes b;
    b.U16(0x0600), b.U16(kind), b.U16(0x0DBB), b.U16(0x07CC), b.U32(0), b.U32(0x06);
    return b;
}

inline std::string WorkbookStream(const std::vector<Sheet>& sheets) {
    std::vector<std::u16string> strings;
    // Equal strings share one entry: cells "a", "b", "a" get the indexes 0, 1, 0. The table is
    // complete only after all sheets have been written.
    auto stringIndex = [&strings](const std::u16string& s) {
        for (size_t i = 0; i < strings.size(); ++i)
            if (strings[i] == s) return uint32_t(i);
        strings.push_back(s);
        return uint32_t(strings.size() - 1);
    };
    // The worksheets' substreams first, so that the globals know their offsets.
    std::vector<std::string> substreams;
    for (const Sheet& sheet : sheets) {
        Bytes s;
        s.Record(0x0809, BiffBOF(0x0010));
        size_t columns = 0;
        for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
        Bytes dims;
        // The end row and end column are one past the last used, so the plain counts serve.
        dims.U32(0), dims.U32(uint32_t(sheet.rows.size())), dims.U16(0), dims.U16(uint16_t(columns)), dims.U16(0);
        s.Record(0x0200, dims);
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
                Bytes cell;
                cell.U16(uint16_t(r)), cell.U16(uint16_t(c)), cell.U16(0);
                if (const auto* text = std::get_if<std::u16string>(&sheet.rows[r][c])) {
                    cell.U32(stringIndex(*text));
                    s.Record(0x00FD, cell);
                } else {
                    cell.F64(std::get<double>(sheet.rows[r][c]));
                    s.Record(0x0203, cell);
                }
            }
        }
        s.Record(0x000A, Bytes());
        substreams.push_back(s.data);
    }
    Bytes sst;
    sst.U32(uint32_t(strings.size())), sst.U32(uint32_t(strings.size()));
    // The 1 marks uncompressed 16-bit characters, and the length counts characters, not bytes:
    // "Hi" is 02 00 01 48 00 69 00.
    for (const std::u16string& s : strings) sst.U16(uint16_t(s.size())), sst.U8(1), sst.Chars(s);
    Bytes codepage, xf;
    codepage.U16(1200);
    for (int i = 0; i < 20; ++i) xf.U8(0);
    // The globals are laid out once to learn their length, which is where the
    // first substream starts, and again with the substreams' offsets.
    auto globals = [&](size_t first) {
        Bytes g;
        g.Record(0x0809, BiffBOF(0x0005));
        g.Record(0x0042, codepage);
        g.Record(0x00E0, xf);
        // Offsets count from the start of the whole stream, so each sheet begins where the one
        // before it ends.
        size_t offset = first;
        for (size_t i = 0; i < sheets.size(); ++i) {
            Bytes bound;
            bound.U32(uint32_t(offset)), bound.U8(0), bound.U8(0), bound.U8(uint8_t(sheets[i].name.size())),
                bound.U8(1);
            bound.Chars(sheets[i].name);
            g.Record(0x0085, bound);
            offset += substreams[i].size();
        }
        g.Record(0x00FC, sst);
        g.Record(0x000A, Bytes());
        return g;
    };
    // Offsets have a fixed width, so both passes give the same length. One sheet named "A" without
    // strings makes 80 bytes of globals, and its substream starts at 80.
    const Bytes g = globals(globals(0).data.size());
    std::string stream = g.data;
    for (const std::string& s : substreams) stream += s;
    return stream;
}

/// The compound file: a FAT sector, a directory sector and the stream, which
/// is given at least the size that keeps it out of the small-stream area.
inline std::string XlsFile(const std::vector<Sheet>& sheets) {
    std::string stream = WorkbookStream(sheets);
    const size_t streamSize = std::max<size_t>(stream.size(), 4096);
    // Rounds up to whole sectors: 5000 bytes become 5120, or 10 sectors, while the directory still
    // records 5000.
    stream.resize((streamSize + 511) / 512 * 512, '\0');
    const uint32_t streamSectors = uint32_t(stream.size() / 512);
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    Bytes header;
    for (uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) header.U8(b);
    for (int i = 0; i < 16; ++i) header.U8(0);
    header.U16(0x003E), header.U16(0x0003), header.U16(0xFFFE), header.U16(9), header.U16(6);
    for (int i = 0; i < 6; ++i) header.U8(0);
    header.U32(0), header.U32(1), header.U32(1), header.U32(0), header.U32(4096);
    header.U32(kEnd), header.U32(0), header.U32(kEnd), header.U32(0);
    // The first FAT location is sector 0; the other 108 slots stay free, which fills the header to
    // 512 bytes.
    header.U32(0);
    for (int i = 1; i < 109; ++i) header.U32(kFree);
    Bytes fat;
    fat.U32(kFatSector), fat.U32(kEnd);
    // Stream sector i is file sector 2 + i and points to the next one. With 8 sectors, entries 2
    // to 8 hold 3 to 9 and entry 9 ends the chain. The single FAT sector has 128 entries, so the
    // stream may take at most 126 sectors.
    for (uint32_t i = 0; i < streamSectors; ++i) fat.U32(i + 1 == streamSectors ? kEnd : 3 + i);
    while (fat.data.size() < 512) fat.U32(kFree);
    Bytes dir;
    auto entry = [&dir](const std::u16string& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
        Bytes e;
        e.Chars(name);
        while (e.data.size() < 64) e.U8(0);
        // The name's length is in bytes with its terminator, so "Workbook" gives 18. Each entry
        // comes to 128 bytes, and four fill the directory sector.
        e.U16(uint16_t(name.empty() ? 0 : 2 * (name.size() + 1))), e.U8(type), e.U8(type ? 1 : 0);
        e.U32(0xFFFFFFFF), e.U32(0xFFFFFFFF), e.U32(child);
        for (int i = 0; i < 16 + 4 + 16; ++i) e.U8(0);
        e.U32(start), e.U32(size), e.U32(0);
        dir.data += e.data;
    };
    entry(u"Root Entry", 5, 1, kEnd, 0);
    entry(u"Workbook", 2, 0xFFFFFFFF, 2, uint32_t(streamSize));
    entry(u"", 0, 0xFFFFFFFF, 0, 0);
    entry(u"", 0, 0xFFFFFFFF, 0, 0);
    return header.data + fat.data + dir.data + stream;
}

} // namespace BiffTest
