// A file system of the test's making for one or more URI schemes: it holds
// items by path (files with their bytes, folders with a final "/"), notes the
// operations it is asked, and opens its items' bytes as memory streams, so
// that it can be registered with the file-system manager and the stream
// manager alike.
//
// Two records: calls, this file system's own operations as "operation uri";
// and, when the test hands one over, a journal shared by several fakes in
// which every question and operation appears as "name operation", so that a
// test sees which file system was asked, in which order.
#pragma once

#include "kivo/CConstArray.h"
#include "kivo/CError.h"
#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidVolumeIDError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CObject.h"
#include "kivo/CURI.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystem.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IInStream.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IURI.h"
#include "kivo/TFrailArray.h"

#include "kivo/CFakeStreamFactory.h"
#include "kivo/TestText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kivotest {

// Item times in microseconds.
struct FakeTimes {
    int64_t created = 0;
    int64_t accessed = 0;
    int64_t modified = 0;
};

// A snapshot of one item: name, size, kind and times are copied when it is made, so later changes
// to the file system's item do not show in it. The setters do nothing, so a time or attribute set
// here does not come back from the getters.
class CFakeFileObject : public kivo::CObject, public virtual kivo::IFileObject {
public:
    using Times = FakeTimes;

    // Takes a clone of uri, which therefore must not be null and need not outlive the call.
    CFakeFileObject(const kivo::IURI* uri, std::wstring name, uint64_t size, bool folder, Times times = {})
        : m_uri(uri->clone()), m_name(std::move(name)), m_size(size), m_folder(folder), m_times(times) {}

    int32_t getType() override { return m_folder ? kFolder : kFile; }
    bool isFile() override { return !m_folder; }
    bool isFolder() override { return m_folder; }
    bool mightContainFolders() override { return m_folder; }
    bool mightContainNonVirtualItems() override { return m_folder; }
    kivo::String getName() override { return kivo::String::fromWChar(m_name.c_str()); }
    uint64_t getSize() override { return m_size; }
    int64_t getAccessedTimeMicros() override { return m_times.accessed; }
    int64_t getModifiedTimeMicros() override { return m_times.modified; }
    int64_t getCreatedTimeMicros() override { return m_times.created; }
    void setCreatedTimeMicros(int64_t) override {}
    uint32_t getAttributes() override { return 0; }
    void setAttributes(uint32_t) override {}
    // Gives out the held URI itself, not a further clone, so all callers share one object.
    kivo::P<kivo::IURI> getURI() override { return m_uri; }
    kivo::P<kivo::IURI> getIconURI(bool) override { return nullptr; }
    kivo::String getTypeName() override { return kivo::String(L"fake"); }

private:
    kivo::P<kivo::IURI> m_uri;
    std::wstring m_name;
    uint64_t m_size;
    bool m_folder;
    Times m_times;
};

// Walks a list of items made in advance; as a file object it answers for
// the item it stands on.
class CFakeFolderCursor : public kivo::CObject, public virtual kivo::IFileObjectCursor {
public:
    explicit CFakeFolderCursor(std::vector<kivo::P<kivo::IFileObject>> items) : m_items(std::move(items)) {}

    // Must be called before the first item is read, since the position starts at -1. With two
    // items it moves to 0 and 1, answering true, then to 2, answering false; from there on item()
    // throws.
    bool next() override { return ++m_at < static_cast<int>(m_items.size()); }
    kivo::P<kivo::IFileObjectCursor> createSubFolderCursor() override {
        throw kivo::CMethodNotImplementedError(kivo::String("CFakeFolderCursor::createSubFolderCursor"), this);
    }

