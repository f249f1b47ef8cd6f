#include "kivo/win32/IconFileCheck.h"

#include "kivo/win32/CMappedFile.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t kDirectoryHeader = 6;
const size_t kFileEntry = 16;
const size_t kGroupEntry = 14;

uint16_t read16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t read32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The fields of the two header layouts that decide how many bytes follow.
struct ImageHeader {
    uint32_t size;
    int64_t width;
    int64_t height;
    uint32_t bitCount;
    uint32_t compression;
    uint32_t coloursUsed;
    uint32_t colourEntry;
};

bool readHeader(const uint8_t* bytes, size_t size, ImageHeader& header) {
    if (size < sizeof(BITMAPCOREHEADER))
        return false;
    header.size = read32(bytes);
    if (header.size == sizeof(BITMAPCOREHEADER)) {
        header.width = read16(bytes + 4);
        header.height = read16(bytes + 6);
        header.bitCount = read16(bytes + 10);
        header.compression = BI_RGB;
        header.coloursUsed = 0;
        header.colourEntry = sizeof(RGBTRIPLE);
        return true;
    }
    // BITMAPINFOHEADER and its longer successors (V2, V3, V4, V5).
    const bool known = header.size == sizeof(BITMAPINFOHEADER) || header.size == 52 || header.size == 56 ||
                       header.size == sizeof(BITMAPV4HEADER) || header.size == sizeof(BITMAPV5HEADER);
    if (!known || size < header.size)
        return false;
    header.width = static_cast<int32_t>(read32(bytes + 4));
    header.height = static_cast<int32_t>(read32(bytes + 8));
    header.bitCount = read16(bytes + 14);
    header.compression = read32(bytes + 16);
    header.coloursUsed = read32(bytes + 32);
    header.colourEntry = sizeof(RGBQUAD);
    return true;
}

