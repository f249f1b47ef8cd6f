/*
 * Keeps settings as a tree of variants in memory: the typed loads and stores work on that tree,
 * the constructor and reload fill it from the file, and save writes it out. Opening a sub-store
 * wraps a nested map of the same tree in another CJsonValueStore that shares the root's lock, so
 * its changes show up in the root's next save. Public methods call one another while holding the
 * lock, so it has to stay recursive. Saving and storing to a stream meet in writeDocument, which
 * turns the printer's pieces into UTF-8 bytes.
 */
#include "kivo/CJsonValueStore.h"

#include "kivo/CException.h"
#include "kivo/CFileAccessDeniedError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CJsonParser.h"
#include "kivo/CJsonPrinter.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CTextFileReader.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantMap.h"
#include "kivo/CVariantString.h"
#include "kivo/CVariantUInt64.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/ISystem.h"
#include "kivo/SaveWholeFile.h"
#include "kivo/UnicodeTranscoding.h"
#include "kivo/ValueStoreMode.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kivo {

namespace {

const uint32_t kRead = ValueStoreMode::kRead;
const uint32_t kWrite = ValueStoreMode::kWrite;

// The typed loads pass their caller's pointer straight on, so a null from a caller who does not
// ask is dropped here.
void report(bool* found, bool value) {
    if (found)
        *found = value;
}

// The result as the content: a map is kept, anything else (an array, or
// nothing for an empty text) gives an empty map.
P<CVariantMap> contentOf(const P<IVariant>& document) {
    // The cast only borrows the map from the document, so the result takes a reference of its own
    // to outlive it.
    if (CVariantMap* map = cast<CVariantMap>(document.get()))
        return P<CVariantMap>(map);
    return make<CVariantMap>();
}

// The UTF-8 bytes of the text, as String::toUTF8 gives them (it converts
// with the same function), without a String of the whole document first.
// Appends the UTF-8 form of a piece of text ending after a whole element,
// so never inside a surrogate pair.
void appendUTF8(const std::wstring& piece, std::string& bytes) {
    const unsigned char* units = reinterpret_cast<const unsigned char*>(piece.data());
    const int32_t byteLength = static_cast<int32_t>(piece.size() * sizeof(wchar_t));
    const size_t start = bytes.size();
    // Grows the buffer by the upper bound for this piece, converts in place behind the earlier
    // bytes, then cuts it back to what was really written.
    bytes.resize(start + static_cast<size_t>(utf8BytesAtMostFromUTF16(units, byteLength)));
    TranscodedSize size = utf16ToUTF8(units, byteLength, -1, reinterpret_cast<unsigned char*>(&bytes[start]));
    bytes.resize(start + static_cast<size_t>(size.bytes));
}

} // namespace

CJsonValueStore::CJsonValueStore(const IURI& uri, uint32_t mode)
    : m_pretty(true), m_mode(mode), m_uri(uri.clone()), m_content(make<CVariantMap>()) {
    reload();
}

// The URI stays null here, so an access error raised by a sub-store names no file, and reload
// returns at once. The strong reference to the root keeps it alive while a sub-store is in use;
// the root holds none back, so no cycle arises.
CJsonValueStore::CJsonValueStore(CJsonValueStore* root, CVariantMap* content, uint32_t mode)
    : m_pretty(true), m_mode(mode), m_mutex(root->m_mutex), m_content(content), m_root(root) {}

CJsonValueStore::~CJsonValueStore() {}

const IURI* CJsonValueStore::uri() const {
    return m_uri.get();
}

void CJsonValueStore::requireRead() const {
    if (!(m_mode & kRead))
        throw CFileAccessDeniedError(String("No read access"), uri());
}

void CJsonValueStore::requireWrite() const {
    if (!(m_mode & kWrite))
        throw CFileAccessDeniedError(String("No write access"), uri());
}

// ---- whole documents