    int32_t getType() override { return item()->getType(); }
    bool isFile() override { return item()->isFile(); }
    bool isFolder() override { return item()->isFolder(); }
    bool mightContainFolders() override { return item()->mightContainFolders(); }
    bool mightContainNonVirtualItems() override { return item()->mightContainNonVirtualItems(); }
    kivo::String getName() override { return item()->getName(); }
    uint64_t getSize() override { return item()->getSize(); }
    int64_t getAccessedTimeMicros() override { return item()->getAccessedTimeMicros(); }
    int64_t getModifiedTimeMicros() override { return item()->getModifiedTimeMicros(); }
    int64_t getCreatedTimeMicros() override { return item()->getCreatedTimeMicros(); }
    void setCreatedTimeMicros(int64_t micros) override { item()->setCreatedTimeMicros(micros); }
    uint32_t getAttributes() override { return item()->getAttributes(); }
    void setAttributes(uint32_t attributes) override { item()->setAttributes(attributes); }
    kivo::P<kivo::IURI> getURI() override { return item()->getURI(); }
    kivo::P<kivo::IURI> getIconURI(bool open) override { return item()->getIconURI(open); }
    kivo::String getTypeName() override { return item()->getTypeName(); }

private:
    // Every property of the cursor goes through here, so reading before the first next() or after
    // the last item raises a CError instead of indexing outside the list. The pointer is borrowed
    // from m_items.
    kivo::IFileObject* item() {
        if (m_at < 0 || m_at >= static_cast<int>(m_items.size()))
            throw kivo::CError(kivo::String("the cursor stands on no item"));
        return m_items[m_at].get();
    }

    std::vector<kivo::P<kivo::IFileObject>> m_items;
    int m_at = -1;
};

// Hands out its bytes once, then fails, as a device unplugged mid-copy.
class CBreakingStream : public kivo::CMemoryIOStream {
public:
    explicit CBreakingStream(kivo::IMemoryBlock* block) : kivo::CMemoryIOStream(block, nullptr) {}
    // Counts calls, not bytes. Even if the first read delivers the whole content, the next call
    // throws, so a copy loop that reads on to find the end of the stream fails as well.
    int32_t read(void* buffer, int32_t count) override {
        if (m_reads++ > 0)
            throw kivo::CError(kivo::String("device gone"), kivo::String("Error"));
        return kivo::CMemoryIOStream::read(buffer, count);
    }

private:
    int m_reads = 0;
};

// Items are keyed by path alone, without the scheme: when several schemes are served, the same
// path names the same item under each of them. Being a stream factory as well, one object gives
// the item's metadata and its streams from the same map.
class CFakeFileSystem : public CFakeStreamFactory, public virtual kivo::IFileSystem {
public:
    struct Item {
        // What file objects report as the name; it is independent of the path. addFolder leaves it
        // empty.
        std::wstring name;
        std::vector<uint8_t> bytes;
        // Its stream fails at its second read.
        bool breaks = false;
        bool folder = false;
        CFakeFileObject::Times times;
        // Writes into it fail once this many have gone through; -1 never.
        int writesBeforeFailure = -1;
        // copyFile of it raises a CFileError.
        bool copyFails = false;
    };

    // Serves URIs of scheme; its volume ids start with scheme and ":".
    explicit CFakeFileSystem(const wchar_t* scheme, std::wstring name = L"fake")
        : CFakeStreamFactory("fake", nullptr), m_schemes{scheme}, m_name(std::move(name)) {}

    std::vector<std::wstring> calls;
    // Shared by the fakes of one test; null keeps no journal.
    std::vector<std::wstring>* journal = nullptr;
    // copyFile raises CMethodNotImplementedError for a source of another
    // file system, as the disk file system does; otherwise it copies
    // anything, carrying the bytes of its own items.
    bool refusesForeignCopies = false;
    // createFolder answers true and makes nothing.
    bool createsNoFolders = false;
    // Answers of the file system's own.
    uint64_t availableSpace = 0;
    // The answer of isVirtualURI for any URI, whatever its scheme.
    bool virtualURIs = false;
    std::vector<std::wstring> volumeIDs;
    std::vector<std::wstring> rootURIs;

    // Widens supportsURI, the opening of streams and the prefixes that isVolumeID accepts, as they
    // all go through m_schemes.
    void serveAlso(const wchar_t* scheme) { m_schemes.push_back(scheme); }