// Bytes of one row of pixels, padded to whole 32-bit words.
uint64_t rowBytes(int64_t width, uint32_t bitCount) {
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

// The bytes of a mapped file, read only where they are.
struct FileBytes {
    const uint8_t* data;
    uint64_t size;

    bool has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    uint32_t at16(uint64_t offset) const { return read16(data + offset); }
    uint32_t at32(uint64_t offset) const { return read32(data + offset); }
};

const uint64_t kSectionHeader = 40;
const uint64_t kResourceDirectory = 16;
const uint64_t kResourceEntry = 8;
const uint64_t kResourceData = 16;
const uint32_t kSubdirectory = 0x80000000u;
const uint32_t kOffset = 0x7FFFFFFFu;

struct PeModule {
    FileBytes file;
    uint64_t sections;
    uint32_t sectionCount;
};

// The file offsets the length bytes at an address of the module are read
// from: one for each section a reader may take them from, for the loader
// takes the first section holding the address and the icon extraction the
// last holding all the bytes. False when one of them does not hold all the
// bytes inside the file; none when no section holds them.
bool fileOffsets(const PeModule& module, uint32_t address, uint64_t length, std::vector<uint64_t>& offsets) {
    offsets.clear();
    for (uint32_t i = 0; i < module.sectionCount; ++i) {
        const uint64_t header = module.sections + i * kSectionHeader;
        const uint32_t start = module.file.at32(header + 12);
        const uint64_t rawSize = module.file.at32(header + 16);
        const uint64_t rawStart = module.file.at32(header + 20);
        if (address < start)
            continue;
        const uint64_t into = address - start;
        if (into >= rawSize && into + length > rawSize)
            continue;
        if (!module.file.has(rawStart + into, length))
            return false;
        offsets.push_back(rawStart + into);
    }
    return true;
}

struct ResourceDirectory {
    uint64_t entries;
    uint32_t named;
    uint32_t count;
};

enum class GroupReach { kOutside, kNone, kSound };

// The walk of a module's resource directories from one place of their root
// to the icon group of an index. Readers search the id entries of a
// directory by halves and compare the low 16 bits of each name, so every
// entry with an id may be the one they take, and every language. The walk
// does a bounded amount of work, as many steps as the file has bytes: a
// file that asks for more is refused, for one written by a real writer
// never comes near.
class ResourceWalk {
public:
    ResourceWalk(const PeModule& module, uint64_t root)
        : m_module(module), m_file(module.file), m_root(root), m_steps(module.file.size),
          m_images(0x10000, kUnknown) {}

    GroupReach reachGroup(int32_t index) {
        ResourceDirectory types = {};
        std::vector<ResourceDirectory> groupTypes;
        if (!directory(0, types) || !subdirectoriesWithId(types, LOWORD(RT_GROUP_ICON), groupTypes) ||
            !subdirectoriesWithId(types, LOWORD(RT_ICON), m_iconTypes))
            return GroupReach::kOutside;
        for (const ResourceDirectory& icons : m_iconTypes)
            m_iconIds.push_back(idsOf(icons));
        GroupReach reach = GroupReach::kNone;
        for (const ResourceDirectory& groups : groupTypes) {
            if (!namesInFile(groups))
                return GroupReach::kOutside;
            for (uint32_t i : entriesFor(groups, index)) {
                ResourceDirectory languages = {};
                const bool sound = subdirectory(groups, i, languages) &&
                                   eachLanguage(languages, [this](uint64_t offset, uint32_t size) {
                                       return isSoundGroup(offset, size);
                                   });
                if (!sound)
                    return GroupReach::kOutside;
                reach = GroupReach::kSound;
            }
        }
        return m_exhausted ? GroupReach::kOutside : reach;
    }

private:
    enum ImageState : uint8_t { kUnknown, kSoundImages, kBrokenImages };

    // False once the walk has done as much as it may; it then ends refused.
    bool spend(uint64_t steps) {
        m_exhausted = m_exhausted || steps > m_steps;
        if (!m_exhausted)
            m_steps -= steps;
        return !m_exhausted;
    }

    // The directory at an offset from the root, all its entries in the file.
    bool directory(uint32_t offset, ResourceDirectory& found) {
        const uint64_t at = m_root + offset;
        if (!spend(1) || !m_file.has(at, kResourceDirectory))
            return false;
        found.entries = at + kResourceDirectory;
        found.named = m_file.at16(at + 12);
        found.count = found.named + m_file.at16(at + 14);
        return m_file.has(found.entries, found.count * kResourceEntry);
    }

    uint32_t name(const ResourceDirectory& directory, uint32_t i) const {
        return m_file.at32(directory.entries + i * kResourceEntry);
    }

    // The directory an entry leads to. Readers take what an entry of a type
    // or a name leads to for a directory without looking: data there fails.
    bool subdirectory(const ResourceDirectory& parent, uint32_t i, ResourceDirectory& child) {
        const uint32_t target = m_file.at32(parent.entries + i * kResourceEntry + 4);
        return (target & kSubdirectory) && directory(target & kOffset, child);
    }

    // The low 16 bits of the names of the id entries with their positions, in order.
    std::vector<std::pair<uint32_t, uint32_t>> idsOf(const ResourceDirectory& directory) {
        std::vector<std::pair<uint32_t, uint32_t>> ids;
        if (!spend(directory.count))
            return ids;
        for (uint32_t i = directory.named; i < directory.count; ++i)
            ids.push_back({name(directory, i) & 0xFFFF, i});
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<uint32_t> withId(const std::vector<std::pair<uint32_t, uint32_t>>& ids, uint32_t id) const {
        std::vector<uint32_t> found;
        auto match = std::equal_range(ids.begin(), ids.end(), std::make_pair(id, uint32_t(0)),
                                      [](const std::pair<uint32_t, uint32_t>& a,
                                         const std::pair<uint32_t, uint32_t>& b) { return a.first < b.first; });
        for (auto it = match.first; it != match.second; ++it)
            found.push_back(it->second);
        return found;
    }

    bool subdirectoriesWithId(const ResourceDirectory& parent, uint32_t id, std::vector<ResourceDirectory>& children) {
        for (uint32_t i : withId(idsOf(parent), id)) {
            ResourceDirectory child = {};
            if (!subdirectory(parent, i, child))
                return false;
            children.push_back(child);
        }
        return true;
    }

    // A position is an entry, which readers that go by its name or id may
    // find elsewhere; a resource id is every entry with that id.
    std::vector<uint32_t> entriesFor(const ResourceDirectory& groups, int32_t index) {
        std::vector<uint32_t> chosen;
        const uint32_t position = static_cast<uint32_t>(index);
        if (index < 0) {
            chosen = withId(idsOf(groups), static_cast<uint32_t>(-static_cast<int64_t>(index)));
        } else if (position < groups.named) {
            for (uint32_t i = 0; i < groups.named; ++i)
                chosen.push_back(i);
        } else if (position < groups.count) {
            chosen = withId(idsOf(groups), name(groups, position) & 0xFFFF);
        }
        return chosen;
    }

    // The name strings of the named entries, which listing the names reads.
    bool namesInFile(const ResourceDirectory& directory) {
        if (!spend(directory.named))
            return false;
        for (uint32_t i = 0; i < directory.named; ++i) {
            const uint64_t at = m_root + (name(directory, i) & kOffset);
            if (!m_file.has(at, 2) || !m_file.has(at + 2, 2 * uint64_t(m_file.at16(at))))
                return false;
        }
        return true;
    }

    // Every language of a resource, each the bytes of a data entry inside the
    // file, handed to check at each place a reader may read them. Readers
    // that take the first language read one even where the directory has
    // none, so it must have one.
    template <typename Check>
    bool eachLanguage(const ResourceDirectory& languages, Check check) {
        if (languages.count == 0 || !spend(languages.count))
            return false;
        std::vector<uint64_t> offsets;
        for (uint32_t i = 0; i < languages.count; ++i) {
            const uint32_t target = m_file.at32(languages.entries + i * kResourceEntry + 4);
            const uint64_t at = m_root + target;
            if ((target & kSubdirectory) || !m_file.has(at, kResourceData))
                return false;
            const uint32_t size = m_file.at32(at + 4);
            if (!fileOffsets(m_module, m_file.at32(at), size, offsets) || offsets.empty())
                return false;
            for (uint64_t offset : offsets) {
                if (!check(offset, size))
                    return false;
            }
        }
        return true;
    }

    // An icon group's bytes: entries that fit, each naming sound images.
    bool isSoundGroup(uint64_t offset, uint32_t size) {
        if (size < kDirectoryHeader)
            return false;
        const uint32_t count = m_file.at16(offset + 4);
        if ((size - kDirectoryHeader) / kGroupEntry < count || !spend(count))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!isSoundImageId(m_file.at16(offset + kDirectoryHeader + i * kGroupEntry + 12)))
                return false;
        }
        return true;
    }

    // Every image the system may load for an id of an icon group: the id in
    // every icon directory, in every language. An id none holds is not
    // loaded. Each id is walked once.
    bool isSoundImageId(uint32_t id) {
        if (m_images[id] == kUnknown) {
            bool sound = true;
            for (size_t t = 0; sound && t < m_iconTypes.size(); ++t) {
                for (uint32_t i : withId(m_iconIds[t], id)) {
                    ResourceDirectory languages = {};
                    sound = subdirectory(m_iconTypes[t], i, languages) &&
                            eachLanguage(languages, [this](uint64_t at, uint32_t size) {
                                return isSoundIconImage(m_file.data + at, size, static_cast<size_t>(m_file.size - at));
                            });
                    if (!sound)
                        break;
                }
            }
            m_images[id] = sound ? kSoundImages : kBrokenImages;
        }
        return m_images[id] == kSoundImages;
    }

    const PeModule& m_module;
    const FileBytes& m_file;
    uint64_t m_root;
    uint64_t m_steps;
    bool m_exhausted = false;
    std::vector<ResourceDirectory> m_iconTypes;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> m_iconIds;
    std::vector<ImageState> m_images;
};

