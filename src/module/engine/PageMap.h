#pragma once
// Where a module page lives in imageBuffer.
//
// The one exception to "page p is image offset p * 256": the seven configuration pages are requested
// from the module as page numbers 0x00, 0x10 ... 0x60 and hold the basic block, so they land at image
// offsets 16 * page (0, 256 ... 1536), which are also the module addresses of the byte-wise transfer.
// Every other area (Contact ID tables 0x3400..., server blocks 0x3500..., own-memory list 0x3600...,
// the PC code page read of commands 120/121, signal history 0x3000...) maps page p to p * 256.
// The simulator keeps its memory with the same mapping, so its dump compares with the image.

namespace kt {

enum class PageArea {
    Configuration, // basic block pages 0x00, 0x10 ... 0x60
    Memory,        // every other page
};

constexpr int kConfigPageCount = 7;
constexpr int kConfigPageStep = 0x10;
constexpr int kPageSize = 256;

constexpr int imageOffsetOfPage(int page, PageArea area) {
    return area == PageArea::Configuration ? 16 * page : page * kPageSize;
}

// The configuration page number of configuration block i (0..6).
constexpr int configPageNumber(int block) {
    return block * kConfigPageStep;
}

} // namespace kt