    // An item at the URI's path, shown under name.
    // A breaking item's stream fails at its second read.
    void addItem(const std::wstring& path, const std::wstring& name, std::vector<uint8_t> bytes,
                 bool breaks = false) {
        Item item;
        item.name = name;
        item.bytes = std::move(bytes);
        item.breaks = breaks;
        put(path, item);
    }
    // A folder at path, which ends with "/".
    void addFolder(const std::wstring& path) {
        // The final "/" matters: find looks for a folder by adding it, and
        // createFolderContentsCursor recognises a direct subfolder by it.
        Item item;
        item.folder = true;
        put(path, item);
    }
    // Stores a copy in a new object and replaces what was at the path. A pointer from itemAt to
    // the replaced item may dangle afterwards, and a stream still open on it goes on writing into
    // the old item. This is also the way to set up items with times, copyFails or
    // writesBeforeFailure.
    void put(const std::wstring& path, const Item& item) { m_items[path] = std::make_shared<Item>(item); }
    // Null when there is none.
    Item* itemAt(const std::wstring& path) {
        // Uses find and not the map's index operator, which would add an empty entry for a path
        // that was only asked about.
        auto found = m_items.find(path);
        return found == m_items.end() ? nullptr : found->second.get();
    }
    // In ascending order of the paths, as the map keeps them, whatever the order of adding.
    std::vector<std::wstring> paths() const {
        std::vector<std::wstring> all;
        for (const auto& entry : m_items)
            all.push_back(entry.first);
        return all;
    }

    // Tells the volume listeners, the last added first, as a file system does.
    void tellVolumeAdded(const kivo::IURI* root) {
        m_listeners.visitFromLast([&](kivo::IFileSystemVolumeListener* listener) { listener->onVolumeAdded(this, root); });
    }
    void tellVolumeRemoved(const kivo::IURI* root) {
        m_listeners.visitFromLast(
            [&](kivo::IFileSystemVolumeListener* listener) { listener->onVolumeRemoved(this, root); });
    }
    // How many entries of the listener list hold listener.
    int entriesOf(kivo::IFileSystemVolumeListener* listener) const {
        // Counts instead of stopping at the first match, so a test can see a listener that was
        // added twice or not removed.
        int count = 0;
        for (int32_t i = 0; i < m_listeners.getCount(); ++i)
            count += m_listeners.get(i).get() == listener ? 1 : 0;
        return count;
    }