bool isSoundPeModule(const FileBytes& file, uint64_t header, int32_t index) {
    const uint64_t optional = header + 4 + sizeof(IMAGE_FILE_HEADER);
    if (!file.has(header, 4 + sizeof(IMAGE_FILE_HEADER)) || !file.has(optional, 2))
        return false;
    const PeModule module = {file, optional + file.at16(header + 20), file.at16(header + 6)};
    if (!file.has(module.sections, module.sectionCount * kSectionHeader))
        return false;
    uint64_t directoryCount = 0;
    uint64_t directories = 0;
    const uint32_t magic = file.at16(optional);
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        directoryCount = optional + offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
        directories = optional + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        directoryCount = optional + offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes);
        directories = optional + offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
    } else {
        return false;
    }
    const uint64_t resources = directories + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY);
    if (!file.has(directoryCount, 4) || !file.has(resources, 8) ||
        file.at32(directoryCount) <= IMAGE_DIRECTORY_ENTRY_RESOURCE)
        return false;
    const uint32_t address = file.at32(resources);
    if (address == 0)
        return false;

    // Where readers take the root from: the address itself while it lies
    // among the headers, else the place in a section that holds it. The
    // group must be found from one, and no reader may read outside the file
    // from any.
    std::vector<uint64_t> roots;
    if (!fileOffsets(module, address, kResourceDirectory, roots))
        return false;
    if (address < file.at32(optional + offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeaders)))
        roots.push_back(address);
    bool found = false;
    for (uint64_t root : roots) {
        const GroupReach reach = ResourceWalk(module, root).reachGroup(index);
        if (reach == GroupReach::kOutside)
            return false;
        found = found || reach == GroupReach::kSound;
    }
    return found;
}

