// Item-id lists written and read as raw bytes, so that tests can build lists
// the shell never made and compare lists item by item.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <vector>

namespace kivo {
namespace test {

using ItemData = std::vector<uint8_t>;

// The list of items with these data bytes: each behind its 16-bit size,
// then the 16-bit terminator.
inline std::vector<uint8_t> itemIDListBytes(const std::vector<ItemData>& items) {
    std::vector<uint8_t> bytes;
    for (const ItemData& data : items) {
        size_t size = data.size() + 2;
        bytes.push_back(static_cast<uint8_t>(size & 0xFF));
        bytes.push_back(static_cast<uint8_t>(size >> 8));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

inline LPCITEMIDLIST asIDList(const std::vector<uint8_t>& bytes) {
    return reinterpret_cast<LPCITEMIDLIST>(bytes.data());
}

// The data bytes of every item of list, in order.
inline std::vector<ItemData> itemsOf(LPCITEMIDLIST list) {
    std::vector<ItemData> items;
    if (!list)
        return items;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(list);
    for (;;) {
        uint16_t size = static_cast<uint16_t>(p[0] | (p[1] << 8));
        if (size == 0)
            break;
        items.push_back(ItemData(p + 2, p + size));
        p += size;
    }
    return items;
}

} // namespace test
} // namespace kivo