    bool supportsURI(const kivo::IURI* uri) override {
        ask(L"supportsURI");
        return serves(uri);
    }
    bool isVolumeID(const kivo::String& id) override {
        ask(L"isVolumeID");
        // The colon is part of the prefix, so a scheme "wpd" accepts "wpd:1" but not "wpdx:1". A
        // null id belongs to no scheme.
        for (const std::wstring& scheme : m_schemes)
            if (!id->isNull() && id->startsWith((scheme + L":").c_str()))
                return true;
        return false;
    }
    kivo::P<kivo::IFileSystemVolume> getVolumeFromURI(const kivo::IURI* uri) override {
        note(L"getVolumeFromURI", uri);
        return nullptr;
    }
    kivo::P<kivo::IFileSystemVolume> getVolume(const kivo::String& id) override {
        note(L"getVolume " + kivo::test::wideText(id));
        return nullptr;
    }
    kivo::P<kivo::IConstEnum> getVolumeIDEnum(const kivo::String& scheme) override {
        // A null scheme is written as "(null)" so that the record tells it from an empty one. The
        // scheme only goes into the record; the same volumeIDs are listed for any of them.
        note(L"getVolumeIDEnum " + (scheme->isNull() ? std::wstring(L"(null)") : kivo::test::wideText(scheme)));
        kivo::P<kivo::IConstArray> ids = kivo::createConstArray();
        for (const std::wstring& id : volumeIDs)
            ids->add(kivo::String::fromWChar(id.c_str()).get());
        return kivo::enumerateArray(ids);
    }
    void addVolumeListener(kivo::IFileSystemVolumeListener* listener) override {
        note(L"addVolumeListener");
        m_listeners.add(listener);
    }
    void addOwnedVolumeListener(kivo::IFileSystemVolumeListener* listener) override {
        note(L"addOwnedVolumeListener");
        m_listeners.addOwned(listener);
    }
    void removeVolumeListener(kivo::IFileSystemVolumeListener* listener) override {
        note(L"removeVolumeListener");
        m_listeners.remove(listener);
    }
    uint64_t getAvailableSpaceInFolder(const kivo::IURI* folder) override {
        note(L"getAvailableSpaceInFolder", folder);
        return availableSpace;
    }
    kivo::P<kivo::IConstEnum> createRootURIEnum() override {
        note(L"createRootURIEnum");
        kivo::P<kivo::IConstArray> roots = kivo::createConstArray();
        for (const std::wstring& root : rootURIs)
            roots->add(kivo::CURI::create(kivo::String::fromWChar(root.c_str())).get());
        // The array is filled anew at each call, so changes to rootURIs between two calls show in
        // the second.
        return kivo::enumerateArray(roots);
    }
    kivo::P<kivo::IConstEnum> createTraceFromRootEnum(const kivo::IURI* uri) override {
        note(L"createTraceFromRootEnum", uri);
        return nullptr;
    }
    // The items right inside the folder, in the order of their paths.
    kivo::P<kivo::IFileObjectCursor> createFolderContentsCursor(const kivo::IURI* folder,
                                                                const kivo::String&) override {
        note(L"createFolderContentsCursor", folder);
        // The folder's path must end with "/". Without it, "/a" would also match "/ab.txt" and the
        // entry "/a/" of the folder itself.
        std::wstring prefix = kivo::test::wideText(folder->getPath());
        std::vector<kivo::P<kivo::IFileObject>> inside;
        for (const auto& entry : m_items) {
            const std::wstring& path = entry.first;
            // Paths no longer than the prefix are skipped, which leaves out the folder's own
            // entry.
            if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
                continue;
            // A slash after the prefix means a deeper level, unless it is the last character,
            // which marks a subfolder. For "/a/", the paths "/a/b.txt" and "/a/b/" are listed and
            // "/a/b/c.txt" is not.
            size_t slash = path.find(L'/', prefix.size());
            if (slash != std::wstring::npos && slash != path.size() - 1)
                continue;
            kivo::P<kivo::IURI> uri = kivo::CURI::create(kivo::String::fromWChar(
                (kivo::test::wideText(folder->getScheme()) + L"://" + path).c_str()));
            inside.push_back(objectOf(uri, *entry.second));
        }
        return kivo::make<CFakeFolderCursor>(std::move(inside));
    }
    kivo::P<kivo::IFileObjectCursor> createVirtualFolderContentsCursor(const kivo::IURI* folder) override {
        note(L"createVirtualFolderContentsCursor", folder);
        return nullptr;
    }
    bool isVirtualURI(const kivo::IURI* uri) override {
        note(L"isVirtualURI", uri);
        return virtualURIs;
    }
    // A folder is found by its URI with or without the final "/".
    kivo::P<kivo::IFileObject> createFileObject(const kivo::IURI* uri) override {
        // Noted before the lookup, so a request that ends in CFileNotFoundError is in the records
        // too.
        note(L"createFileObject", uri);
        const Item* found = find(uri);
        if (!found)
            throw kivo::CFileNotFoundError(uri);
        // The object carries the URI as it was asked for, so a folder found without its final "/"
        // also reports it without.
        return objectOf(uri, *found);
    }
    kivo::P<kivo::IURI> getIconURI() override {
        note(L"getIconURI");
        return nullptr;
    }
    kivo::P<kivo::IStreamFactory> createStreamFactory(const kivo::IURI*) override {
        note(L"createStreamFactory");
        return nullptr;
    }
    kivo::P<kivo::IFileInformation> getFileInformation(const kivo::IURI* uri) override {
        note(L"getFileInformation", uri);
        throw kivo::CMethodNotImplementedError(kivo::String("CFakeFileSystem::getFileInformation"), this);
    }
    void copyFile(const kivo::IURI* source, const kivo::IURI* target, bool, kivo::ICopyFileProgressListener*) override {
        // Recorded directly because note takes a single URI. This comes before the failures below,
        // so refused and failed copies are in the records as well.
        calls.push_back(L"copyFile " + text(source) + L" " + text(target));
        journalize(L"copyFile");
        if (refusesForeignCopies && !serves(source))
            throw kivo::CMethodNotImplementedError(kivo::String("CFakeFileSystem::copyFile"), this);
        // A fresh item takes only the bytes from the source; flags such as breaks and the times
        // stay at their defaults. If the source is not found here, the target is still made, with
        // no bytes.
        Item copy;
        copy.name = kivo::test::wideText(target->getFilename());
        if (const Item* original = find(source)) {
            // Thrown before put, so a failed copy leaves the target path as it was.
            if (original->copyFails)
                throw kivo::CFileError(kivo::String("copy failed"), nullptr);
            copy.bytes = original->bytes;
        }
        // Replaces an existing target without looking at the overwrite argument, and the progress
        // listener is not called.
        put(kivo::test::wideText(target->getPath()), copy);
    }
    bool deleteFile(const kivo::IURI* uri, bool toRecycleBin) override {
        note(toRecycleBin ? L"deleteFile to recycle bin" : L"deleteFile", uri);
        // Needs the exact path, without find's second try for folders, and answers whether
        // something was there. The recycle bin flag changes only the recorded text.
        return m_items.erase(kivo::test::wideText(uri->getPath())) > 0;
    }
    bool deleteFolder(const kivo::IURI* uri, bool toRecycleBin) override {
        note(toRecycleBin ? L"deleteFolder to recycle bin" : L"deleteFolder", uri);
        // Removes nothing, even for a folder that exists; only deleteNonEmptyFolder takes folders
        // away.
        return false;
    }
    // The folder and everything whose path starts with its own.
    bool deleteNonEmptyFolder(const kivo::IURI* uri, bool toRecycleBin) override {
        note(toRecycleBin ? L"deleteNonEmptyFolder to recycle bin" : L"deleteNonEmptyFolder", uri);
        std::wstring prefix = kivo::test::wideText(uri->getPath());
        bool any = false;
        for (auto at = m_items.begin(); at != m_items.end();) {
            // Matches by prefix, so the path needs its final "/": "/a/" takes "/a/" and
            // "/a/b.txt", while "/a" would also take "/ab.txt".
            if (at->first.compare(0, prefix.size(), prefix) == 0) {
                // erase returns the entry after the removed one, which is why the loop header does
                // not advance; incrementing the erased iterator would be undefined.
                at = m_items.erase(at);
                any = true;
            } else {
                ++at;
            }
        }
        return any;
    }
    bool createFolder(const kivo::IURI* uri, bool failIfExists) override {
        // failIfExists only goes into the record. An existing entry at the path is replaced and
        // the answer is still true.
        note(failIfExists ? L"createFolder failing if it exists" : L"createFolder", uri);
        if (!createsNoFolders)
            addFolder(kivo::test::wideText(uri->getPath()));
        return true;
    }