// A 16-bit module, read as the icon extraction reads it: by position only,
// for the loader's resource functions, which load icons by id, read none.
bool isSoundNeModule(const FileBytes& file, uint64_t header, int32_t index) {
    const uint64_t kNameInfo = 12;
    if (index < 0 || !file.has(header, 0x40))
        return false;
    const uint32_t table = file.at16(header + 0x24);
    // A module whose resource table is too small for a type is not one.
    if (static_cast<int32_t>(file.at16(header + 0x26)) - static_cast<int32_t>(table) <= 8)
        return false;
    uint64_t at = header + table;
    if (!file.has(at, 2))
        return false;
    // Offsets and sizes count units of 2 to this power.
    const uint32_t shift = file.at16(at);
    if (shift >= 32)
        return false;
    uint64_t groups = 0;
    uint64_t icons = 0;
    uint32_t groupCount = 0;
    uint32_t iconCount = 0;
    // The types up to the end of the table or until both are found.
    uint32_t count = 0;
    for (at += 2; !(groups && icons); at += 8 + count * kNameInfo) {
        if (!file.has(at, 2))
            return false;
        const uint32_t type = file.at16(at);
        if (type == 0)
            break;
        if (!file.has(at, 8))
            return false;
        count = file.at16(at + 2);
        if (!file.has(at + 8, count * kNameInfo))
            return false;
        if (type == (0x8000 | LOWORD(RT_GROUP_ICON))) {
            groups = at + 8;
            groupCount = count;
        } else if (type == (0x8000 | LOWORD(RT_ICON))) {
            icons = at + 8;
            iconCount = count;
        }
    }
    auto place = [&](uint64_t info, uint64_t& start, uint64_t& length) {
        start = uint64_t(file.at16(info)) << shift;
        length = uint64_t(file.at16(info + 2)) << shift;
        return file.has(start, length);
    };
    uint64_t group = 0;
    uint64_t groupSize = 0;
    if (!groups || static_cast<uint32_t>(index) >= groupCount || !place(groups + index * kNameInfo, group, groupSize) ||
        groupSize < kDirectoryHeader)
        return false;
    const uint32_t images = file.at16(group + 4);
    if ((groupSize - kDirectoryHeader) / kGroupEntry < images)
        return false;
    // The icons the group names, each read from every icon of its id.
    std::vector<bool> named(0x10000, false);
    for (uint32_t i = 0; i < images; ++i)
        named[file.at16(group + kDirectoryHeader + i * kGroupEntry + 12) | 0x8000] = true;
    for (uint32_t j = 0; j < iconCount; ++j) {
        uint64_t image = 0;
        uint64_t imageSize = 0;
        if (named[file.at16(icons + j * kNameInfo + 6)] &&
            (!place(icons + j * kNameInfo, image, imageSize) ||
             !isSoundIconImage(file.data + image, static_cast<size_t>(imageSize),
                               static_cast<size_t>(file.size - image))))
            return false;
    }
    return true;
}

} // namespace

