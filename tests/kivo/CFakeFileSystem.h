// A file system of the test's making for one URI scheme: it holds items by
// path, each a name and its bytes, notes the operations it is asked, and
// opens its items' bytes as memory streams, so that it can be registered
// with the file-system manager and the stream manager alike.
#pragma once

#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileSystem.h"
#include "kivo/IInStream.h"
#include "kivo/IURI.h"

#include "kivo/CFakeStreamFactory.h"
#include "kivo/TestText.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kivotest {

class CFakeFileObject : public kivo::CObject, public virtual kivo::IFileObject {
public:
    CFakeFileObject(const kivo::IURI* uri, std::wstring name, uint64_t size, bool folder)
        : m_uri(uri->clone()), m_name(std::move(name)), m_size(size), m_folder(folder) {}

    int32_t getType() override { return m_folder ? kFolder : kFile; }
    bool isFile() override { return !m_folder; }
    bool isFolder() override { return m_folder; }
    bool mightContainFolders() override { return m_folder; }
    bool mightContainNonVirtualItems() override { return m_folder; }
    kivo::String getName() override { return kivo::String::fromWChar(m_name.c_str()); }
    uint64_t getSize() override { return m_size; }
    int64_t getAccessedTimeMicros() override { return 0; }
    int64_t getModifiedTimeMicros() override { return 0; }
    int64_t getCreatedTimeMicros() override { return 0; }
    void setCreatedTimeMicros(int64_t) override {}
    uint32_t getAttributes() override { return 0; }
    void setAttributes(uint32_t) override {}
    kivo::P<kivo::IURI> getURI() override { return m_uri; }
    kivo::P<kivo::IURI> getIconURI(bool) override { return nullptr; }
    kivo::String getTypeName() override { return kivo::String(L"fake"); }

private:
    kivo::P<kivo::IURI> m_uri;
    std::wstring m_name;
    uint64_t m_size;
    bool m_folder;
};

// Hands out its bytes once, then fails, as a device unplugged mid-copy.
class CBreakingStream : public kivo::CMemoryIOStream {
public:
    explicit CBreakingStream(kivo::IMemoryBlock* block) : kivo::CMemoryIOStream(block, nullptr) {}
    int32_t read(void* buffer, int32_t count) override {
        if (m_reads++ > 0)
            throw kivo::CError(kivo::String("device gone"), kivo::String("Error"));
        return kivo::CMemoryIOStream::read(buffer, count);
    }

private:
    int m_reads = 0;
};

class CFakeFileSystem : public CFakeStreamFactory, public virtual kivo::IFileSystem {
public:
    struct Item {
        std::wstring name;
        std::vector<uint8_t> bytes;
        bool breaks;
    };

    // Calls are noted as "operation uri" (copyFile: "copyFile source target").
    explicit CFakeFileSystem(const wchar_t* scheme) : CFakeStreamFactory("fake", nullptr), m_scheme(scheme) {}

    // An item at the URI's path, shown under name.
    // A breaking item's stream fails at its second read.
    void addItem(const std::wstring& path, const std::wstring& name, std::vector<uint8_t> bytes,
                 bool breaks = false) {
        m_items[path] = Item{name, std::move(bytes), breaks};
    }

    std::vector<std::wstring> calls;

    bool supportsURI(const kivo::IURI* uri) override { return uri && uri->hasScheme(kivo::String(m_scheme.c_str())); }
    kivo::P<kivo::IFileObjectCursor> createFolderContentsCursor(const kivo::IURI*, const kivo::String&) override {
        throw kivo::CMethodNotImplementedError(kivo::String("CFakeFileSystem::createFolderContentsCursor"), this);
    }
    kivo::P<kivo::IFileObject> createFileObject(const kivo::IURI* uri) override {
        note(L"createFileObject", uri);
        const Item* item = find(uri);
        if (!item)
            throw kivo::CError(kivo::String("no such item"), kivo::String("Error"));
        return kivo::make<CFakeFileObject>(uri, item->name, item->bytes.size(), false);
    }
    kivo::P<kivo::IFileInformation> getFileInformation(const kivo::IURI* uri) override {
        note(L"getFileInformation", uri);
        throw kivo::CMethodNotImplementedError(kivo::String("CFakeFileSystem::getFileInformation"), this);
    }
    void copyFile(const kivo::IURI* source, const kivo::IURI* target, bool, kivo::ICopyFileProgessListener*) override {
        calls.push_back(L"copyFile " + text(source) + L" " + text(target));
        m_items[kivo::test::wideText(target->getPath())] = Item{kivo::test::wideText(target->getFilename()), {}, false};
    }
    bool deleteFile(const kivo::IURI* uri, bool toRecycleBin) override {
        note(toRecycleBin ? L"deleteFile to recycle bin" : L"deleteFile", uri);
        return m_items.erase(kivo::test::wideText(uri->getPath())) > 0;
    }
    bool deleteFolder(const kivo::IURI* uri, bool toRecycleBin) override {
        note(toRecycleBin ? L"deleteFolder to recycle bin" : L"deleteFolder", uri);
        return false;
    }
    bool deleteNonEmptyFolder(const kivo::IURI* uri, bool) override {
        note(L"deleteNonEmptyFolder", uri);
        return false;
    }
    bool createFolder(const kivo::IURI* uri, bool) override {
        note(L"createFolder", uri);
        return true;
    }

    kivo::P<kivo::IInStream> tryOpenInStream(const kivo::IURI& uri, int32_t) override {
        const Item* item = find(&uri);
        if (!item)
            return nullptr;
        kivo::P<kivo::CMemoryBlock> block =
            kivo::CMemoryBlock::create(static_cast<int32_t>(item->bytes.size()), item->bytes.data());
        if (item->breaks)
            return kivo::make<CBreakingStream>(block.get());
        return kivo::make<kivo::CMemoryIOStream>(block.get(), nullptr);
    }

private:
    static std::wstring text(const kivo::IURI* uri) { return kivo::test::wideText(uri->toString()); }
    void note(const wchar_t* operation, const kivo::IURI* uri) { calls.push_back(operation + (L" " + text(uri))); }
    const Item* find(const kivo::IURI* uri) {
        if (!supportsURI(uri))
            return nullptr;
        auto found = m_items.find(kivo::test::wideText(uri->getPath()));
        return found == m_items.end() ? nullptr : &found->second;
    }

    std::wstring m_scheme;
    std::map<std::wstring, Item> m_items;
};

} // namespace kivotest
