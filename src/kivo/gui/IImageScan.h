// Walks the rows of a rectangle of an image and shows one row at a time in a
// known pixel format. A new or reset scan stands before its first row (index
// -1), where its row data is not valid; the data of a row stays valid until
// the scan moves. Every scan of this library has one plane, plane 0.
#pragma once

#include "kivo/CRect.h"
#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/gui/IPixelFormat.h"

#include <cstdint>

namespace kivo {
namespace gui {

class IImageScan : public virtual IBase {
public:
    // The region the rows come from.
    virtual CRect getRect() = 0;
    virtual P<IPixelFormat> getPixelFormat() = 0;
    // A plane other than 0 raises CInvalidArgError.
    virtual uint8_t* getRowData(int plane) = 0;
    virtual int32_t getRowSize(int plane) = 0;
    // -1 before the first row.
    virtual int32_t getRowIndex() = 0;
    // False at the last row, where nothing changes.
    virtual bool nextRow() = 0;
    // Moves count rows forward, never past the last row; the rows moved.
    virtual int32_t skipRows(int32_t count) = 0;
    // Back to before the first row.
    virtual void reset() = 0;
};

} // namespace gui
} // namespace kivo