bool isSoundIconImage(const uint8_t* bytes, size_t size, size_t available) {
    if (size >= sizeof(kPngSignature) && std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0)
        return true;
    ImageHeader header = {};
    if (!readHeader(bytes, size, header))
        return false;
    // An icon's bitmap holds the colour image above its mask: twice as high.
    const int64_t height = header.height / 2;
    const uint32_t bits = header.bitCount;
    if (header.width < 1 || header.height % 2 != 0 || height < 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // The system's loaders multiply the width by the bit count in 32 bits.
    if (header.width * bits > INT32_MAX - 31)
        return false;
    const bool bitFields = header.compression == BI_BITFIELDS && (bits == 16 || bits == 32);
    if (header.compression != BI_RGB && !bitFields)
        return false;
    if (header.coloursUsed > 256)
        return false;
    uint64_t colours = header.coloursUsed;
    if (colours == 0 && bits <= 8)
        colours = uint64_t(1) << bits;
    // The three colour masks follow a plain info header; longer ones hold them.
    const uint64_t masks = bitFields && header.size == sizeof(BITMAPINFOHEADER) ? 3 * sizeof(DWORD) : 0;
    const uint64_t pixelsEnd =
        header.size + masks + colours * header.colourEntry + rowBytes(header.width, bits) * height;
    if (pixelsEnd > size)
        return false;
    // Without its mask in the file, a 32-bit image is drawn by its alpha.
    return bits == 32 || pixelsEnd + rowBytes(header.width, 1) * height <= available;
}

bool isSoundIconDirectory(const uint8_t* bytes, size_t size) {
    if (size < kDirectoryHeader)
        return false;
    const uint16_t type = read16(bytes + 2);
    const size_t count = read16(bytes + 4);
    if (read16(bytes) != 0 || (type != 1 && type != 2) || count == 0 ||
        (size - kDirectoryHeader) / kFileEntry < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + kDirectoryHeader + i * kFileEntry;
        const uint32_t length = read32(entry + 8);
        const uint32_t offset = read32(entry + 12);
        if (offset > size || length > size - offset || !isSoundIconImage(bytes + offset, length, size - offset))
            return false;
    }
    return true;
}

bool isSoundIconFile(const wchar_t* path) {
    CMappedFile file(path);
    return file.data() && isSoundIconDirectory(file.data(), file.size());
}

bool isSoundIconModule(const uint8_t* bytes, size_t size, int32_t index) {
    const FileBytes file = {bytes, size};
    if (!file.has(0, sizeof(IMAGE_DOS_HEADER)) || file.at16(0) != IMAGE_DOS_SIGNATURE)
        return false;
    const uint64_t header = file.at32(offsetof(IMAGE_DOS_HEADER, e_lfanew));
    if (file.has(header, 4) && file.at32(header) == IMAGE_NT_SIGNATURE)
        return isSoundPeModule(file, header, index);
    if (file.has(header, 2) && file.at16(header) == IMAGE_OS2_SIGNATURE)
        return isSoundNeModule(file, header, index);
    return false;
}

bool isSoundIconSource(const wchar_t* path, int32_t index, std::wstring* found) {
    // Icons by resource id are loaded from the module the loader finds,
    // which adds ".dll" to a name without an extension.
    const wchar_t* extension = index < 0 ? L".dll" : nullptr;
    std::vector<wchar_t> name(MAX_PATH + 1);
    DWORD length = SearchPathW(nullptr, path, extension, static_cast<DWORD>(name.size()), name.data(), nullptr);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = SearchPathW(nullptr, path, extension, static_cast<DWORD>(name.size()), name.data(), nullptr);
    }
    if (length == 0 || length >= name.size())
        return false;
    if (found)
        found->assign(name.data(), length);
    CMappedFile file(name.data());
    if (!file.data())
        return false;
    if (file.size() >= 2 && file.data()[0] == 'M' && file.data()[1] == 'Z')
        return isSoundIconModule(file.data(), file.size(), index);
    return isSoundIconDirectory(file.data(), file.size());
}

} // namespace win32
} // namespace kivo
