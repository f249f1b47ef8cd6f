// A value store held as a tree of variants whose root is a JSON object. A
// file store reads its file when made, whatever its mode, and writes it,
// pretty-printed as UTF-8 without a byte-order mark, only when saved; a file
// without a mark that is no well-formed UTF-8 (one written by hand in the
// code page) is read in the system code page, so no character is lost. Values
// are typed JSON values, sub-stores nested objects shared with the parent's
// tree; a sub-store keeps its root, and saving it saves the root's file.
// Arrays and nulls of the file stay in the tree and are written back
// unchanged; the typed loads do not read them.
//
// Unlike the XML store this store enforces its mode: loads other than
// loadString need read access, changes and saves need write access, else
// CFileAccessDeniedError "No read access" / "No write access". A double the
// file could not hold again (one that is not finite) is refused with
// CInvalidArgError; texts and names keep every character, U+0000 included.
//
// A root store and its sub-stores share one lock, which every operation
// holds: threads may share them. assignTo gives the target its values
// without holding it.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IURI.h"
#include "kivo/IValueStore.h"
#include "kivo/P.h"

#include <cstddef>
#include <cstdint>

namespace kivo {

class CVariantMap;

class CJsonValueStore : public CObject, public virtual IValueStore {
public:
    // A store of the file at uri, read now when it exists; errors of reading
    // leave the constructor.
    CJsonValueStore(const IURI& uri, uint32_t mode);
    ~CJsonValueStore() override;

    CJsonValueStore(const CJsonValueStore&) = delete;
    CJsonValueStore& operator=(const CJsonValueStore&) = delete;

    // Replaces the content by the document of the stream, decoded as a file
    // is; the store then has no file, so save and reload do nothing.
    void load(IInStream& input) override;
    void store(IOutStream& output) override;
    uint32_t getMode() override;

    void storeString(const String& name, const String& value) override;
    // Held as a 64-bit integer.
    void storeInt(const String& name, int32_t value) override;
    void storeInt64(const String& name, int64_t value) override;
    void storeBool(const String& name, bool value) override;
    void storeDouble(const String& name, double value) override;
    // Binary values are not kept in JSON: both raise CException "Not implemented".
    void storeBinary(const String& name, const IMemoryBlock& value) override;
    void storeBinary(const String& name, const void* data, uint32_t byteCount) override;

    String loadString(const String& name, const String& defaultValue, bool* found = nullptr) override;
    // The default for a value outside the 32-bit range.
    int32_t loadInt(const String& name, int32_t defaultValue, bool* found = nullptr) override;
    int64_t loadInt64(const String& name, int64_t defaultValue, bool* found = nullptr) override;
    // A boolean's value, or whether a text is exactly "true".
    bool loadBool(const String& name, bool defaultValue, bool* found = nullptr) override;
    // Also reads an integer, as a whole double comes back from the file.
    double loadDouble(const String& name, double defaultValue, bool* found = nullptr) override;
    P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                               bool* found = nullptr) override;

    // The sub-store gets the mode asked for; a missing one is made, in place
    // of any value of that name, only when that mode and this store's allow
    // writing.
    P<IValueStore> openSubValueStore(const String& name, uint32_t mode) override;
    bool hasValue(const String& name) override;
    bool hasSubValueStore(const String& name) override;
    P<IConstEnum> getValueNames() override;
    P<IConstEnum> getSubValueStoreNames() override;
    // Both remove the name's value or sub-store, whatever it holds.
    void removeValue(const String& name) override;
    void removeSubValueStore(const String& name) override;

    void save() override;
    // Reads the file again; when that fails the content stays as it was.
    void reload() override;
    void assignTo(IValueStore& target) override;

private:
    CJsonValueStore(CJsonValueStore* root, CVariantMap* content, uint32_t mode);

    void requireRead() const;
    void requireWrite() const;
    const IURI* uri() const;
    // store without its flush; the caller holds the lock.
    void writeDocument(IOutStream& output);

    const bool m_pretty;
    const uint32_t m_mode;
    // The root's, shared with its sub-stores: every operation holds it.
    const CMutexHolder m_mutex;
    P<IURI> m_uri;
    P<CVariantMap> m_content;
    // The store whose file a sub-store's save writes; null for a root.
    const P<CJsonValueStore> m_root;
    // The length in UTF-8 bytes of the document last written.
    size_t m_printedBytes = 0;
};

} // namespace kivo
