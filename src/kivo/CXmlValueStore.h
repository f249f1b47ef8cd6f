// A value store held as a TinyXML document. A file store reads its XML file
// when made and writes the whole file again after every change: the UTF-8
// byte-order mark, then the root element, one element per line indented by
// tabs. Values are attributes of the store's element, sub-stores its child
// elements. The in-memory store touches no file and keeps each value as a
// child element holding one text node.
//
// Names are escaped for XML ("1st value" is held as "__L__1st__32__value");
// a name that stays no XML name after escaping is refused before anything
// changes. The access mode is recorded, never enforced.
//
// A root store and its sub-stores share one lock, which every operation
// holds, the file's writing included: threads may share them.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/CURI.h"
#include "kivo/IValueStore.h"
#include "kivo/P.h"

#include <cstdint>
#include <memory>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace kivo {

class IInStream;
class IOutStream;

class CXmlValueStore : public CObject, public virtual IValueStore {
public:
    // A store of the file at uri, read now when it exists; a file that does
    // not parse raises CParseError, as does one whose elements nest deeper
    // than the JSON reader's limit (CJsonParser::kMaxDepth), which is
    // refused before TinyXML reads it.
    CXmlValueStore(const CURI& uri, uint32_t mode);
    // The in-memory store: an empty root "valuestore", mode 3.
    CXmlValueStore();
    ~CXmlValueStore() override;

    CXmlValueStore(const CXmlValueStore&) = delete;
    CXmlValueStore& operator=(const CXmlValueStore&) = delete;

    void load(IInStream& input) override;
    void store(IOutStream& output) override;
    uint32_t getMode() override;

    void storeString(const String& name, const String& value) override;
    void storeInt(const String& name, int32_t value) override;
    void storeInt64(const String& name, int64_t value) override;
    void storeBool(const String& name, bool value) override;
    void storeDouble(const String& name, double value) override;
    void storeBinary(const String& name, const IMemoryBlock& value) override;
    void storeBinary(const String& name, const void* data, uint32_t byteCount) override;

    String loadString(const String& name, const String& defaultValue, bool* found = nullptr) override;
    int32_t loadInt(const String& name, int32_t defaultValue, bool* found = nullptr) override;
    int64_t loadInt64(const String& name, int64_t defaultValue, bool* found = nullptr) override;
    // True only for the text "true".
    bool loadBool(const String& name, bool defaultValue, bool* found = nullptr) override;
    // Doubles are held as "%g" text: six significant digits.
    double loadDouble(const String& name, double defaultValue, bool* found = nullptr) override;
    P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                               bool* found = nullptr) override;

    // Each call gives a new store over the first child element of the name.
    P<IValueStore> openSubValueStore(const String& name, uint32_t mode) override;
    bool hasValue(const String& name) override;
    bool hasSubValueStore(const String& name) override;
    P<IConstEnum> getValueNames() override;
    P<IConstEnum> getSubValueStoreNames() override;
    void removeValue(const String& name) override;
    void removeSubValueStore(const String& name) override;

    // A sub-store saves its root; the root writes its file when it has
    // changed since it was last written.
    void save() override;
    // Reads the root's file again. Sub-stores opened before refuse further
    // use with CInvalidObjectStateError: their elements are gone.
    void reload() override;
    void assignTo(IValueStore& target) override;

private:
    CXmlValueStore(CXmlValueStore* parent, TiXmlElement* element, uint32_t mode);

    // This store's element, after making sure it still belongs to the root's document.
    TiXmlElement* element() const;
    // The first child element of the escaped name holding a text value; null when none.
    TiXmlElement* valueElement(const std::string& xmlName) const;
    void markChanged();
    void writeFile(IOutStream& output) const;
    std::shared_ptr<TiXmlDocument> readFile() const;

    // The root's, shared with its sub-stores: every operation on the
    // document holds it.
    const CMutexHolder m_mutex;
    // Shared with the sub-stores, so that the elements they point to stay
    // allocated even after the root reloads.
    std::shared_ptr<TiXmlDocument> m_document;
    TiXmlElement* m_element;
    P<CXmlValueStore> m_parent;
    CURI m_uri;
    bool m_modified;
    uint32_t m_mode;
    bool m_valuesAsAttributes;
};

} // namespace kivo
