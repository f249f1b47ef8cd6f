// A scan over rows given as bytes that serves its current row so that the
// row ends where a page the process may not read begins: a loop that reads a
// single byte past the row faults at once. It counts its getRowData calls.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/gui/IImageScan.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kivo {
namespace test {

// Keeps the rows in a vector and copies the current one into a single buffer on request, so each
// getRowData call returns the same address and overwrites what the previous call left there. The
// scan starts before the first row, and nextRow or skipRows must move onto a row before getRowData
// copies anything. The first row sets the size used for all of them, so no later row may be
// shorter.
class CGuardedRowScan : public CObject, public virtual gui::IImageScan {
public:
    CGuardedRowScan(std::vector<std::vector<uint8_t>> rows, gui::IPixelFormat* format, int32_t width)
        : m_rows(std::move(rows)), m_format(format), m_width(width) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        m_rowSize = m_rows.empty() ? 0 : m_rows[0].size();
        // Rounds the row up to whole pages and adds one more, so even an empty row has readable
        // memory. With 4096-byte pages a 10-byte row gets 8192 readable bytes and starts at offset
        // 8182.
        const size_t readable = (m_rowSize + page - 1) / page * page + page;
        m_pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, readable + page, MEM_COMMIT | MEM_RESERVE,
                                                      PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_pages + readable, page, PAGE_NOACCESS, &old);
        m_guard = m_pages + readable;
    }
    ~CGuardedRowScan() override { VirtualFree(m_pages, 0, MEM_RELEASE); }

    CRect getRect() override { return CRect{0, 0, m_width, int32_t(m_rows.size())}; }
    P<gui::IPixelFormat> getPixelFormat() override { return m_format; }
    uint8_t* getRowData(int plane) override {
        if (plane != 0)
            throw CInvalidArgError(String(nullptr), String(nullptr));
        ++m_rowDataCalls;
        uint8_t* row = m_guard - m_rowSize;
        if (m_index >= 0)
            std::memcpy(row, m_rows[size_t(m_index)].data(), m_rowSize);
        return row;
    }
    int32_t getRowSize(int) override { return int32_t(m_rowSize); }
    int32_t getRowIndex() override { return m_index; }
    bool nextRow() override {
        if (m_index + 1 >= int32_t(m_rows.size()))
            return false;
        ++m_index;
        return true;
    }
    int32_t skipRows(int32_t count) override {
        if (count <= 0)
            return 0;
        // Stops on the last row: with 5 rows and index -1, a count of 10 becomes 5 and the index
        // ends at 4.
        if (count >= int32_t(m_rows.size()) - m_index)
            count = int32_t(m_rows.size()) - m_index - 1;
        m_index += count;
        return count;
    }
    void reset() override { m_index = -1; }

    int rowDataCalls() const { return m_rowDataCalls; }

private:
    std::vector<std::vector<uint8_t>> m_rows;
    P<gui::IPixelFormat> m_format;
    int32_t m_width;
    size_t m_rowSize = 0;
    uint8_t* m_pages = nullptr;
    uint8_t* m_guard = nullptr;
    int32_t m_index = -1;
    int m_rowDataCalls = 0;
};

} // namespace test
} // namespace kivo