void CJsonValueStore::load(IInStream& input) {
    CLock lock(m_mutex);
    P<CTextFileReader> reader = make<CTextFileReader>(&input, CTextFileReader::kHintUTF8OrCodePage);
    // Parsed into a local first: if reading or parsing throws, the old content and the old URI are
    // both still in place.
    P<CVariantMap> content = contentOf(make<CJsonParser>()->parse(reader->getText()));
    m_content = content;
    m_uri = nullptr;
}

void CJsonValueStore::store(IOutStream& output) {
    CLock lock(m_mutex);
    writeDocument(output);
    output.flush();
}

void CJsonValueStore::writeDocument(IOutStream& output) {
    // Printed a piece at a time into the bytes, which have room for the
    // last document and a little more: a store's documents change little
    // from save to save, and growing a large text step by step, or making a
    // wide one beside it, costs more than printing it.
    constexpr size_t kPieceUnits = 16 * 1024;
    std::string bytes;
    // After a document of 32000 bytes the next one gets room for 34000. The first time this
    // reserves nothing and the string grows by itself.
    bytes.reserve(m_printedBytes + m_printedBytes / 16);
    make<CJsonPrinter>(m_pretty)->printInPieces(m_content.get(), kPieceUnits,
                                                [&bytes](const std::wstring& piece) { appendUTF8(piece, bytes); });
    m_printedBytes = bytes.size();
    output.write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

uint32_t CJsonValueStore::getMode() {
    // Needs no lock, as the mode is constant after construction.
    return m_mode;
}

// ---- values

void CJsonValueStore::storeString(const String& name, const String& value) {
    CLock lock(m_mutex);
    requireWrite();
    m_content->setString(name, value);
}

void CJsonValueStore::storeInt(const String& name, int32_t value) {
    // The lock and the write check happen in storeInt64. Widening also matters for reading back,
    // since loadInt finds only CVariantInt64 nodes.
    storeInt64(name, value);
}

void CJsonValueStore::storeInt64(const String& name, int64_t value) {
    CLock lock(m_mutex);
    requireWrite();
    m_content->setInt64(name, value);
}

void CJsonValueStore::storeBool(const String& name, bool value) {
    CLock lock(m_mutex);
    requireWrite();
    m_content->setBool(name, value);
}

void CJsonValueStore::storeDouble(const String& name, double value) {
    CLock lock(m_mutex);
    requireWrite();
    // The printer would write such a value as null, which loadDouble could not read back, so it is
    // refused before the tree changes.
    if (!std::isfinite(value))
        throw CInvalidArgError(String("value that is not finite"), String("CJsonValueStore::storeDouble"));
    m_content->setDouble(name, value);
}

void CJsonValueStore::storeBinary(const String&, const IMemoryBlock&) {
    CLock lock(m_mutex);
    // Checked first, so a store without write access reports that rather than the missing support.
    requireWrite();
    throw CException(String("Not implemented"), String(nullptr));
}

void CJsonValueStore::storeBinary(const String&, const void*, uint32_t) {
    CLock lock(m_mutex);
    requireWrite();
    throw CException(String("Not implemented"), String(nullptr));
}

String CJsonValueStore::loadString(const String& name, const String& defaultValue, bool* found) {
    CLock lock(m_mutex);
    P<IVariant> node = m_content->get(name);
    // Nothing is converted: a number or boolean under this name counts as not found and gives the
    // default.
    CVariantString* text = cast<CVariantString>(node.get());
    report(found, text != nullptr);
    return text ? text->getValue() : defaultValue;
}

int32_t CJsonValueStore::loadInt(const String& name, int32_t defaultValue, bool* found) {
    CLock lock(m_mutex);
    requireRead();
    bool known = false;
    // Asks with a flag of its own because the range test below can still turn a hit into a miss:
    // 3000000000 is found as a 64-bit integer but exceeds 2147483647, so the caller gets the
    // default and found is false.
    int64_t value = loadInt64(name, defaultValue, &known);
    known = known && value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    report(found, known);
    return known ? static_cast<int32_t>(value) : defaultValue;
}

int64_t CJsonValueStore::loadInt64(const String& name, int64_t defaultValue, bool* found) {
    CLock lock(m_mutex);
    requireRead();
    P<IVariant> node = m_content->get(name);
    CVariantInt64* number = cast<CVariantInt64>(node.get());
    report(found, number != nullptr);
    return number ? number->getValue() : defaultValue;
}

bool CJsonValueStore::loadBool(const String& name, bool defaultValue, bool* found) {
    CLock lock(m_mutex);
    requireRead();
    P<IVariant> node = m_content->get(name);
    if (CVariantBoolean* boolean = cast<CVariantBoolean>(node.get())) {
        report(found, true);
        return boolean->getValue();
    }
    // Every text counts as found: "false" and "yes" both give false, not the default.
    if (CVariantString* text = cast<CVariantString>(node.get())) {
        report(found, true);
        return text->getValue()->equals("true");
    }
    report(found, false);
    return defaultValue;
}

double CJsonValueStore::loadDouble(const String& name, double defaultValue, bool* found) {
    CLock lock(m_mutex);
    requireRead();
    P<IVariant> node = m_content->get(name);
    if (CVariantDouble* number = cast<CVariantDouble>(node.get())) {
        report(found, true);
        return number->getValue();
    }
    // The printer writes a whole double without a fraction, which reads back as an integer.
    if (CVariantInt64* number = cast<CVariantInt64>(node.get())) {
        report(found, true);
        // Beyond 2^53 not every integer has an exact double: 9007199254740993 comes back as
        // 9007199254740992.
        return static_cast<double>(number->getValue());
    }
    report(found, false);
    return defaultValue;
}

P<IMemoryBlock> CJsonValueStore::loadBinary(const String&, const P<IMemoryBlock>&, bool*) {
    CLock lock(m_mutex);
    requireRead();
    throw CMethodNotImplementedError(String("CJsonValueStore::loadBinary"), this);
}

// ---- sub-stores and names

P<IValueStore> CJsonValueStore::openSubValueStore(const String& name, uint32_t mode) {
    CLock lock(m_mutex);
    // A sub-store hands on its own root rather than itself, so at any depth m_root is the top
    // store and save reaches the file in one step.
    P<CJsonValueStore> root(m_root ? m_root.get() : this);
    if (P<CVariantMap> nested = m_content->getMap(name, nullptr)) {
        // An existing object can be opened only with kRead in the mode asked for; kWrite alone is
        // refused.
        if (!(mode & kRead))
            throw CFileAccessDeniedError(String("No read access"), uri());
        return P<IValueStore>(P<CJsonValueStore>::takeOver(new CJsonValueStore(root.get(), nested.get(), mode)));
    }
    // Asking to read a missing sub-store is no error but gives null, which assignTo relies on.
    if (!(mode & kWrite))
        return nullptr;
    requireWrite();
    P<CVariantMap> created = make<CVariantMap>();
    // The new map joins the tree at once, so even a sub-store that never receives a value is saved
    // as an empty object.
    m_content->set(name, created.get());
    return P<IValueStore>(P<CJsonValueStore>::takeOver(new CJsonValueStore(root.get(), created.get(), mode)));
}

bool CJsonValueStore::hasValue(const String& name) {
    CLock lock(m_mutex);
    // Looks at the name only, so it is also true for a sub-store or an array, which the typed
    // loads report as not found.
    return m_content->hasKey(name);
}

bool CJsonValueStore::hasSubValueStore(const String& name) {
    CLock lock(m_mutex);
    return m_content->getMap(name, nullptr) != nullptr;
}

P<IConstEnum> CJsonValueStore::getValueNames() {
    CLock lock(m_mutex);
    // Every key is listed, those of sub-stores included.
    return m_content->getKeys()->createConstEnum();
}

P<IConstEnum> CJsonValueStore::getSubValueStoreNames() {
    CLock lock(m_mutex);
    P<IArray> keys = m_content->getKeys();
    // Runs backwards because a removal shifts only the names behind it, which are already tested.
    // With a, b, c and only b a sub-store, c goes at 2, b stays at 1 and a goes at 0.
    for (int32_t i = keys->getCount() - 1; i >= 0; --i) {
        if (!hasSubValueStore(String(cast<IString>(keys->get(i)))))
            keys->removeAt(i);
    }
    return keys->createConstEnum();
}

void CJsonValueStore::removeValue(const String& name) {
    CLock lock(m_mutex);
    requireWrite();
    // A sub-store opened earlier on this name keeps its map alive, but the map has left the tree,
    // so later changes to it are not saved.
    m_content->remove(name);
}

void CJsonValueStore::removeSubValueStore(const String& name) {
    removeValue(name);
}

// ---- the file

void CJsonValueStore::save() {
    CLock lock(m_mutex);
    requireWrite();
    // Both modes count: the sub-store's was checked above, and the root's save checks its own.
    if (m_root) {
        m_root->save();
        return;
    }
    if (!m_uri)
        return;
    // The whole-file save flushes the new file itself; a second flush would
    // cost another trip to the disk.
    saveWholeFile(*m_uri, [this](IOutStream& output) { writeDocument(output); });
}

void CJsonValueStore::reload() {
    CLock lock(m_mutex);
    if (!m_uri)
        return;
    P<CVariantMap> content;
    if (getGlobalInstance<ISystem>()->FileExists(m_uri.get()))
        content = contentOf(make<CJsonParser>()->parse(*m_uri));
    else
        content = make<CVariantMap>();
    // Replaced only once parsing has succeeded. Unsaved changes are dropped, and a file that no
    // longer exists leaves an empty store. Sub-stores opened before still refer to the old map.
    m_content = content;
}

void CJsonValueStore::assignTo(IValueStore& target) {
    // The entries are taken under the lock and handed to the target without
    // it, so that two roots assigned to each other at once cannot deadlock.
    // A node once set never changes: a store replaces it.
    std::vector<std::pair<String, P<IVariant>>> entries;
    {
        CLock lock(m_mutex);
        P<IArray> keys = m_content->getKeys();
        for (int32_t i = 0; i < keys->getCount(); ++i) {
            String name(cast<IString>(keys->get(i)));
            entries.emplace_back(name, m_content->get(name));
        }
    }
    // Merges into the target: names it has and this store lacks stay. The vector's references keep
    // the nodes alive even if another thread replaces or removes them meanwhile. Arrays and nulls
    // match no branch and are not handed over.
    for (const auto& entry : entries) {
        const String& name = entry.first;
        IVariant* node = entry.second.get();
        if (CVariantInt64* number = cast<CVariantInt64>(node)) {
            target.storeInt64(name, number->getValue());
        } else if (CVariantUInt64* unsignedNumber = cast<CVariantUInt64>(node)) {
            target.storeInt64(name, static_cast<int64_t>(unsignedNumber->getValue()));
        } else if (CVariantString* text = cast<CVariantString>(node)) {
            target.storeString(name, text->getValue());
        } else if (CVariantDouble* real = cast<CVariantDouble>(node)) {
            target.storeDouble(name, real->getValue());
        } else if (CVariantBoolean* boolean = cast<CVariantBoolean>(node)) {
            target.storeBool(name, boolean->getValue());
        } else if (cast<CVariantMap>(node)) {
            // Looked up by name again, under the lock, so it may differ from the node taken above;
            // if the object has gone since, this is null and the entry is skipped. The recursion
            // then copies deeper levels the same way.
            P<IValueStore> source = openSubValueStore(name, kRead);
            P<IValueStore> destination = target.openSubValueStore(name, kRead | kWrite);
            if (source && destination)
                source->assignTo(*destination);
        }
    }
}

} // namespace kivo