    kivo::P<kivo::IInStream> tryOpenInStream(const kivo::IURI& uri, int32_t shareMode) override {
        // A URI of another scheme gives null before anything is noted, so calls holds only
        // openings meant for this file system.
        if (!serves(&uri))
            return nullptr;
        note(L"openInStream share " + std::to_wstring(shareMode), &uri);
        // A missing item or a folder gives null rather than an exception, but the attempt has been
        // noted by then.
        const Item* item = find(&uri);
        if (!item || item->folder)
            return nullptr;
        kivo::P<kivo::CMemoryBlock> block =
            kivo::CMemoryBlock::create(static_cast<int32_t>(item->bytes.size()), item->bytes.data());
        if (item->breaks)
            return kivo::make<CBreakingStream>(block.get());
        return kivo::make<kivo::CMemoryIOStream>(block.get(), nullptr);
    }
    // Creates or truncates the item at once, as a disk file would be.
    kivo::P<kivo::IOutStream> tryOpenOutStream(const kivo::IURI& uri, int32_t shareMode, int32_t creation,
                                               bool deleteOnClose) override {
        if (!serves(&uri))
            return nullptr;
        // Share mode, creation and deleteOnClose are only recorded. They do not change what
        // happens: the item is created or emptied in any case and stays after the stream is gone.
        note(L"openOutStream share " + std::to_wstring(shareMode) + L" creation " + std::to_wstring(creation) +
                 L" deleteOnClose " + (deleteOnClose ? L"true" : L"false"),
             &uri);
        std::wstring path = kivo::test::wideText(uri.getPath());
        // The index operator adds a null pointer for a new path. It has to be filled at once,
        // because the other methods dereference the entries without a check.
        std::shared_ptr<Item> target = m_items[path];
        if (!target)
            target = m_items[path] = std::make_shared<Item>();
        target->name = kivo::test::wideText(uri.getFilename());
        // Only the bytes are cleared. A writesBeforeFailure set earlier through put stays in
        // force, which is how a test makes an output stream fail.
        target->bytes.clear();
        return kivo::make<COutStream>(target);
    }

private:
    // Writes into an item as they come.
    class COutStream : public kivo::CMemoryIOStream {
    public:
        // Shares ownership of the item, so writing stays valid even if the path is deleted or
        // replaced while the stream is open.
        explicit COutStream(std::shared_ptr<Item> item) : kivo::CMemoryIOStream(nullptr, nullptr), m_item(item) {}
        void write(const void* data, int32_t count) override {
            // With 2, two writes pass and lower the count to 0, and the third throws before
            // storing anything. The count belongs to the item, so it runs on over several streams
            // opened on it. At -1 neither condition holds and the count stays untouched.
            if (m_item->writesBeforeFailure == 0)
                throw kivo::CError(kivo::String("disk full"), kivo::String("Error"));
            if (m_item->writesBeforeFailure > 0)
                --m_item->writesBeforeFailure;
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            // Appends to the end of the item whatever the stream's position, so the bytes can be
            // read from the item before the stream is closed. The base class then gets the same
            // bytes for its own memory.
            m_item->bytes.insert(m_item->bytes.end(), bytes, bytes + count);
            kivo::CMemoryIOStream::write(data, count);
        }

    private:
        std::shared_ptr<Item> m_item;
    };

    static std::wstring text(const kivo::IURI* uri) { return kivo::test::wideText(uri->toString()); }

    // A null URI is served by no scheme, so callers need not check for null first.
    bool serves(const kivo::IURI* uri) const {
        for (const std::wstring& scheme : m_schemes)
            if (uri && uri->hasScheme(kivo::String(scheme.c_str())))
                return true;
        return false;
    }
    void journalize(const std::wstring& operation) {
        if (journal)
            journal->push_back(m_name + L" " + operation);
    }
    // Questions go to the journal only.
    void ask(const wchar_t* question) { journalize(question); }
    void note(const std::wstring& operation, const kivo::IURI* uri = nullptr) {
        calls.push_back(uri ? operation + L" " + text(uri) : operation);
        journalize(operation);
    }
    const Item* find(const kivo::IURI* uri) {
        if (!serves(uri))
            return nullptr;
        std::wstring path = kivo::test::wideText(uri->getPath());
        // The exact path wins; only then is "/" added, so "/DCIM" finds the folder stored as
        // "/DCIM/". The folder flag is checked in this second step, so a file item stored under
        // such a path is not taken for a folder.
        if (const Item* found = itemAt(path))
            return found;
        const Item* folder = itemAt(path + L"/");
        return folder && folder->folder ? folder : nullptr;
    }
    kivo::P<kivo::IFileObject> objectOf(const kivo::IURI* uri, const Item& item) {
        // Copies the values out of the item, so the result does not depend on the item staying in
        // the map.
        return kivo::make<CFakeFileObject>(uri, item.name, item.bytes.size(), item.folder, item.times);
    }

    std::vector<std::wstring> m_schemes;
    std::wstring m_name;
    // Ordered, which gives the cursor and paths() their order. The items are shared because an
    // open output stream holds on to its item as well.
    std::map<std::wstring, std::shared_ptr<Item>> m_items;
    kivo::TFrailArray<kivo::IFileSystemVolumeListener> m_listeners;
};

} // namespace kivotest
